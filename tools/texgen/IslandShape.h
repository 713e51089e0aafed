// The shape of the game's island, shared by its terrain heights and the texture painted over
// them, and the value noise that roughens both. Everything is a pure function of its arguments.
#pragma once

#include <cstdint>

namespace texgen
{
// The island's terrain patch covers -EXTENT..EXTENT on x and z.
inline constexpr float ISLAND_EXTENT = 80.0f;
// The flat ground the slots stand on.
inline constexpr float PLATEAU_HEIGHT = 2.0f;

// Smooth noise in 0..1 at a point of space, the same for the same seed everywhere.
float ValueNoise(float x, float y, float z, uint32_t seed);
// Several octaves of value noise, each half as strong and twice as fine, in 0..1.
float FractalNoise(float x, float y, float z, uint32_t seed, int octaves);

// The ground's height at (x, z): the plateau inside the coast, a hill in the north-west, the
// beach sloping under the sea outside.
float GroundHeight(float x, float z);
// 0 on the plateau, rising to 1 where the beach meets the sea.
float Shore(float x, float z);
} // namespace texgen
