// The main menu's credits screen: one tall page of the current language scrolls endlessly through
// the script's clipping area, at the configured speed, up or down.
#pragma once

#include "Core/PWindow.h"

class PActionEvent;
class PStatic;

class Credits : public PWindow
{
public:
    explicit Credits(PControl* parent);
    ~Credits() override;

    // Moves the page by the speed read anew every frame, wraps it around the area in either
    // direction and shows the current language's page. The children get no frame.
    void OnLoop(float dt) override;
    // "Cancel" goes back to the main menu.
    int ActionPerformed(PActionEvent* event) override;

    // The page of a language (1 English, 2 German, 3 Russian); English for any other.
    static const char* PageFor(uint32_t language);

    static constexpr const char* NAME = "Credits";
    static constexpr const char* BACKGROUND = "credits/credits.png";
    static constexpr const char* SCRIPT = "lua/Credits.lua";
    static constexpr const char* CLIPPER = "clipper";
    static constexpr const char* PAGE = "credits_text";
    static constexpr const char* SPEED_KEY = "credits.speed";
    // The page starts this far below the area, out of sight.
    static constexpr float START_BELOW = 15.0f;
    // Speed is in units per 10 ms.
    static constexpr float SPEED_UNIT_MS = 10.0f;

private:
    PStatic* m_page; // a child of the clipping area (or of the window without one)
};
