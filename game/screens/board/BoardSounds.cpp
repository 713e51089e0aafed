/*
 * Plays board samples through a replaceable function pointer, and chains a second sample to a
 * first by polling the first one's handle on each loop.
 */
#include "game/screens/board/BoardSounds.h"

#include "game/app/GameApp.h"

namespace
{
SamplePlayer gPlayer = nullptr;
} // namespace

void SetSamplePlayer(SamplePlayer player)
{
    gPlayer = player;
}

SoundHandle PlayBoardSample(const char* name)
{
    return gPlayer != nullptr ? gPlayer(name, false) : PlaySample(name, false);
}

SampleChain::SampleChain(PControl* parent, const SoundHandle& first, const char* next)
    : PControl(parent, "", PRect::EMPTY), m_first(first), m_next(next)
{
    Show(0);
    Pickable(0);
}

void SampleChain::OnLoop(float dt)
{
    PControl::OnLoop(dt);
    if (m_first.IsPlaying())
    {
        return;
    }
    PlayBoardSample(m_next);
    // Must come last: m_next, used just above, dies with the object.
    delete this;
}
