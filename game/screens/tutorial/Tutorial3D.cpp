/*
 * Shows a picture and a text for the topic whose button was clicked last. ActionPerformed only
 * stores the topic name in m_topic; UpdateState turns that name into what is seen, and the
 * constructor calls it once to set the opening page. An update blanks the topic fields and fills
 * them again from TOPICS, so nothing has to remember which topic was shown before.
 */
#include "game/screens/tutorial/Tutorial3D.h"

#include "Core/PEvent.h"
#include "Core/PStatic.h"
#include "game/screens/ScreenHelpers.h"
#include "game/screens/tutorial/TutorialScreens.h"

namespace
{
constexpr const char* TEXT_LEFT = "TextLeft";
constexpr const char* TEXT_RIGHT = "TextRight";

// Each topic shows a picture and its text in one of the three text fields.
struct Topic
{
    const char* name;
    const char* picture;
    const char* textField;
    const char* textKey;
};

const Topic TOPICS[] = {
    {"Panel", "3d/tlo_but01.png", TEXT_LEFT, "Tutorial.3D.Panel.Text"},
    {"Colonists", "3d/tlo_but02.png", TEXT_RIGHT, "Tutorial.3D.Colonists.Text"},
    {"Camera", nullptr, screens::TEXT, "Tutorial.3D.Camera.Text"},
};
} // namespace

Tutorial3D::Tutorial3D(PControl* parent) : PWindow(parent, NAME, PVector2::ZERO, BACKGROUND)
{
    CreateWnd(SCRIPT);
    UpdateState();
}

void Tutorial3D::UpdateState()
{
    PWindow::UpdateState();
    auto* const image = dynamic_cast<PStatic*>(GetDescendant(screens::IMAGE));
    PControl* const text = GetDescendant(screens::TEXT);
    if (image != nullptr)
    {
        // Camera has no picture of its own, so the one left by Panel or Colonists has to go here.
        image->SetBmp(nullptr);
    }
    // The topics write to different fields: without this, going from Panel to Colonists would
    // leave the left text standing beside the right one.
    for (const char* field : {TEXT_LEFT, TEXT_RIGHT})
    {
        if (PControl* const control = GetDescendant(field))
        {
            control->SetText("");
        }
    }
    // Without a topic the main field keeps the script's introduction.
    if (text != nullptr && !m_topic.Str().empty())
    {
        text->SetText("");
    }
    for (const Topic& topic : TOPICS)
    {
        const bool chosen = m_topic == topic.name;
        if (PControl* const button = GetDescendant(topic.name))
        {
            button->Check(chosen ? 1 : 0);
        }
        if (!chosen)
        {
            continue;
        }
        if (image != nullptr && topic.picture != nullptr)
        {
            image->SetBmp(topic.picture);
        }
        if (PControl* const field = GetDescendant(topic.textField))
        {
            field->SetTextKey(topic.textKey);
        }
    }
}

int Tutorial3D::ActionPerformed(PActionEvent* event)
{
    if (HandlePageAction(this, event) != 0)
    {
        return 1;
    }
    const PString source = event->GetSrcName();
    for (const Topic& topic : TOPICS)
    {
        if (source == topic.name)
        {
            // Only a known topic name gets stored, so m_topic is empty or equals the name of a row
            // in TOPICS.
            m_topic = source;
            return 1;
        }
    }
    return 0;
}
