// A fresh engine core with a recording render system registered in it, its texture manager and
// immediate-mode renderer made, and scaling as a display of the chosen size gives it.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "Core/PCore.h"
#include "support/RecordingRenderSystem.h"
#include "support/RecordingTexture.h"

class RecordingFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        PCore::Shutdown();
        PCore::GetInstance().SetRenderSystem(rs.get());
        rs->CreateDevices();
        rs->UseDisplay(1024, 768);
    }
    void TearDown() override { PCore::Shutdown(); }

    RecordingTextureMgr& Textures() { return *rs->GetRecordingTextureMgr(); }

    // Deleted after TearDown, once the core no longer points to it.
    std::unique_ptr<RecordingRenderSystem> rs = std::make_unique<RecordingRenderSystem>();
};
