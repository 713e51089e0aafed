// The per-frame callback of the main loop.
#pragma once

class PFrameListener
{
public:
    // dt: the frame time in milliseconds.
    virtual void OnLoop(float dt) = 0;

    // Virtual so that a list that deletes listeners destroys them whole.
    virtual ~PFrameListener() = default;
};
