// The role tutorial's message window over the board: the text of the script's current message,
// "OK" to go on once the player may act, "Back" to leave the tutorial for the role chooser.
#pragma once

#include "Core/PString.h"
#include "Core/PWindow.h"

class PActionEvent;

class TutorialDlg : public PWindow
{
public:
    // Message index counts from 0; the texts are numbered from 1.
    TutorialDlg(PControl* parent, const char* role, int messageIndex);

    void UpdateState() override;
    int ActionPerformed(PActionEvent* event) override;

    // "Tutorial.Roles.<role>.<index + 1>".
    static PString TextKey(const char* role, int messageIndex);

    static constexpr const char* NAME = "TutorialDlg";
    static constexpr const char* BACKGROUND = "roles/interactive/tlo_roles.png";
    static constexpr const char* SCRIPT = "lua/TutorialDlg.lua";
    static constexpr float LEFT = 164.0f;
    static constexpr float TOP = 242.0f;

private:
    PString m_role;
    int m_messageIndex;
};
