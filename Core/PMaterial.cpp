/*
 * Holds the light values of surfaces and keeps an owning list of them that is read from and
 * written to a binary file. Load takes its bytes from the virtual file system or the disk, and
 * both ways end in LoadThruSerializer, which fills a temporary list and replaces the old one only
 * when every record was read. Write must put out the fields in the order in which the reader takes
 * them. A material stores just its texture's name, and GetTexture asks the texture manager for it
 * on each call.
 */
#include "Core/PMaterial.h"

#include <memory>
#include <vector>

#include "Core/PCore.h"
#include "Core/PException.h"
#include "Core/PRenderSystem.h"
#include "Core/PSerializer.h"
#include "Core/PTexture.h"
#include "Core/PVFS.h"

namespace
{
// Textures of materials are drawn at every distance: they get the full mipmap chain.
constexpr uint32_t MATERIAL_TEXTURE_FLAGS = 1;

// The file puts alpha first and PRGBA takes it last: stored 1, 0.5, 0.25, 0 becomes PRGBA(0.5,
// 0.25, 0, 1).
PRGBA ReadColour(PSerializer& serializer)
{
    float channels[4] = {}; // alpha, red, green, blue
    serializer.ReadFloats(channels, 4);
    return PRGBA(channels[1], channels[2], channels[3], channels[0]);
}

void WriteColour(PSerializer& serializer, const PRGBA& colour)
{
    // The exact reverse of ReadColour; a change to one order needs the same change in the other.
    const float channels[4] = {colour.a, colour.r, colour.g, colour.b};
    serializer.WriteFloats(channels, 4);
}

[[noreturn]] void ThrowDamaged()
{
    PTHROW("Damaged material list");
}

// The serializer has read no further than the list's end (a failed file read reports -1).
void CheckPosition(PSerializer& serializer, uint32_t size)
{
    const int position = serializer.Tell();
    // A position equal to size is valid, as the last record may end exactly there. Positions are
    // compared with size directly, so the list has to start at position 0.
    if (position < 0 || static_cast<uint32_t>(position) > size)
    {
        ThrowDamaged();
    }
}
} // namespace

PMaterial::PMaterial(const PRGBA& diffuse)
    : m_ambient(PRGBA::BLACK), m_diffuse(diffuse), m_specular(PRGBA::BLACK),
      m_emissive(PRGBA::BLACK)
{
}

PMaterial::PMaterial(const PRGBA& ambient, const PRGBA& diffuse, const PRGBA& specular,
                     const PRGBA& emissive, float power)
    : m_ambient(ambient), m_diffuse(diffuse), m_specular(specular), m_emissive(emissive),
      m_power(power)
{
}

PTexture* PMaterial::GetTexture() const
{
    if (m_textureName.IsEmpty())
    {
        return nullptr;
    }
    PRenderSystem* const system = PCore::GetInstance().GetRenderSystem();
    // Without a render system or texture manager the answer is null, so callers must expect null
    // even for a material that has a texture name.
    if (system == nullptr || system->GetTextureMgr() == nullptr)
    {
        return nullptr;
    }
    return system->GetTextureMgr()->ForceFind(m_textureName, MATERIAL_TEXTURE_FLAGS);
}

PMaterialMgr::~PMaterialMgr()
{
    Destroy();
}

void PMaterialMgr::Add(PMaterial* material)
{
    if (material == nullptr)
    {
        return;
    }
    m_materials.Add(material);
}

PMaterial* PMaterialMgr::Get(const char* name)
{
    return FindItemByName(m_materials, name);
}

PMaterial* PMaterialMgr::GetByTexture(const char* textureName)
{
    // Searches in list order, so when several materials share a texture the one added first is
    // returned.
    for (PArraySTLIterator<PMaterial*> it(m_materials); !it.IsEnd(); it.Next())
    {
        if (it.Get()->GetTextureName() == textureName)
        {
            return it.Get();
        }
    }
    return nullptr;
}

void PMaterialMgr::Remove(PMaterial* material)
{
    // Membership is checked before the delete, so a material owned elsewhere is not freed here.
    if (material == nullptr || m_materials.Find(material) < 0)
    {
        return;
    }
    // Taken out first, so the list never holds a pointer to a deleted material.
    m_materials.Remove(material);
    delete material;
}

void PMaterialMgr::Destroy()
{
    m_materials.DeleteAll();
}

void PMaterialMgr::Load(const char* name)
{
    LoadFromVFSOrDisk(
        name, "material list",
        [this](const uint8_t* data, uint32_t size) { LoadFromBuffer(data, size); },
        [&] { LoadFromFile(name); });
}

void PMaterialMgr::LoadFromFile(const char* fileName)
{
    ReadFileSerializer(
        fileName,
        [this](PSerializer& serializer, uint32_t size) { LoadThruSerializer(serializer, size); },
        [] { ThrowDamaged(); });
}

void PMaterialMgr::LoadFromBuffer(const uint8_t* data, uint32_t size)
{
    PMemSerializer serializer(data, size, PSerializer::READ);
    LoadThruSerializer(serializer, size);
}

void PMaterialMgr::LoadThruSerializer(PSerializer& serializer, uint32_t size)
{
    // Keeps the unsigned size - 4 below from wrapping round to a huge value.
    if (size < 4)
    {
        ThrowDamaged();
    }
    // Every record takes at least MIN_RECORD_SIZE bytes, so the count can be checked before
    // anything is allocated for it.
    const int32_t count = serializer.ReadLong();
    // With size 160, (160 - 4) / 76 gives 2, so a count of 3 is refused. The sign is tested first
    // because the cast would make a negative count large.
    if (count < 0 || static_cast<uint32_t>(count) > (size - 4) / MIN_RECORD_SIZE)
    {
        ThrowDamaged();
    }
    // Owns the records while reading, so a throw halfway through frees them and leaves m_materials
    // untouched.
    std::vector<std::unique_ptr<PMaterial>> loaded;
    loaded.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        auto material = std::make_unique<PMaterial>();
        material->SetName(serializer.ReadPString());
        material->SetAmbient(ReadColour(serializer));
        material->SetDiffuse(ReadColour(serializer));
        material->SetSpecular(ReadColour(serializer));
        material->SetEmissive(ReadColour(serializer));
        material->SetPower(serializer.ReadFloat());
        material->SetState(static_cast<uint32_t>(serializer.ReadLong()));
        material->SetTextureName(serializer.ReadPString());
        // Checked after each record, so reading stops at the first one that runs past the end.
        CheckPosition(serializer, size);
        loaded.push_back(std::move(material));
    }
    // Only a whole list replaces the old one.
    Destroy();
    for (auto& material : loaded)
    {
        // release hands the pointer to the list, which deletes it later in Remove or Destroy.
        m_materials.Add(material.release());
    }
}

int PMaterialMgr::Store(const char* fileName) const
{
    return WriteFileSerializer(fileName, [this](PSerializer& serializer) { Write(serializer); });
}

void PMaterialMgr::Write(PSerializer& serializer) const
{
    serializer.WriteLong(static_cast<int32_t>(m_materials.GetSize()));
    for (uint32_t i = 0; i < m_materials.GetSize(); ++i)
    {
        const PMaterial& material = *m_materials[i];
        serializer.WritePString(material.GetName());
        WriteColour(serializer, material.GetAmbient());
        WriteColour(serializer, material.GetDiffuse());
        WriteColour(serializer, material.GetSpecular());
        WriteColour(serializer, material.GetEmissive());
        serializer.WriteFloat(material.GetPower());
        // The cast keeps all 32 bits, and the reader's cast back restores the same state.
        serializer.WriteLong(static_cast<int32_t>(material.GetState()));
        serializer.WritePString(material.GetTextureName());
    }
}
