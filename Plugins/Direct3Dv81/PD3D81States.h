// How the engine's render flags, lights and materials become device state. The render system's
// state operations (PD3D81States.cpp) send the results at once and cache nothing.
#pragma once

#include <cstdint>

#include "d3d8/D3D8.h"

class PLight;
class PMaterial;

// The values of the device's switch states.
constexpr DWORD PD3D81_ON = 1;
constexpr DWORD PD3D81_OFF = 0;

// The device cull mode of the culling flag's value: 0 none, 1 clockwise, 2 counter-clockwise,
// anything else none.
D3DCULL PD3D81CullMode(uint32_t value);
// The device light of an engine light: colours times the intensity, held in 0..1; range from the
// light; falloff and constant attenuation 1, the others 0.
D3DLIGHT8 PD3D81MakeLight(PLight& light);
D3DMATERIAL8 PD3D81MakeMaterial(const PMaterial& material);
