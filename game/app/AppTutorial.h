// What the application asks of the role tutorial. The tutorial is a screen of its own, above the
// application; the program's entry point makes it and hands it to the application, which then
// gives it its frames, asks whether one of its steps shows, and reads its state for the dump.
#pragma once

#include <string>

// The tutorial as the state dump tells it: its role (empty while none runs), its step index and
// whether the next message is pending.
struct TutorialState
{
    std::string role;
    int step = 0;
    int pending = 0;
};

class AppTutorial
{
public:
    // A frame of the tutorial: leaving its game in any way ends it.
    virtual void OnAppFrame(float dt) = 0;
    // One of its steps is showing.
    virtual bool IsStepShowing() const = 0;
    virtual TutorialState GetState() const = 0;

protected:
    ~AppTutorial() = default;
};
