// What tells one game from every other in the high scores that several programs of a player share:
// every computer that plays a game gives it the same identity, and no other game has it.
#pragma once

#include <algorithm>
#include <cstdint>

struct GameIdentity
{
    static constexpr int BYTES = 16;

    // All zero: none given.
    uint8_t bytes[BYTES] = {};

    bool IsKnown() const
    {
        return std::any_of(bytes, bytes + BYTES, [](uint8_t byte) { return byte != 0; });
    }
    bool operator==(const GameIdentity&) const = default;
};
