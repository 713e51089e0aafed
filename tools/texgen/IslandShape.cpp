/*
 * Computes the shape of an island around the origin, and the value noise to go with it, as pure
 * functions of position and seed. Shore and GroundHeight both measure the distance from the centre
 * against CoastRadius, so beach, ground and sea floor follow the same wavering coast. The noise
 * hashes lattice points and blends between them, so equal input gives equal output in whatever
 * order points are asked for.
 */
#include "IslandShape.h"

#include <algorithm>
#include <cmath>

namespace texgen
{
namespace
{
// The coast's distance from the centre, wavering with the direction.
constexpr float COAST_RADIUS = 70.0f;
// The two sine weights in CoastRadius add up to 1, so the coast stays between 64 and 76 units from
// the centre.
constexpr float COAST_WAVER = 6.0f;
constexpr float BEACH_WIDTH = 10.0f;
constexpr float SEA_FLOOR = -3.0f;
constexpr float HILL_X = -5.0f;
constexpr float HILL_Z = -50.0f;
constexpr float HILL_RADIUS = 18.0f;
constexpr float HILL_HEIGHT = 9.0f;

// Unsigned arithmetic wraps by definition, also for negative coordinates. The rotations between
// the steps keep swapped coordinates from simply cancelling or matching.
uint32_t Hash(int32_t x, int32_t y, int32_t z, uint32_t seed)
{
    uint32_t h = seed * 0x9E3779B9u;
    h ^= static_cast<uint32_t>(x) * 0x85EBCA6Bu;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<uint32_t>(y) * 0xC2B2AE35u;
    h = (h << 17) | (h >> 15);
    h ^= static_cast<uint32_t>(z) * 0x27D4EB2Fu;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    return h;
}

// Keeps 24 bits, which a float holds exactly, and maps them to 0 to 1 with both ends included.
float Lattice(int32_t x, int32_t y, int32_t z, uint32_t seed)
{
    return static_cast<float>(Hash(x, y, z, seed) & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

// Has zero slope at 0 and 1, so neighbouring cells join without a crease; 0.25 gives 0.15625.
float Fade(float t)
{
    return t * t * (3.0f - 2.0f * t);
}

float Mix(float a, float b, float t)
{
    return a + (b - a) * t;
}

float Smooth(float edge0, float edge1, float value)
{
    return Fade(std::clamp((value - edge0) / (edge1 - edge0), 0.0f, 1.0f));
}

float CoastRadius(float x, float z)
{
    // The angle jumps from pi to -pi along the negative x axis. Whole multiples of it (3 and 5)
    // keep the sines continuous there; a fractional one would cut a step into the coast.
    const float angle = std::atan2(z, x);
    return COAST_RADIUS + COAST_WAVER * (0.6f * std::sin(3.0f * angle + 0.7f) +
                                         0.4f * std::sin(5.0f * angle + 2.1f));
}
} // namespace

float ValueNoise(float x, float y, float z, uint32_t seed)
{
    // floor, not a plain cast, which rounds towards zero: -0.25 belongs to cell -1 at fraction
    // 0.75.
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const float fz = std::floor(z);
    const auto ix = static_cast<int32_t>(fx);
    const auto iy = static_cast<int32_t>(fy);
    const auto iz = static_cast<int32_t>(fz);
    const float tx = Fade(x - fx);
    const float ty = Fade(y - fy);
    const float tz = Fade(z - fz);
    float plane[2];
    for (int dz = 0; dz < 2; ++dz)
    {
        const float low =
            Mix(Lattice(ix, iy, iz + dz, seed), Lattice(ix + 1, iy, iz + dz, seed), tx);
        const float high =
            Mix(Lattice(ix, iy + 1, iz + dz, seed), Lattice(ix + 1, iy + 1, iz + dz, seed), tx);
        plane[dz] = Mix(low, high, ty);
    }
    return Mix(plane[0], plane[1], tz);
}

// Dividing by the summed weights (0.875 for three octaves) keeps the result within 0 to 1. octaves
// must be at least 1, or this divides 0 by 0.
float FractalNoise(float x, float y, float z, uint32_t seed, int octaves)
{
    float sum = 0.0f;
    float weight = 0.5f;
    float total = 0.0f;
    for (int octave = 0; octave < octaves; ++octave)
    {
        sum += weight * ValueNoise(x, y, z, seed + static_cast<uint32_t>(octave));
        total += weight;
        weight *= 0.5f;
        x *= 2.0f;
        y *= 2.0f;
        z *= 2.0f;
    }
    return sum / total;
}

// 0 inland, rising to 1 over the last 10 units before the coast, and 1 everywhere beyond it.
float Shore(float x, float z)
{
    const float distance = std::sqrt(x * x + z * z);
    const float coast = CoastRadius(x, z);
    return Smooth(coast - BEACH_WIDTH, coast, distance);
}

float GroundHeight(float x, float z)
{
    const float shore = Shore(x, z);
    const float hillDistance = std::hypot(x - HILL_X, z - HILL_Z);
    const float hill = HILL_HEIGHT * (1.0f - Smooth(0.0f, HILL_RADIUS, hillDistance));
    const float distance = std::sqrt(x * x + z * z);
    const float beyond = Smooth(CoastRadius(x, z), CoastRadius(x, z) + 12.0f, distance);
    // At the coast shore is 1, which leaves 0.2 whatever the hill adds. Over the next 12 units
    // beyond goes to 1 and the ground sinks to 0.2 - 3.2 = -3, the sea floor.
    return Mix(PLATEAU_HEIGHT + hill, 0.2f, shore) + (SEA_FLOOR - 0.2f) * beyond;
}
} // namespace texgen
