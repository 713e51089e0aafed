// The answers every notification queue of the movie and music graphs gives to misuse.
#pragma once

#include <vector>

#include "dshow/DShow.h"
#include "support/CallAnswers.h"

// Run on a queue that holds nothing: each missing place to write to is refused, and a queue with
// nothing in it says so at once.
inline std::vector<CallAnswer> EmptyMediaEventAnswers(IMediaEvent& events)
{
    // Calls one place of GetEvent's three with null.
    const auto without = [&events](int missing)
    {
        return [&events, missing]
        {
            LONG code = 0;
            LONG_PTR first = 0;
            LONG_PTR second = 0;
            return events.GetEvent(missing == 0 ? nullptr : &code, missing == 1 ? nullptr : &first,
                                   missing == 2 ? nullptr : &second, 0);
        };
    };
    return {
        {"GetEventHandle into null", [&events] { return events.GetEventHandle(nullptr); },
         E_POINTER},
        {"GetEvent without a code", without(0), E_POINTER},
        {"GetEvent without a first parameter", without(1), E_POINTER},
        {"GetEvent without a second parameter", without(2), E_POINTER},
        {"GetEvent of nothing", without(-1), E_ABORT},
    };
}
