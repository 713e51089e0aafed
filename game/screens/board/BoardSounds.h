// The sound effects of the board and its menus: one way to play a sample that tests can record, and
// a second sample that follows a first without holding up the frame.
#pragma once

#include "Core/PControl.h"
#include "game/audio/Sound.h"
#include "mfc/MfcString.h"

// Plays a sample by name once; the program's player unless a test put its own in place.
using SamplePlayer = SoundHandle (*)(const char* name, bool loop);
// Null restores the program's player.
void SetSamplePlayer(SamplePlayer player);
SoundHandle PlayBoardSample(const char* name);

// Waits, frame by frame under its parent, until the first sample has ended, then plays the next
// one and deletes itself. Nothing blocks meanwhile, and a parent that goes away takes the waiting
// sample with it. Hidden and never under the pointer.
class SampleChain : public PControl
{
public:
    SampleChain(PControl* parent, const SoundHandle& first, const char* next);

    void OnLoop(float dt) override;

private:
    SoundHandle m_first;
    CString m_next;
};
