// Timers: the high-resolution timer that measures each frame, the frame-driven timers that add up
// frame times, and the progress callback of long loads.
#pragma once

#include <cstdint>

#include "Core/PFrameListener.h"
#include "Core/PString.h"

// Milliseconds from the high-resolution performance counter. The constructor throws PException
// when the counter frequency cannot be read or is 0.
class PTimer
{
public:
    PTimer();
    virtual ~PTimer() = default;

    virtual void Reset();
    // Milliseconds since the last Reset or Delta; 0 when the counter did not advance.
    virtual double Delta();

private:
    int64_t GetTimerValue();

    int64_t m_last = 0;
    double m_factor = 0.0; // milliseconds per counter tick
};

// A timer that also sums and counts its intervals, for profiling.
class PTimerEx : public PTimer
{
public:
    PTimerEx() = default;

    void Reset() override;
    double Delta() override;

    double GetAverage() const;
    uint32_t GetCount() const { return m_count; }
    // Appends the average as one line to fileName when the count is a multiple of period
    // (a period of 0 never writes). A file that cannot be opened is skipped.
    void AvgSnapShot(uint32_t period, const char* fileName) const;

private:
    double m_sum = 0.0;
    uint32_t m_count = 0;
};

// Adds up the frame times it is given.
class PEventTimer : public PFrameListener
{
public:
    PEventTimer() = default;

    void OnLoop(float dt) override { m_time += dt; }
    virtual void Reset() { m_time = 0.0f; }
    float GetTime(float divisor) const { return m_time / divisor; }

private:
    float m_time = 0.0f;
};

// Counts up (direction 1) or down (any other direction) while it runs.
class PStopwatch : public PFrameListener
{
public:
    enum EDirection : int32_t
    {
        UP = 1,
        DOWN = -1
    };

    explicit PStopwatch(float start = 0.0f, EDirection direction = UP)
        : m_time(start), m_direction(direction)
    {
    }

    void OnLoop(float dt) override;
    virtual int IsActive() const { return m_active; }
    virtual void Start() { m_active = 1; }
    virtual void Stop() { m_active = 0; }

    void Reset(float value) { m_time = value; }
    void SetDir(EDirection direction) { m_direction = direction; }
    float GetMS() const { return m_time; }
    float GetS() const { return m_time / 1000.0f; }
    // Non-zero while the limit has not been reached in the counting direction.
    int Check(float limit) const;

protected:
    float m_time;
    EDirection m_direction;
    int m_active = 0;
};

// A stopwatch that gives a fade value from 0 to 1 over a duration.
class PFader : public PStopwatch
{
public:
    enum EFade : int32_t
    {
        FADE_IN = 1,
        FADE_OUT = -1
    };

    explicit PFader(float duration = 1000.0f, EFade type = FADE_IN);

    void Set(float duration, EFade type);
    // Restarts the fade in its current direction.
    void Update();
    float GetDuration() const { return m_duration; }
    // time / duration clamped to 0..1; 0 when that is not a number.
    float GetValue() const;
    int IsActive() const override;
    EFade GetType() const { return m_direction == UP ? FADE_IN : FADE_OUT; }
    // Reverses the direction; the fade runs back from where it stands.
    void Switch();

private:
    float m_duration;
};

// Long loads report their progress through this.
class PProgressIndicator
{
public:
    PProgressIndicator() = default;
    PProgressIndicator(const PProgressIndicator&) = default;
    PProgressIndicator& operator=(const PProgressIndicator&) = default;
    virtual ~PProgressIndicator() = default;

    // fraction: the part done, 0 to 1.
    virtual void OnProgress(float fraction) = 0;

    PString caption; // the name of the item being processed
};
