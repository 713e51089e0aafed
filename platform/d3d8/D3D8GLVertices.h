// The vertex stage of the OpenGL device, done on the processor so that it behaves as the device
// promises whatever the driver does: reading the flexible vertex layouts, lighting in world space
// (lights beyond their range give nothing) and per-vertex fog. What comes out are plain arrays for
// OpenGL's client-side vertex arrays.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "d3d8/D3D8Backend.h"

namespace d3d8gl
{
constexpr UINT kAbsent = 0xFFFFFFFF;

// Where the fields of one vertex lie; kAbsent for a field the format lacks.
struct VertexLayout
{
    bool screenSpace = false; // x, y, z, rhw in pixels: no transform, no lighting, no fog
    UINT position = kAbsent;
    UINT normal = kAbsent;
    UINT diffuse = kAbsent;
    UINT specular = kAbsent;
    UINT texture = kAbsent; // the first texture pair
    UINT stride = 0;
};

// The layout of an FVF code; a code without a position gives a layout without one.
VertexLayout LayoutOf(DWORD fvf);

// One draw's vertices as OpenGL takes them.
struct VertexArrays
{
    std::vector<float> positions;  // x, y, z, w per vertex
    std::vector<uint8_t> colours;  // red, green, blue, alpha per vertex
    std::vector<uint8_t> specular; // red, green, blue per vertex; empty without specular
    std::vector<float> texCoords;  // u, v per vertex; empty without texture pair
    std::vector<float> fog;        // 1 - fog factor per vertex (0 unfogged); empty without fog
};

// Fills the arrays from count vertices of the given layout. Screen-space positions become
// (x / rhw, y / rhw, z / rhw, 1 / rhw) so that OpenGL interpolates as Direct3D does.
void PrepareVertices(std::span<const BYTE> vertices, UINT count, const VertexLayout& layout,
                     const d3d8::DeviceState& state, VertexArrays& out);

// Turns screen-space lines (a line list or strip of count vertices) into a line list that OpenGL
// draws with the device's pixels. Each line keeps its first pixel and, when lastPixel is set (the
// device's D3DRS_LASTPIXEL), its last one; a strip's joints are drawn once, its last pixel when
// lastPixel is set. Answers the number of vertices now in the arrays.
UINT SeparateScreenLines(D3DPRIMITIVETYPE type, UINT count, bool lastPixel, VertexArrays& arrays);

// The fog factor (1 unfogged, 0 all fog colour) at eye distance depth for the device's fog
// states; 1 when the states select no fog formula.
float FogFactor(const d3d8::DeviceState& state, float depth);

// A render state that holds a float's bits.
float StateFloat(const d3d8::DeviceState& state, D3DRENDERSTATETYPE type);
} // namespace d3d8gl
