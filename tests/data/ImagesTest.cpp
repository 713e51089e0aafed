// Every picture and hit mask the screens name is in the archives, and every one the image tool drew
// opens through the engine's image loader (pictures) or its hit-mask reader (masks).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Core/PHitMask.h"
#include "d3d8/D3DX8Image.h"
#include "data/ArtPacks.h"

namespace
{

// Formats one number into a name. The format must hold exactly one int conversion, since nothing
// else is passed. "%2.2d" pads to two digits, so 3 in "plan_m_%2.2d.png" gives "plan_m_03.png". A
// result longer than 127 characters would be cut to fit the buffer and then looked up under the
// wrong name.
std::string Numbered(const char* format, int n)
{
    char name[128];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

// Every picture that the screens and the program name, patterns expanded.
std::vector<std::string> NamedImages()
{
    // Names that follow no counted pattern, written as the archives hold them: relative, with
    // forward slashes and the extension. Some belong to a numbered family but have a spelling of
    // their own, such as "p_00_bezbeczek_desat.png", which lacks the "a" that numbers 1 to 4
    // carry, so the loops below can't produce them.
    std::vector<std::string> names = {"message_box/tlo_msg_01.png",
                                      "message_box/tlo_msg_02.png",
                                      "pflare2.png",
                                      "bg00.png",
                                      "cello_mask.png",
                                      "menu3d/interface_3d_prawe_tlo.png",
                                      "menu3d/interface_3d_prawe_tlo_mask.png",
                                      "fazy_frame.png",
                                      "plant_frame.png",
                                      "dublon_maly.png",
                                      "goods_mask.png",
                                      "gouv.png",
                                      "gouv_desaturated.png",
                                      "gouv_mask.png",
                                      "vp.png",
                                      "vp_frame.png",
                                      "vp_desaturated.png",
                                      "vp_upper.png",
                                      "vp_upper_frame.png",
                                      "p_00b_bezbeczek.png",
                                      "p_00_bezbeczek_desat.png",
                                      "becz_shadow.png",
                                      "becz_shadow_frame.png",
                                      "becz_rotting.png",
                                      "ramka_plan_m.png",
                                      "kolo_01a.png",
                                      "kolo_01b.png",
                                      "kolo_01a_desaturated.png",
                                      "ludek_bud.png",
                                      "ludek_bud_a.png",
                                      "hacienda_frame.png",
                                      "building_frame.png",
                                      "b_buildingname_l_d.png",
                                      "scroll_log/tlo_scroll.png",
                                      "scroll_log/scroll_d_gora00_mask.png",
                                      "scroll_log/scroll_d_dol00_mask.png",
                                      "scroll_log/scroll_d_suwak.png",
                                      "scroll_log/scroll_d_suwak_mask.png",
                                      "scroll_log/p_log_00_mask.png",
                                      "scroll_log/p_chat_00_mask.png",
                                      "menu3d/but_gracz00.png",
                                      "menu3d/but_gracz00a.png",
                                      "pentagram_plantation.png",
                                      "pentagram_building.png",
                                      "pentagram_building_big.png",
                                      "pentagram_active.png",
                                      "menu3d_colonists/tlo_menusik_3d.png",
                                      "menu3d_colonists/tlo_menusik_3d_mask.png",
                                      "menu3d_colonists/kolo01.png",
                                      "menu3d_colonists/kolo01a.png",
                                      "menu3d_colonists/kolo01b.png",
                                      "menu3d_colonists/tlo_zamiana.png",
                                      "menu3d_colonists/tlo_zamiana_mask.png",
                                      "menu_main/menu_glowne_tlo.png",
                                      "credits/credits.png",
                                      "royaltiez_en.png",
                                      "royaltiez_de.png",
                                      "royaltiez_ru.png",
                                      "loading_tlo.png",
                                      "pasek.png",
                                      "loading_tlo_tut.png",
                                      "pasek_tut.png",
                                      "wyb_bud_23.png",
                                      "wyb_bud_31.png",
                                      "wyb_bud_ozn.png",
                                      "menu_wyniki/menu_wyniki_tlo.png",
                                      "menu_dod_wybor/menu_dod_tlo.png",
                                      "opcje/suwak.png",
                                      "opcje/suwak_mask.png",
                                      "menu_dod_opcje/suwak.png",
                                      "menu_dod_opcje/suwak_mask.png",
                                      "roles/tlo_main_roles.png",
                                      "roles/interactive/tlo_roles.png",
                                      "main/tlo_tut_glowny.png",
                                      "rules/tlo_rules.png",
                                      "buildings/tlo_bud.png",
                                      "3d/tlo_tut_3d.png",
                                      "rules/p_g00.png",
                                      "rules/p_g01.png",
                                      "rules/suwak.png",
                                      "rules/suwak_mask.png",
                                      "buildings/building_frame.png",
                                      "buildings/building_big_frame.png",
                                      "3d/tlo_but01.png",
                                      "3d/tlo_but02.png",
                                      "cursor.png",
                                      "icon.png"};
    // The role numbers are listed rather than counted because they have a gap: 5 has no entry
    // here. Role 9 gives "f_09.png" and "f_09c.png".
    for (const int role : {1, 2, 3, 4, 6, 9, 7, 8})
    {
        names.push_back(Numbered("f_%2.2d.png", role));
        names.push_back(Numbered("f_%2.2dc.png", role));
    }
    for (int n = 1; n <= 7; ++n)
    {
        names.push_back(Numbered("ikona_f_%2.2d_sp.png", n));
        names.push_back(Numbered("ikona_f_%2.2d_n.png", n));
        names.push_back(Numbered("plan_m_%2.2d.png", n));
        // The format stops before the extension so that the state letter can go between number and
        // ".png": number 7 gives "plan_d_07.png", "plan_d_07a.png" and "plan_d_07b.png".
        for (const char* state : {"", "a", "b"})
            names.push_back(Numbered("plan_d_%2.2d", n) + state + ".png");
    }
    // Starts at 1 because the two pictures numbered 00 stand in the literal list above.
    for (int n = 1; n <= 4; ++n)
    {
        names.push_back(Numbered("p_%2.2db_bezbeczek.png", n));
        names.push_back(Numbered("p_%2.2da_bezbeczek_desat.png", n));
    }
    for (int n = 1; n <= 5; ++n)
    {
        names.push_back(Numbered("becz_%2.2d_cien.png", n));
        names.push_back(Numbered("becz_%2.2d_podswietlenie_cien.png", n));
        names.push_back(Numbered("menu_wyniki/t_pl%2.2d.png", n));
    }
    // These families count from 0. Only their 00 pictures have a mask in the literal list, so the
    // loop adds pictures alone.
    for (int n = 0; n <= 2; ++n)
    {
        names.push_back(Numbered("scroll_log/scroll_d_gora%2.2d.png", n));
        names.push_back(Numbered("scroll_log/scroll_d_dol%2.2d.png", n));
        names.push_back(Numbered("scroll_log/p_log_%2.2d.png", n));
        names.push_back(Numbered("scroll_log/p_chat_%2.2d.png", n));
    }
    for (int n = 1; n <= 6; ++n)
        names.push_back(Numbered("sky%2.2d.jpg", n));
    for (const char* plant : {"Corn", "Indigo", "Sugar", "Tobacco", "Coffee", "Quarry", "Forest"})
        names.push_back(std::string("menu3d_colonists/planty/") + plant + "_p.png");
    // Three folders with the same five files give 15 names. Adding a file here demands it from all
    // three folders.
    for (const char* folder : {"menu_load_game", "menu_dod_load", "menu_dod_save"})
        for (const char* file :
             {"p_g00.png", "p_g01.png", "p_g00_mask.png", "suwak.png", "suwak_mask.png"})
            names.push_back(std::string(folder) + "/" + file);
    // Each building key adds six names. "CityHall" would give b_CityHall_s.png, b_CityHall.png,
    // b_CityHall_d.png and b_CityHall_l.png, then one picture in menu3d_colonists/budynki and one
    // in buildings. The key is inserted unchanged, so a renamed key needs renamed pictures.
    for (const std::string& key : artpacks::BuildingKeys())
    {
        for (const char* suffix : {"_s", "", "_d", "_l"})
            names.push_back("b_" + key + suffix + ".png");
        names.push_back("menu3d_colonists/budynki/b_" + key + "_m.png");
        names.push_back("buildings/b_" + key + "_t.png");
    }
    return names;
}

// Decides by name alone whether a file goes to the hit-mask reader or to the image loader. The
// search covers the whole path, so "gui/button_mask.png" counts as a mask, and so would any
// picture inside a folder with "mask" in its name.
bool IsMask(const std::string& name)
{
    return name.find("mask") != std::string::npos;
}

// Every picture the data build drew, as "archive/name" below the staging folders. The low-detail
// archive is mounted instead of the high-detail one, never beside it, so it holds the same names;
// the scene test reads both detail sets.
std::vector<std::pair<std::string, std::string>> DrawnImages()
{
    // Gathered from the staging folders on disk, not from the packs, so that a test can compare
    // what was drawn with what the packs return. The order inside an archive is whatever the
    // directory walk yields, so callers must not depend on it.
    std::vector<std::pair<std::string, std::string>> drawn;
    for (const std::string& archive : artpacks::ArchiveNames())
    {
        if (archive == "Selvan3D-lo")
            continue;
        const std::filesystem::path root = artpacks::StageFolder() + "/" + archive;
        // An archive without a staging folder is passed over without a failure. A test that loops
        // over the result therefore needs its own check that the list isn't short, or it would
        // pass on nothing.
        if (!std::filesystem::exists(root))
            continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        {
            // The comparison is case-sensitive: "x.PNG" would be left out of the list.
            const std::string extension = entry.path().extension().string();
            // The name is made relative to the archive's root and given forward slashes, the form
            // in which the packs are asked. A file at root/menu3d/but_gracz00.png is listed as
            // "menu3d/but_gracz00.png"; native separators on Windows would not match that form.
            if (entry.is_regular_file() && (extension == ".png" || extension == ".jpg"))
                drawn.emplace_back(archive,
                                   std::filesystem::relative(entry.path(), root).generic_string());
        }
    }
    return drawn;
}

// Decodes through the engine's loader and reports a failure without stopping: a function that
// returns a value can't use the ASSERT macros. The caller gets the image in whatever state the
// loader left it, so code that indexes the texels must check the size first. The message doesn't
// name the picture; callers add the name themselves.
d3d8::Image Decode(const std::vector<uint8_t>& bytes)
{
    d3d8::Image image;
    EXPECT_EQ(d3d8::DecodeImage(bytes.data(), bytes.size(), false, &image), D3D_OK);
    return image;
}

class ImagesTest : public ::testing::Test
{
protected:
    // The test framework builds a new fixture for each test, so every test starts with its own
    // Packs object and shares no state with the others.
    artpacks::Packs packs;
};

} // namespace

TEST_F(ImagesTest, EveryImageTheScreensNameIsInTheArchives)
{
    const std::vector<std::string> names = NamedImages();
    // A floor against a list that shrinks unnoticed. The literals and counted loops give 208 names
    // and each building key adds 6, so 36 keys would reach only 424 while 37 reach 430. Repeated
    // names would count twice, because the list is a plain vector.
    EXPECT_GE(names.size(), 428u);
    for (const std::string& name : names)
        EXPECT_FALSE(packs.Find(name).bytes.empty()) << name;
}

TEST_F(ImagesTest, EveryDrawnPictureDecodesAndEveryMaskIsOneBitWithPixelsSet)
{
    const auto drawn = DrawnImages();
    // Stops here when too little was drawn, since the loop below would otherwise pass without
    // checking anything.
    ASSERT_GE(drawn.size(), 428u);
    for (const auto& [archive, name] : drawn)
    {
        // Puts the archive and name on every failure in this round, including one raised inside
        // Decode, which doesn't know what it decodes.
        SCOPED_TRACE(archive + ": " + name);
        const artpacks::Member member = packs.Find(name);
        // The packs must return the copy from the archive the picture was drawn for. A mismatch
        // means the bytes belong to something else, so the test ends rather than judge the wrong
        // file.
        ASSERT_EQ(member.archive, archive);
        if (!IsMask(name))
        {
            const d3d8::Image image = Decode(member.bytes);
            EXPECT_GT(image.width, 0u);
            // One texel for each pixel, with no padding between rows. The width is widened to
            // size_t before multiplying, so the product isn't computed in 32 bits.
            EXPECT_EQ(image.texels.size(), size_t(image.width) * image.height);
            continue;
        }
        PMask mask;
        mask.LoadFromBuffer(member.bytes.data(), uint32_t(member.bytes.size()));
        EXPECT_EQ(mask.GetBitDepth(), 1);
        // Samples only the centre, so a drawn mask has to cover its middle: a 512 by 768 mask is
        // asked at 256, 384. A mask shaped like a ring would fail here even though it has pixels
        // set.
        EXPECT_NE(mask.Check(mask.GetWidth() / 2, mask.GetHeight() / 2), 0u);
    }
}

// The sizes that the screens' fixed offsets and cell sizes assume.
TEST_F(ImagesTest, PicturesHaveTheSizesTheScreensPlaceThemBy)
{
    struct Case
    {
        const char* name;
        uint32_t width;
        uint32_t height;
    };
    // Sizes are exact, so redrawing one of these pictures larger or smaller means changing the row
    // together with the layout that uses it. For b_CityHall.png the room is 157 - 26 = 131 pixels,
    // which the 128 wide tile leaves by 3.
    const Case cases[] = {
        {"bg00.png", 1024, 768},
        {"loading_tlo.png", 1024, 768},
        {"cello_mask.png", 512, 768},
        {"menu3d/interface_3d_prawe_tlo.png", 512, 768},
        {"message_box/tlo_msg_01.png", 524, 230},
        {"p_00b_bezbeczek.png", 644, 59},
        {"p_01b_bezbeczek.png", 179, 141},
        {"plan_m_06.png", 40, 40},
        {"plan_d_07b.png", 70, 70},
        {"b_Hacienda_s.png", 82, 70},
        {"b_Statue_s.png", 164, 70},
        // A purchase tile ends before the stack of copies that the next column draws 26 left of
        // its own tile, one 157 wide cell on.
        {"b_CityHall.png", 128, 86},
        {"building_frame.png", 130, 90},
        {"becz_03_cien.png", 30, 32},
        {"kolo_01b.png", 20, 40},
        {"scroll_log/scroll_d_gora00.png", 28, 28},
        {"scroll_log/scroll_d_dol00.png", 28, 33},
        {"menu_wyniki/t_pl01.png", 109, 342},
        {"pasek.png", 596, 22},
        {"menu3d_colonists/tlo_menusik_3d.png", 206, 146},
        {"menu3d_colonists/tlo_zamiana.png", 268, 134},
        {"menu3d_colonists/kolo01b.png", 21, 42},
        {"menu_wyniki/menu_wyniki_tlo.png", 780, 470},
        {"buildings/building_frame.png", 90, 78},
        {"pasek_tut.png", 481, 22},
        {"loading_tlo_tut.png", 544, 36},
    };
    for (const Case& c : cases)
    {
        // A name the packs don't hold arrives here as empty bytes. Decode reports that without a
        // name; the size checks below print it.
        const d3d8::Image image = Decode(packs.Find(c.name).bytes);
        EXPECT_EQ(image.width, c.width) << c.name;
        EXPECT_EQ(image.height, c.height) << c.name;
    }
}

// A hit mask is as large as the picture of its control.
TEST_F(ImagesTest, MasksMatchThePicturesTheyOutline)
{
    // Picture first, then its mask. One mask can serve a whole family, so a single member stands
    // for it, as "f_01_00.png" does for "f_card_mask.png".
    const std::pair<const char*, const char*> pairs[] = {
        {"scroll_log/scroll_d_gora00.png", "scroll_log/scroll_d_gora00_mask.png"},
        {"scroll_log/scroll_d_dol00.png", "scroll_log/scroll_d_dol00_mask.png"},
        {"scroll_log/scroll_d_suwak.png", "scroll_log/scroll_d_suwak_mask.png"},
        {"scroll_log/p_log_00.png", "scroll_log/p_log_00_mask.png"},
        {"scroll_log/p_chat_00.png", "scroll_log/p_chat_00_mask.png"},
        {"gouv.png", "gouv_mask.png"},
        {"menu3d/interface_3d_prawe_tlo.png", "menu3d/interface_3d_prawe_tlo_mask.png"},
        {"menu3d_colonists/tlo_menusik_3d.png", "menu3d_colonists/tlo_menusik_3d_mask.png"},
        {"menu3d_colonists/tlo_zamiana.png", "menu3d_colonists/tlo_zamiana_mask.png"},
        {"menu_load_game/p_g00.png", "menu_load_game/p_g00_mask.png"},
        {"menu_dod_save/suwak.png", "menu_dod_save/suwak_mask.png"},
        {"opcje/suwak.png", "opcje/suwak_mask.png"},
        {"rules/suwak.png", "rules/suwak_mask.png"},
        {"gui/button_00.png", "gui/button_mask.png"},
        {"gui/button_small_00.png", "gui/button_small_mask.png"},
        {"gui/arrow_00.png", "gui/arrow_mask.png"},
        {"gui/check_00.png", "gui/check_mask.png"},
        {"f_01_00.png", "f_card_mask.png"},
    };
    for (const auto& [picture, maskName] : pairs)
    {
        const d3d8::Image image = Decode(packs.Find(picture).bytes);
        const std::vector<uint8_t> bytes = packs.Find(maskName).bytes;
        // A new mask for each pair, so that a load that fails can't leave the size of the previous
        // mask to be compared.
        PMask mask;
        mask.LoadFromBuffer(bytes.data(), uint32_t(bytes.size()));
        EXPECT_EQ(mask.GetWidth(), image.width) << maskName;
        EXPECT_EQ(mask.GetHeight(), image.height) << maskName;
    }
}

// The program serves a name from the first archive that holds it: a picture drawn into two
// archives would hide one of them.
TEST_F(ImagesTest, NoPictureIsDrawnIntoTwoArchives)
{
    std::map<std::string, std::string> archiveOf;
    for (const auto& [archive, name] : DrawnImages())
    {
        // emplace doesn't overwrite, so on a repeated name "found" still points to the archive
        // that was listed first, and the message can give both. The low-detail archive repeats
        // names on purpose; DrawnImages leaves it out, which keeps it from failing here.
        const auto [found, added] = archiveOf.emplace(name, archive);
        EXPECT_TRUE(added) << name << " in " << found->second << " and " << archive;
    }
}

// The 3D screen's side panel, open at x 512, lies beside the seat tabs (y 630 to 670, the last one
// ending at 720 for every seat count) and the "2D" and "Back" buttons (y 690 to 730, "Back"
// ending at 723), which slide with it: neither its picture nor its mask reaches under them.
TEST_F(ImagesTest, TheOpen3DSidePanelLeavesTheSeatTabsAndButtonsClear)
{
    constexpr int PANEL_X = 512;
    // The regions are in screen pixels, with right and bottom exclusive: the tabs cover rows 630
    // to 669 and columns up to 719. A change to the layout of the tabs or buttons has to be
    // repeated here.
    const struct
    {
        const char* what;
        int left, top, right, bottom; // on the screen
    } clear[] = {{"tabs", 0, 630, 720, 670}, {"buttons", 0, 690, 723, 730}};
    const d3d8::Image picture = Decode(packs.Find("menu3d/interface_3d_prawe_tlo.png").bytes);
    const std::vector<uint8_t> bytes = packs.Find("menu3d/interface_3d_prawe_tlo_mask.png").bytes;
    PMask mask;
    mask.LoadFromBuffer(bytes.data(), uint32_t(bytes.size()));
    // The loops compute texel positions from this width. Stopping on any other value, such as that
    // of a picture that failed to decode, keeps them from reading with a wrong row length.
    ASSERT_EQ(picture.width, 512u);
    for (const auto& region : clear)
    {
        // Pixels are counted and checked once after the loops, so that an overlap gives one
        // failure with its extent instead of one for each pixel.
        int covered = 0;
        int masked = 0;
        for (int y = region.top; y < region.bottom; ++y)
        {
            // Only the part of the region under the panel matters, so columns start at 512
            // although the region starts at 0. For the tabs that leaves 208 columns by 40 rows, or
            // 8320 pixels.
            for (int x = std::max(region.left, PANEL_X); x < region.right; ++x)
            {
                // Turns the screen column into a panel column; rows need no shift. Screen point
                // 512, 630 is panel point 0, 630, which is texel 630 * 512 = 322560.
                const uint32_t texel = picture.texels[size_t(y) * picture.width + (x - PANEL_X)];
                // The top byte of a texel is its alpha, so even a faint pixel counts as covering.
                // The mask is counted separately, because an area can be invisible in the picture
                // and still take hits.
                covered += (texel >> 24) != 0 ? 1 : 0;
                masked += mask.Check(uint32_t(x - PANEL_X), uint32_t(y)) != 0 ? 1 : 0;
            }
        }
        EXPECT_EQ(covered, 0) << region.what << ": pixels of the panel's picture";
        EXPECT_EQ(masked, 0) << region.what << ": pixels of the panel's mask";
    }
}
