/*
 * Checks PMaterial and the PMaterialMgr list, both in memory and in its binary form. Name and
 * Record write that form by hand, independently of Store, so the loading tests can feed in exact
 * or deliberately damaged bytes through LoadBytes. The fixture works on the manager owned by the
 * PCore instance, and Names turns its list into strings so that order and content are compared in
 * one step. The remaining tests cover the choice between archive and disk and the loading of a
 * material's texture by name.
 */
#include "Core/PMaterial.h"

#include <gtest/gtest.h>

#include "Core/PException.h"
#include "Core/PVFS.h"
#include "support/MemoryArchive.h"
#include "support/RecordingFixture.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"
#include "support/Thrown.h"

using testimages::Little32;
using testimages::LittleFloat;

namespace
{
// A string is stored as a 16-bit little-endian length followed by its bytes, without a terminator;
// an empty one takes just the two length bytes.
std::string Name(const std::string& text)
{
    return testimages::Little16(static_cast<uint32_t>(text.size())) + text;
}

// A record written out field by field: colours alpha first.
std::string Record(const std::string& name, const std::string& texture, uint32_t state)
{
    // The same four floats serve each of the four colours. Alpha comes first, so they read alpha
    // 1, red 0.5, green 0.25, blue 0.
    std::string colours;
    for (int i = 0; i < 4; ++i)
    {
        colours += LittleFloat(1.0f) + LittleFloat(0.5f) + LittleFloat(0.25f) + LittleFloat(0.0f);
    }
    return Name(name) + colours + LittleFloat(8.0f) + Little32(state) + Name(texture);
}

class PMaterialTest : public RecordingFixture
{
protected:
    PMaterialMgr& Materials() { return *PCore::GetInstance().GetMaterialMgr(); }

    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (uint32_t i = 0; i < Materials().GetMaterials().GetSize(); ++i)
        {
            names.emplace_back(Materials().GetMaterials()[i]->GetName());
        }
        return names;
    }

    // The length is passed explicitly because the data is full of zero bytes.
    void LoadBytes(const std::string& bytes)
    {
        Materials().LoadFromBuffer(reinterpret_cast<const uint8_t*>(bytes.data()),
                                   static_cast<uint32_t>(bytes.size()));
    }
};
} // namespace

TEST(PMaterial, SwitchesAnswerTheirOwnBit)
{
    PMaterial material;
    EXPECT_EQ(1.0f, material.GetDiffuse().r);
    EXPECT_EQ(0.0f, material.GetAmbient().r);
    // The queries return the masked bit, not 0 or 1, hence 2 for two-sided. ChangeState removes
    // its first argument and adds the second: 2 becomes 4. SetUnlit(7) treats any non-zero value
    // as on and sets only bit 1, giving 5; SetTransparent(0) then clears 4 and leaves 1.
    material.SetState(PMAT_TWOSIDED);
    EXPECT_EQ(2u, material.IsTwoSided());
    EXPECT_EQ(0u, material.IsUnlit());
    material.ChangeState(2, 4);
    EXPECT_EQ(4u, material.GetState());
    material.SetUnlit(7);
    material.SetTransparent(0);
    EXPECT_EQ(1u, material.GetState());
}

TEST_F(PMaterialTest, AnEmptyRecordTakesSeventySixBytes)
{
    const TempFolder folder;
    Materials().Add(new PMaterial);
    Materials().Store((folder / "materials.dat").c_str());
    const std::string bytes = ReadBytes(folder / "materials.dat");
    // The leading 4 bytes are the record count. The record is 2 for the name length, 4 * 16 for
    // the colours, 4 for the power, 4 for the state and 2 for the texture name length: 76. Ambient
    // therefore starts at 4 + 2 = 6 and diffuse at 6 + 16 = 22.
    ASSERT_EQ(4u + 76u, bytes.size());
    EXPECT_EQ(Little32(1), bytes.substr(0, 4));
    // Ambient black, diffuse white: alpha first.
    EXPECT_EQ(LittleFloat(1.0f) + LittleFloat(0.0f) + LittleFloat(0.0f) + LittleFloat(0.0f),
              bytes.substr(6, 16));
    EXPECT_EQ(LittleFloat(1.0f) + LittleFloat(1.0f) + LittleFloat(1.0f) + LittleFloat(1.0f),
              bytes.substr(22, 16));
}

TEST_F(PMaterialTest, StoredListsLoadBackInOrderWithIdentifierZero)
{
    const TempFolder folder;
    auto* const shiny =
        new PMaterial(PRGBA(0.1f, 0.2f, 0.3f, 0.4f), PRGBA::RED, PRGBA::WHITE, PRGBA::BLUE, 32.0f);
    shiny->SetName("shiny");
    // The identifier is not part of the record, so 9 must come back as 0. The extra state bit
    // 0x100 belongs to none of the switches but has to survive, giving 0x104 with the transparent
    // bit 4.
    shiny->SetID(9);
    shiny->SetState(PMAT_TRANSPARENT | 0x100);
    shiny->SetTextureName("tex/shiny.png");
    auto* const plain = new PMaterial(PRGBA::GRAY);
    plain->SetName("plain");
    Materials().Add(shiny);
    Materials().Add(plain);
    Materials().Store((folder / "m.dat").c_str());
    // Empties the list so that what is found afterwards can only come from the file. shiny and
    // plain are not used past this point.
    Materials().Destroy();

    Materials().LoadFromFile((folder / "m.dat").c_str());
    ASSERT_EQ((std::vector<std::string>{"shiny", "plain"}), Names());
    const PMaterial* const loaded = Materials().Get("shiny");
    EXPECT_EQ(0u, loaded->GetID());
    // Exact comparison works here because the floats are stored in binary, without a trip through
    // decimal text.
    EXPECT_EQ(0.4f, loaded->GetAmbient().a);
    EXPECT_EQ(0.3f, loaded->GetAmbient().b);
    EXPECT_EQ(1.0f, loaded->GetEmissive().b);
    EXPECT_EQ(32.0f, loaded->GetPower());
    EXPECT_EQ(0x104u, loaded->GetState());
    EXPECT_EQ("tex/shiny.png", std::string(loaded->GetTextureName()));
    EXPECT_EQ(0.5f, Materials().Get("plain")->GetDiffuse().g);
}

TEST_F(PMaterialTest, LookupsCompareExactly)
{
    // Both lookups are case-sensitive, by material name and by texture name alike.
    auto* const stone = new PMaterial;
    stone->SetName("Stone");
    stone->SetTextureName("stone.png");
    Materials().Add(stone);
    EXPECT_EQ(stone, Materials().Get("Stone"));
    EXPECT_EQ(nullptr, Materials().Get("stone"));
    EXPECT_EQ(stone, Materials().GetByTexture("stone.png"));
    EXPECT_EQ(nullptr, Materials().GetByTexture("Stone.png"));
}

TEST_F(PMaterialTest, RemoveDeletesOnlyWhatTheListHolds)
{
    auto* const listed = new PMaterial;
    Materials().Add(listed);
    PMaterial outsider;
    Materials().Remove(&outsider); // a stack object: deleting it would crash
    Materials().Remove(nullptr);
    EXPECT_EQ(1u, Materials().GetMaterials().GetSize());
    Materials().Remove(listed);
    EXPECT_EQ(0u, Materials().GetMaterials().GetSize());
}

TEST_F(PMaterialTest, ACountOfZeroEmptiesTheList)
{
    Materials().Add(new PMaterial);
    // Four zero bytes are a complete, valid list that replaces the old one; a buffer with no bytes
    // at all is an error instead.
    LoadBytes(Little32(0));
    EXPECT_TRUE(Names().empty());
}

TEST_F(PMaterialTest, DamagedListsThrowAndKeepThePreviousList)
{
    const std::string good = Little32(2) + Record("a", "", 0) + Record("b", "b.png", 1);
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    // The counts and lengths must be checked against the bytes that remain before they are used.
    // Read as signed numbers, 0xffffffff is -1 and the 16-bit 0x8000 is -32768, while 0x7fffffff
    // records could never fit behind a bare count.
    const Case cases[] = {
        {"empty", ""},
        {"count cut short", "\x01\x00"},
        {"count beyond the data", Little32(3) + Record("a", "", 0) + Record("b", "", 0)},
        {"negative count", Little32(0xffffffff) + Record("a", "", 0)},
        {"huge count", Little32(0x7fffffff)},
        {"last record cut short", good.substr(0, good.size() - 2)},
        {"name longer than the data",
         Little32(1) + testimages::Little16(500) + std::string(80, 'x')},
        {"negative name length", Little32(1) + testimages::Little16(0x8000) + std::string(80, 'x')},
    };
    // Loaded once, before the loop. Each failure must leave "a" and "b" in place, so a loader may
    // replace the list only after the new data has been read to its end; the case cut within the
    // last record shows this best, as the first record is intact.
    LoadBytes(good);
    for (const Case& c : cases)
    {
        EXPECT_THROW(LoadBytes(c.bytes), PException) << c.what;
        EXPECT_EQ((std::vector<std::string>{"a", "b"}), Names()) << c.what;
    }

    const TempFolder folder;
    WriteBytes(folder / "cut.dat", good.substr(0, good.size() - 1));
    EXPECT_THROW(Materials().LoadFromFile((folder / "cut.dat").c_str()), PException);
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), Names());
}

TEST_F(PMaterialTest, LoadTakesTheArchiveBeforeTheDiskAndNamesWhatItCannotRead)
{
    const TempFolder folder;
    const std::string path = folder / "materials.dat";
    WriteBytes(path, Little32(1) + Record("disk", "", 0));
    auto* const archive = new MemoryArchive;
    PCore::GetInstance().GetVFSMgr()->AddArchive(archive);
    // The archive entry has the same path as the file on disk but a different record name, which
    // reveals the source that was used.
    archive->Put(path, Little32(1) + Record("archive", "", 0));

    Materials().Load(path.c_str());
    EXPECT_EQ(std::vector<std::string>{"archive"}, Names());

    archive->Put("broken.dat", MemoryArchive::NO_DATA);
    EXPECT_NE(std::string::npos,
              ThrownMessage([&] { Materials().Load("broken.dat"); }).find("\"broken.dat\""));
    EXPECT_EQ("Couldn't read file \"" + (folder / "missing.dat") + "\"",
              ThrownMessage([&] { Materials().Load((folder / "missing.dat").c_str()); }));
    // Neither of the two failed loads has touched the list.
    EXPECT_EQ(std::vector<std::string>{"archive"}, Names());
}

TEST_F(PMaterialTest, GetTextureAsksTheTextureManagerWithMipmapsOnlyWhenNamed)
{
    auto* const archive = new MemoryArchive;
    PCore::GetInstance().GetVFSMgr()->AddArchive(archive);
    archive->Put("wood.png", testimages::Png(64, 64));
    PMaterial material;
    // Without a texture name the answer is null and no load is attempted.
    EXPECT_EQ(nullptr, material.GetTexture());
    EXPECT_EQ(0u, rs->log.Count("LoadFromMemory"));

    material.SetTextureName("wood.png");
    const PTexture* const texture = material.GetTexture();
    ASSERT_NE(nullptr, texture);
    // The second request returns the same texture, and the log below holds a single load for both.
    EXPECT_EQ(texture, material.GetTexture());
    EXPECT_EQ(std::vector<std::string>{"LoadFromMemory(\"wood.png\", 29, 1)"},
              rs->log.Named("LoadFromMemory"));
}
