// The message of the engine exception an action throws.
#pragma once

#include <functional>
#include <string>

#include "Core/PException.h"

// The message of the PException that action throws, or "<nothing thrown>".
inline std::string ThrownMessage(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const PException& e)
    {
        return e.GetMessage().Str();
    }
    return "<nothing thrown>";
}
