// The loading screen: shows its picture once, then loads the game's data in one frame with a
// progress bar and replaces itself with the main menu.
#pragma once

#include <cstdint>
#include <functional>

#include "Core/PUtils.h"
#include "Core/PWindow.h"

class Intro : public PWindow, public PProgressIndicator
{
public:
    // Hides the mouse cursor until the main menu opens.
    explicit Intro(PControl* parent);

    // Draws the window; the loading starts on the frame after.
    void Render() override;
    // Passes the frame to the controls; once the picture has been shown, loads the data, deletes
    // the screen and opens the main menu.
    void OnLoop(float dt) override;
    // Redraws the picture and the bar after every PROGRESS_STEP files and at the end.
    void OnProgress(float fraction) override;

    bool IsWaitingForFirstDrawing() const { return m_waiting != 0; }

    static constexpr const char* NAME = "Intro";
    static constexpr const char* BACKGROUND = "loading_tlo.png";
    static constexpr uint32_t PROGRESS_STEP = 10;
    static constexpr int32_t BAR_LEFT = 214;
    static constexpr int32_t BAR_TOP = 740;
    static constexpr int32_t BAR_WIDTH = 596;
    static constexpr const char* BAR_IMAGE = "pasek.png";
    static constexpr const char* MESH_LIST = "mesh.defs";
    static constexpr const char* MATERIAL_LIST = "materials.dat";

private:
    int m_waiting = 1;
    uint32_t m_progressCalls = 0;
};

// Draws one whole frame by hand while a long load blocks the frame loop: the window, then what
// decorate draws over it.
void DrawLoadingFrame(PWindow& window, const std::function<void()>& decorate);

// Whether the archives or the disk hold the file.
bool DataFileExists(const char* name);
