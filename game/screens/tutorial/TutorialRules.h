// The rules pages: one button per topic and the topic's text in a scrolling clipper, the summary
// while no topic is chosen.
#pragma once

#include "Core/PString.h"
#include "Core/PWindow.h"

class PActionEvent;
class PScroll;
class TextClipper;

class TutorialRules : public PWindow
{
public:
    explicit TutorialRules(PControl* parent);

    // Checks the chosen topic's button and gives the text its page.
    void UpdateState() override;
    int ActionPerformed(PActionEvent* event) override;

    const PString& GetTopic() const { return m_topic; }

    static constexpr const char* NAME = "TutorialRules";
    static constexpr const char* BACKGROUND = "rules/tlo_rules.png";
    static constexpr const char* SCRIPT = "lua/TutorialRules.lua";
    static constexpr const char* TOPICS[] = {"Gameboard", "Contents", "Turns",
                                             "RoundEnd",  "Standard", "Expansion"};

private:
    PString m_topic;
    TextClipper* m_clipper; // a child of the window
    PControl* m_text;       // a child of the clipper
    PScroll* m_scroll;      // a child of the window
};
