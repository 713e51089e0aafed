// The engine's stand-alone geometric operations: snapping to a grid, the dominant axis of a
// direction, and the collision tests between rays, frusta, boxes and meshes that picking and
// frustum queries use.
#pragma once

#include <cstdint>

#include "Core/PAABox.h"
#include "Core/PMatrix.h"
#include "Core/PPlane.h"
#include "Core/PVector.h"

class PMesh;
class PString;
struct PFontDesc;
template <class T> class PArraySTL;

// The box and mesh forms transform every corner or vertex by the object's world matrix as a
// point, build each box face or mesh triangle as a polygon and test it with the plane
// operations. The ray forms test the ray's whole line: a face behind the origin is met as well,
// as the scene's picking has always counted it, and the distance forms then choose the nearest
// hit. A face without area (collinear corners, as the sides of a flat box) is never hit, and a
// mesh face whose corner index lies outside the vertex list is passed over.
class PTools
{
public:
    PTools() = delete;

    // value snapped to the nearest point of the grid of spacing step through offset; a value
    // exactly half way goes to the point farther from the offset. A step of 0 or below (or NaN)
    // has no grid and gives value unchanged.
    static float PSnap(float step, float value, float offset);
    static PVector3 PSnap(const PVector3& step, const PVector3& value, const PVector3& offset);
    // 3 when x dominates, 2 when y does, else 1 (z); ties go y over x and z over both, and the
    // zero vector gives 1.
    static uint32_t GetOrientation(const PVector3& direction);

    // 1 when the boxes overlap or touch, 0 when they do not or either is empty.
    static int CheckCollision(const PAxisAlignedBox& a, const PAxisAlignedBox& b);
    // 1 when the ray meets the box transformed by m; 0 for an empty box.
    static int CheckCollision(const PRay& ray, const PAxisAlignedBox& box, const PMatrix4& m);
    // The distance from reference to the nearest point where the ray meets the transformed box,
    // or -1.0 when it misses or the box is empty.
    static float CheckCollision(const PRay& ray, const PAxisAlignedBox& box,
                                const PVector3& reference, const PMatrix4& m);
    // 1 when some face of the transformed box reaches into the frustum; 0 for an empty box.
    static int CheckCollision(const PFrustum& frustum, const PAxisAlignedBox& box,
                              const PMatrix4& m);
    // The same three tests against the mesh's triangles, in face order; a mesh without faces
    // gives 0 (or -1.0).
    static int CheckCollision(const PRay& ray, const PMesh& mesh, const PMatrix4& m);
    static float CheckCollision(const PRay& ray, const PMesh& mesh, const PVector3& reference,
                                const PMatrix4& m);
    static int CheckCollision(const PFrustum& frustum, const PMesh& mesh, const PMatrix4& m);

    // Word wrap: appends to lines (new strings the caller deletes) the lines of text that fit
    // maxWidth in the font, measured with the font manager's bounding rectangle. Returns the
    // list's size times the font's line height; a null text appends nothing and gives 0.
    static uint32_t DivideString(const PFontDesc& font, const char* text, uint32_t maxWidth,
                                 PArraySTL<PString*>& lines);
};
