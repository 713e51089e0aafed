// A fresh engine core for GUI tests: the recording render system (with its fixed-metric fonts), a
// file system with one memory archive, the configuration the window manager needs, and a root
// window manager registered with the core's event processor, followed by a recorder of every
// delivered event. Events are fed to the processor's low-level queue as the input object would
// and delivered by Frame(). The platform's keyboard state is reset afterwards.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Core/PConfig.h"
#include "Core/PCore.h"
#include "Core/PEventProcessor.h"
#include "Core/PVFS.h"
#include "Core/PWindowMgr.h"
#include "support/EventRecorder.h"
#include "support/MemoryArchive.h"
#include "support/RecordingFixture.h"

// Once an event or a frame handed straight to a window is back, what the window manager would
// do then: the screen switches the window asked for. Only the manager switches screens: settling
// any other root would leave the switch undone and a test of it passing for the wrong reason.
inline void Settle(PControl* root)
{
    auto* const manager = dynamic_cast<PWindowMgr*>(root);
    if (manager == nullptr)
    {
        ADD_FAILURE() << "screens switch under the window manager only";
        return;
    }
    manager->RunReplacements();
}

class GuiFixture : public RecordingFixture
{
protected:
    void SetUp() override
    {
        RecordingFixture::SetUp();
        PCore& core = PCore::GetInstance();
        processor = core.GetEventProcessor();
        archive = new MemoryArchive;
        core.GetVFSMgr()->AddArchive(archive);
        core.GetConfig()->AddOpt("renderer.width", "1024", 1);
        core.GetConfig()->AddOpt("renderer.height", "768", 1);
        root = std::make_unique<PWindowMgr>();
        root->SetEventProcessor(processor);
        recorder.Register(*processor);
    }
    void TearDown() override
    {
        root.reset();
        // The languages a test made current belong to the engine's controls, which outlive it.
        PControl::mLangMgr.Destroy();
        PWindowMgr::PlaySnd = nullptr;
        RecordingFixture::TearDown();
    }

    void Mouse(uint32_t id, float x, float y, uint32_t button = 0)
    {
        processor->FireLLEvent(new PMouseEvent(id, x, y, 0, 0, 0, 0, button, 0));
    }
    void Key(uint32_t id, uint32_t key, uint32_t modifiers = 0)
    {
        processor->FireLLEvent(new PKeyEvent(id, key, modifiers, 0));
    }
    // One delivery pass of the processor.
    void Frame() { processor->OnLoop(0.0f); }
    // A press and, a frame later, a release, each delivered in its own frame.
    void Click(float pressX, float pressY, float releaseX, float releaseY, uint32_t button = 0)
    {
        Mouse(ME_MOUSE_PRESSED, pressX, pressY, button);
        Frame();
        Mouse(ME_MOUSE_RELEASED, releaseX, releaseY, button);
        Frame();
    }

    // The recorded lines of the events that controls post (clicks, enter and exit, actions), which
    // are then forgotten with the rest.
    std::vector<std::string> Posted()
    {
        std::vector<std::string> posted;
        for (const std::string& line : recorder.Take())
        {
            if (line.rfind("MouseClicked", 0) == 0 || line.rfind("MouseEntered", 0) == 0 ||
                line.rfind("MouseExited", 0) == 0 || line.rfind("ActionPerformed", 0) == 0)
            {
                posted.push_back(line);
            }
        }
        return posted;
    }

    PEventProcessor* processor = nullptr; // the core's
    MemoryArchive* archive = nullptr;     // owned by the file system
    std::unique_ptr<PWindowMgr> root;
    EventRecorder recorder;
};
