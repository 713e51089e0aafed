// The root of all windows. The application owns one, registers it with the event processor for
// every kind of event and gives it the frame. Its focus child is the active window: only that one
// receives input, while every window is drawn (the inactive ones behind a dark veil) and receives
// the frame.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "Core/PControl.h"

class PEventProcessor;
class PWindow;

class PWindowMgr : public PControl
{
public:
    // Plays a sound by name (the flag asks for a loop); the GUI calls it with a control's press
    // sound, the edit box with its key sound. Null until the program installs its sample player.
    using PlaySndFunc = void (*)(const PString& name, bool loop);
    static PlaySndFunc PlaySnd;

    PWindowMgr() = default;
    PWindowMgr(const PWindowMgr&) = delete;
    PWindowMgr& operator=(const PWindowMgr&) = delete;
    ~PWindowMgr() override;

    // Makes the window's replacement under the window's parent; may make nothing.
    using Opener = std::function<void(PControl* parent)>;
    // Deletes the window and then runs open with its parent, once the event or frame step now
    // running has returned to the manager: the handler that asks may go on using the window's
    // members, and no code runs on a deleted window. A window already waiting keeps its first
    // request; one deleted while it waits is not replaced. A window whose parent is no manager
    // is replaced at once.
    static void ReplaceWindow(PControl* window, Opener open);
    // Carries out the waiting replacements, oldest first, with those they ask for in turn. The
    // manager calls it after every event it hands on and after every frame.
    void RunReplacements();

    // Keeps the processor and registers the manager as its mouse, key, mouse-motion and action
    // listener, in this order.
    void SetEventProcessor(PEventProcessor* processor);
    PEventProcessor* GetEventProcessor() const { return m_eventProcessor; }

    // The focus child; null when there is none.
    PWindow* GetActiveWnd();
    // Makes w the focus child (no check that it is a child; null allowed) and flushes the input
    // devices, so keys and buttons held across the change reach the new window as nothing. The
    // window's hover follows the pointer at the end of the next frame.
    void SetActiveWnd(PWindow* w);

    // Every event goes to the active window, and nowhere without one. A press never changes the
    // active window.
    void MouseClicked(PMouseEvent* event) override;
    void MousePressed(PMouseEvent* event) override;
    void MouseReleased(PMouseEvent* event) override;
    void MouseEntered(PMouseEvent* event) override;
    void MouseExited(PMouseEvent* event) override;
    void MouseDoubleClicked(PMouseEvent* event) override;
    void MouseMoved(PMouseEvent* event) override;
    void MouseDragged(PMouseEvent* event) override;
    void KeyClicked(PKeyEvent* event) override;
    void KeyPressed(PKeyEvent* event) override;
    void KeyReleased(PKeyEvent* event) override;
    int ActionPerformed(PActionEvent* event) override;

    // Also forgets the child's waiting replacement. When the child was the active window, the
    // window that becomes active has its hover follow the pointer at the end of the next frame.
    void RemoveDescendant(PControl* child) override;

    // The windows' frame, then the replacements they asked for; then, when the active window has
    // changed to one that had been active before, its hover follows the pointer. The moves went
    // to the window above it meanwhile, and the control it last knew under the pointer (whose
    // tool tip the drawing asks for) need not be there any more: a question over the options that
    // switched the screen's size is answered and leaves the pointer elsewhere.
    void OnLoop(float dt) override;

    // The active window's tool tip; 0 without one.
    int GetToolTip(const PVector2& point, PString& text, PString& title) override;

    // Draws the windows: an opaque active window that covers the virtual screen alone; otherwise
    // the other windows in list order, a dark veil over the whole screen, then the active window.
    // The first call requires "renderer.width" and "renderer.height" in the configuration.
    void Render() override;

    // The veil over the inactive windows.
    static constexpr float VEIL_ALPHA = 0.48f;

private:
    // The active window's hover child becomes the control under the pointer, as after a move.
    void FollowPointer();

    PEventProcessor* m_eventProcessor = nullptr; // not owned
    bool m_hoverStale = false;
    bool m_sizeChecked = false;

    struct Replacement
    {
        PControl* window; // deleted when carried out
        Opener open;
    };
    std::vector<Replacement> m_replacements;
};
