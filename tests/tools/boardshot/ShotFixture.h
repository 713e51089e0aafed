// What the screen pictures share: the renderer plug-in on the OpenGL device (1024 x 768 unless
// said otherwise), the game's archives from the build, its configuration, English texts and named
// colours, and the PNG written into the folder named by QEL_SHOT_DIR (else the build's).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Core/PArchivePAQ.h"
#include "Core/PConfig.h"
#include "Core/PControl.h"
#include "Core/PCore.h"
#include "Core/PVFS.h"
#include "RenderShot.h"
#include "game/app/AppHelpers.h"

class ShotFixture : public testing::Test
{
protected:
    // False, with the test skipped, when the archives are not built. The display is width x
    // height; the screens keep their virtual 1024 x 768.
    bool Start(std::initializer_list<const char*> packs, uint32_t width = 1024,
               uint32_t height = 768)
    {
        const std::string bin = QEL_DATA_BIN;
        for (const char* pack : packs)
        {
            if (!std::filesystem::exists(bin + "/" + pack))
            {
                return false;
            }
        }
        PCore::Shutdown();
        renderer = std::make_unique<rendershot::HeadlessRenderer>(width, height);
        PCore& core = PCore::GetInstance();
        core.SetRenderSystem(&renderer->System());
        for (const char* pack : packs)
        {
            core.GetVFSMgr()->AddArchive(new PArchivePAQ((bin + "/" + pack).c_str()));
        }
        core.GetConfig()->Load("QelLib.cfg", 1);
        PControl::mLangMgr.Destroy();
        PControl::mLangMgr.SetCurrentLang(PControl::mLangMgr.AddLangFile("lang_en.txt"));
        LoadNamedColors(*core.GetConfig(), core.GetRenderHelper());
        return true;
    }
    // After the test's own screens and game are gone.
    void Stop()
    {
        PControl::mLangMgr.Destroy();
        renderer.reset();
        PCore::Shutdown();
    }

    // Reads the back buffer and writes it under the name.
    rendershot::Picture Write(const std::string& name)
    {
        rendershot::Picture picture = renderer->Read();
        const char* const folder = std::getenv("QEL_SHOT_DIR");
        const std::string path =
            std::string(folder != nullptr ? folder : QEL_SHOT_DEFAULT_DIR) + "/" + name;
        std::string error;
        EXPECT_TRUE(rendershot::WritePng(picture, path, error)) << error;
        return picture;
    }

    // The player's configuration beside their saves adds its lines over the game's own, as the
    // program loads it.
    static void AddConfigLines(const std::string& lines)
    {
        PCore::GetInstance().GetConfig()->LoadFromBuffer(
            reinterpret_cast<const uint8_t*>(lines.data()), static_cast<uint32_t>(lines.size()));
    }

    // At each virtual point the screen shows through the veil, once: each colour of the bare
    // picture at the share of its light the veil lets through. A point dark already in the bare
    // picture would show nothing, and fails.
    static void ExpectVeiled(const rendershot::Picture& bare, const rendershot::Picture& veiled,
                             float alpha, const std::vector<std::pair<int, int>>& points)
    {
        // Off by the rounding of a blend or two.
        constexpr int SLACK = 3;
        // Bright enough that the veil darkens it well past the slack.
        constexpr int LIT = 40;
        const float scale = static_cast<float>(bare.width) / 1024.0f;
        for (const auto& [x, y] : points)
        {
            const auto px = static_cast<uint32_t>(static_cast<float>(x) * scale);
            const auto py = static_cast<uint32_t>(static_cast<float>(y) * scale);
            int lit = 0;
            for (const int shift : {16, 8, 0})
            {
                const auto channel = [&](const rendershot::Picture& picture)
                { return static_cast<int>(picture.At(px, py) >> shift & 0xffu); };
                lit = std::max(lit, channel(bare));
                EXPECT_NEAR(channel(veiled), static_cast<float>(channel(bare)) * (1.0f - alpha),
                            SLACK)
                    << "at " << x << "," << y;
            }
            EXPECT_GT(lit, LIT) << "nothing to see at " << x << "," << y;
        }
    }

    std::unique_ptr<rendershot::HeadlessRenderer> renderer;
};
