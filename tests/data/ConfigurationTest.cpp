// "QelLib.cfg" as the engine reads it from the first archive: every option that the engine and
// the game read is there, with values that make the screens work.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "Core/PConfig.h"
#include "data/ArtPacks.h"

namespace
{

// The relative luminance of a named colour (sRGB channels 0 to 255).
double Luminance(PConfig& config, const std::string& name)
{
    double sum = 0.0;
    // The weights add up to 1, so white has a luminance of 1 and black 0. Green counts most and
    // blue least.
    const std::pair<const char*, double> channels[] = {
        {".color.r", 0.2126}, {".color.g", 0.7152}, {".color.b", 0.0722}};
    for (const auto& [channel, weight] : channels)
    {
        // Only the lowest byte of the option is used, and 0 to 255 is scaled to 0 to 1.
        const double c = (config.GetInt((name + channel).c_str(), 1) & 0xFFu) / 255.0;
        // Undoes the sRGB curve before weighting, with a straight line near black and a power
        // curve above it. A channel value of 128 is about 0.502 and becomes about 0.216.
        sum += weight * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return sum;
}

// The lighter value is always divided by the darker, so the order of the arguments does not
// matter. Adding 0.05 keeps black from dividing by zero: white on black gives 1.05 / 0.05 = 21,
// and two equal colours give 1.
double Contrast(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

class ConfigurationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Find() returns the first archive in mounting order that holds the name. If none does,
        // the archive's name is empty and the check below fails, which also keeps the test body
        // from running on an empty configuration.
        const artpacks::Member file = packs.Find("QelLib.cfg");
        ASSERT_EQ(file.archive, "Preload");
        config.LoadFromBuffer(file.bytes.data(), uint32_t(file.bytes.size()));
    }

    // Opened anew for each test, and kept as a member because a test also looks up the pictures
    // that the configuration names.
    artpacks::Packs packs;
    PConfig config;
};

} // namespace

TEST_F(ConfigurationTest, HoldsEveryOptionTheProgramReads)
{
    // These 43 keys are written out; the colours add theirs below.
    std::vector<std::string> keys = {"renderer.width",
                                     "renderer.height",
                                     "renderer.bpp",
                                     "renderer.windowed",
                                     "game.language",
                                     "tentacle",
                                     "swirl",
                                     "swirl.sprite",
                                     "swirl.quantity",
                                     "swirl.size",
                                     "swirl.radius",
                                     "swirl.color.r",
                                     "swirl.color.g",
                                     "swirl.color.b",
                                     "swirl.color.a",
                                     "IslandBuildingText.font.name",
                                     "IslandBuildingText.font.size",
                                     "BuildingText.font.name",
                                     "BuildingText.font.size",
                                     "BuildingValues.font.name",
                                     "BuildingValues.font.size",
                                     "chaos.gravity.x",
                                     "chaos.gravity.y",
                                     "chaos.gravity.z",
                                     "chaos.particleSizeMin",
                                     "chaos.particleSizeMax",
                                     "chaos.colorMin.r",
                                     "chaos.colorMin.g",
                                     "chaos.colorMin.b",
                                     "chaos.colorMin.a",
                                     "chaos.colorMax.r",
                                     "chaos.colorMax.g",
                                     "chaos.colorMax.b",
                                     "chaos.colorMax.a",
                                     "chaos.lifeTimeMin",
                                     "chaos.lifeTimeMax",
                                     "chaos.looping",
                                     "chaos.speed",
                                     "chaos.quantity",
                                     "chaos.texture_plantation",
                                     "chaos.texture_building",
                                     "credits.speed",
                                     "tutorial.MessageBoxDelay"};
    // Twelve colours with four channels each give 48 more keys, so a colour that lacks a single
    // channel is noticed.
    for (const char* colour :
         {"PlayerName", "PlayerNameHi", "FileNameBrown", "PhaseBonus", "PublicText", "BuildingText",
          "DisabledBuildingText", "IslandBuildingText", "ToolTipBorder", "ToolTipSolid",
          "ToolTipText", "ToolTipTitle"})
        for (const char* channel : {".color.a", ".color.r", ".color.g", ".color.b"})
            keys.push_back(std::string(colour) + channel);
    // 43 + 48 = 91. The count guards the list itself: a key that is dropped or added by mistake
    // fails here.
    EXPECT_EQ(keys.size(), 91u);
    // Each key is checked without stopping at the first failure, so one run names everything that
    // is missing.
    for (const std::string& key : keys)
        EXPECT_TRUE(config.IsSet(PString(key.c_str()))) << key;
}

// Goes beyond presence and checks that the values are usable. For alpha only the lowest byte
// counts and it must be above 128, so 129 passes and 128 does not. A sprite's name is looked up in
// all the archives, and the check fails both when none holds it and when its data cannot be
// loaded.
TEST_F(ConfigurationTest, ValuesMakeEveryScreenShowItsContent)
{
    // This is the size of the virtual screen in which the windows are laid out.
    EXPECT_EQ(config.GetInt("renderer.width", 1), 1024u);
    EXPECT_EQ(config.GetInt("renderer.height", 1), 768u);
    const uint32_t language = config.GetInt("game.language", 1);
    // Only the numbers 1 to 3 are accepted, so a language of 0 fails as well.
    EXPECT_TRUE(language >= 1 && language <= 3);
    // Without a speed the credits page stands still out of sight.
    EXPECT_GT(config.GetFloat("credits.speed", 1), 0.0f);
    // A colour without alpha is invisible.
    for (const char* colour :
         {"PlayerName.color.a", "PlayerNameHi.color.a", "FileNameBrown.color.a",
          "PhaseBonus.color.a", "PublicText.color.a", "BuildingText.color.a",
          "DisabledBuildingText.color.a", "IslandBuildingText.color.a", "ToolTipBorder.color.a",
          "ToolTipSolid.color.a", "ToolTipText.color.a", "ToolTipTitle.color.a"})
        EXPECT_GT(config.GetInt(colour, 1) & 0xFFu, 128u) << colour;
    // The tool tips' lines stand out from their fill as much as body text must on a page
    // (a contrast ratio of at least 4.5).
    for (const char* line : {"ToolTipText", "ToolTipTitle"})
        EXPECT_GE(Contrast(Luminance(config, line), Luminance(config, "ToolTipSolid")), 4.5)
            << line;
    // Sets a lower limit of 10 for the font sizes; a size of exactly 10 still passes.
    for (const char* size :
         {"IslandBuildingText.font.size", "BuildingText.font.size", "BuildingValues.font.size"})
        EXPECT_GE(config.GetInt(size, 1), 10u) << size;
    // The sprites the effects name are in the archives.
    for (const char* sprite :
         {"swirl.sprite", "chaos.texture_plantation", "chaos.texture_building"})
        EXPECT_FALSE(packs.Find(config.GetString(sprite, 1).Str()).bytes.empty()) << sprite;
}
