/*
 * Measures time in two ways. The timers read the performance counter and scale tick differences to
 * milliseconds; each Delta moves the reference point to now, so successive calls give adjoining
 * intervals. The stopwatch, and the fader built on it, read no clock: they add or subtract the dt
 * handed to OnLoop, and only between Start and Stop. Call Reset before the first Delta, because
 * the reference point starts at 0 and the first interval would otherwise span the whole counter
 * value.
 */
#include "Core/PUtils.h"

#include <cmath>
#include <sstream>

#include "Core/PDump.h"
#include "Core/PException.h"
#include "crt/PTextMode.h"
#include "win32/Win32Time.h"

PTimer::PTimer()
{
    LARGE_INTEGER frequency{};
    if (!QueryPerformanceFrequency(&frequency))
    {
        PDumpMsg("Timer: Error: Couldn't get timer frequency\n");
        PTHROW("Couldn't get timer frequency");
    }
    if (frequency.QuadPart == 0)
    {
        PDumpMsg("Timer: Error: Incorrect timer frequency\n");
        PTHROW("Incorrect timer frequency");
    }
    // A frequency of 10,000,000 ticks per second gives 0.0001, so 166,667 ticks come out as about
    // 16.67 ms.
    m_factor = 1000.0 / static_cast<double>(frequency.QuadPart);
}

int64_t PTimer::GetTimerValue()
{
    LARGE_INTEGER value{};
    if (!QueryPerformanceCounter(&value))
    {
        PDumpMsg("Timer: Error: Couldn't get counter value");
        PTHROW("Couldn't get counter value");
    }
    return value.QuadPart;
}

void PTimer::Reset()
{
    m_last = GetTimerValue();
}

double PTimer::Delta()
{
    const int64_t now = GetTimerValue();
    const double result = now > m_last ? static_cast<double>(now - m_last) * m_factor : 0.0;
    m_last = now;
    return result;
}

void PTimerEx::Reset()
{
    // The count rises here while the sum grows in Delta, so the average is the measured time per
    // Reset.
    ++m_count;
    PTimer::Reset();
}

double PTimerEx::Delta()
{
    const double result = PTimer::Delta();
    m_sum += result;
    return result;
}

double PTimerEx::GetAverage() const
{
    return m_count == 0 ? 0.0 : m_sum / m_count;
}

void PTimerEx::AvgSnapShot(uint32_t period, const char* fileName) const
{
    // A count of 0 is a multiple of every period, so a call before the first Reset writes a line
    // holding 0.
    if (period == 0 || m_count % period != 0)
    {
        return;
    }
    std::ostringstream line;
    line << GetAverage() << '\n';
    crt::AppendText(fileName, line.str().c_str());
}

void PStopwatch::OnLoop(float dt)
{
    if (!m_active)
    {
        return;
    }
    if (m_direction == UP)
    {
        m_time += dt;
    }
    else
    {
        m_time -= dt;
    }
}

int PStopwatch::Check(float limit) const
{
    if (m_direction == UP)
    {
        return m_time < limit ? 1 : 0;
    }
    return m_time > limit ? 1 : 0;
}

PFader::PFader(float duration, EFade type) : m_duration(duration)
{
    Set(duration, type);
}

void PFader::Set(float duration, EFade type)
{
    m_duration = duration;
    if (type == FADE_IN)
    {
        m_time = 0.0f;
        m_direction = UP;
    }
    else
    {
        // A fade-out starts at the full duration and counts down, which takes GetValue from 1 to
        // 0.
        m_time = duration;
        m_direction = DOWN;
    }
}

void PFader::Update()
{
    m_time = m_direction == UP ? 0.0f : m_duration;
}

float PFader::GetValue() const
{
    const float ratio = m_time / m_duration;
    // A duration of 0 at time 0 gives 0 / 0, which is NaN; a positive time over 0 gives infinity
    // and ends as 1.
    if (std::isnan(ratio) || ratio < 0.0f)
    {
        return 0.0f;
    }
    return ratio > 1.0f ? 1.0f : ratio;
}

int PFader::IsActive() const
{
    if (!m_active)
    {
        return 0;
    }
    if (m_direction == UP)
    {
        return m_time < m_duration ? 1 : 0;
    }
    return m_time > 0.0f ? 1 : 0;
}

void PFader::Switch()
{
    // The time is kept: a 1000 ms fade-in switched at 300 is back at 0 after another 300 ms.
    m_direction = m_direction == UP ? DOWN : UP;
}
