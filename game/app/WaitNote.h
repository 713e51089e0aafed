// What the program shows while it waits on something outside it (the last words of a network
// session on a slow line, another program's lock of the high-score file): the windows as they
// stand, a dark veil over them, and a note in the message box's look that says what it waits for.
// The note lies in a layer of its own, not among the windows: a wait inside a window's action
// leaves the windows, their order and the active one as they are.
#pragma once

#include <memory>

class PMessageBox;
class PWindowMgr;

class WaitNote
{
public:
    // Makes the note, showing the text of the key, from the game's data (the message box's
    // script and picture).
    explicit WaitNote(const char* textKey);
    ~WaitNote();
    WaitNote(const WaitNote&) = delete;
    WaitNote& operator=(const WaitNote&) = delete;

    // Draws the veil over what was drawn so far and the note with the text of the key over it,
    // inside the scene the caller began.
    void Render(const char* textKey);

    static constexpr const char* NAME = "WaitNote";
    // The veil of an inactive window, a little darker: nothing under it takes input meanwhile.
    static constexpr float VEIL_ALPHA = 0.6f;

private:
    std::unique_ptr<PWindowMgr> m_layer;
    PMessageBox* m_note = nullptr; // owned by the layer
};
