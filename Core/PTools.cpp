/*
 * Snaps values to a grid, finds a direction's main axis and tests rays, frusta, boxes and meshes
 * against each other. The tests are built from two interchangeable halves: a walker that yields
 * the transformed faces of a box or mesh, and a test that is called with each face and returns
 * true to stop the walk. The public overloads just pair one walker with one test. Nothing is kept
 * between calls.
 */
#include "Core/PTools.h"

#include <cmath>

#include "Core/PMesh.h"
#include "Core/PPolygon.h"

namespace
{
// The result of the distance forms when nothing is hit.
constexpr float NO_HIT = -1.0f;

// Calls visit with every face of the box transformed by m, in the order of BoxFaceCorners, until
// visit returns true. An empty box has no faces.
template <class Visit>
void ForEachBoxFace(const PAxisAlignedBox& box, const PMatrix4& m, Visit visit)
{
    if (box.IsNull() != 0)
    {
        return;
    }
    PVector3 corners[8];
    for (uint32_t i = 0; i < 8; ++i)
    {
        // Transformed once here, because each corner is shared by several faces.
        corners[i] = box.GetCorner(i) * m;
    }
    for (const auto& face : BoxFaceCorners)
    {
        // A fresh polygon for each visit, so a visitor may change it, as the frustum clipping
        // does.
        PPoly3D poly(corners[face[0]], corners[face[1]], corners[face[2]], corners[face[3]]);
        if (visit(poly))
        {
            return;
        }
    }
}

// Calls visit with every triangle of the mesh transformed by m, in face order, until visit
// returns true. A face naming a vertex beyond the list is passed over.
template <class Visit> void ForEachMeshFace(const PMesh& mesh, const PMatrix4& m, Visit visit)
{
    const PArraySTL<PVector3*>& vertices = mesh.GetVertices();
    const PArraySTL<PMeshFace*>& faces = mesh.GetFaces();
    const uint32_t vertexCount = vertices.GetSize();
    const uint32_t faceCount = faces.GetSize();
    for (uint32_t f = 0; f < faceCount; ++f)
    {
        const uint32_t* index = faces[f]->vertexIndex;
        // Checked before the vertices are fetched, as the indices come from the mesh's data; the
        // remaining faces are still tested.
        if (index[0] >= vertexCount || index[1] >= vertexCount || index[2] >= vertexCount)
        {
            continue;
        }
        PPoly3D poly(*vertices[index[0]] * m, *vertices[index[1]] * m, *vertices[index[2]] * m);
        if (visit(poly))
        {
            return;
        }
    }
}

// Whether the ray's line meets the face's plane inside the face; hit receives the meeting point.
// The direction is used as given, not normalised.
bool RayMeetsFace(const PRay& ray, PPoly3D& face, PVector3& hit)
{
    PPlane plane;
    // Three corners fix the plane, also for the four-cornered faces of a box.
    plane.Construct(face[0], face[1], face[2]);
    hit = plane.IntersectRay(ray.origin, ray.direction);
    // CheckPoint gives 0 for a point inside the face.
    return face.CheckPoint(hit) == 0;
}

// Stops at the first face met, which need not be the nearest; that is enough for a yes or no.
template <class ForEachFace> int RayHits(const PRay& ray, ForEachFace forEachFace)
{
    int result = 0;
    forEachFace(
        [&](PPoly3D& face)
        {
            PVector3 hit;
            result = RayMeetsFace(ray, face, hit) ? 1 : 0;
            return result != 0;
        });
    return result;
}

// Distances run from reference, which may differ from the ray's origin. Faces hit at 7, 3 and 5
// leave nearest at 7, 3 and 3.
template <class ForEachFace>
float NearestHit(const PRay& ray, const PVector3& reference, ForEachFace forEachFace)
{
    float nearest = NO_HIT;
    forEachFace(
        [&](PPoly3D& face)
        {
            PVector3 hit;
            if (RayMeetsFace(ray, face, hit))
            {
                const float d = (reference - hit).length();
                // A length is never negative, so NO_HIT can double as the mark that no hit has
                // been found yet.
                if (nearest < 0.0f || d < nearest)
                {
                    nearest = d;
                }
            }
            // Returning false keeps the walk going, since a later face may be nearer.
            return false;
        });
    return nearest;
}

// Clips each face to the frustum and looks at what remains: fewer than three vertices enclose no
// area. Only the surface counts, not the volume behind it.
template <class ForEachFace> int ReachesInto(const PFrustum& frustum, ForEachFace forEachFace)
{
    int result = 0;
    forEachFace(
        [&](PPoly3D& face)
        {
            face.ClipToFrustum(frustum);
            result = face.NumVertices() > 2 ? 1 : 0;
            return result != 0;
        });
    return result;
}
} // namespace

float PTools::PSnap(float step, float value, float offset)
{
    // A value on the offset would make the sign below 0 / 0. Writing the test as !(step > 0) also
    // catches NaN, which step <= 0 would let through.
    if (value == offset || !(step > 0.0f))
    {
        return value;
    }
    const float d = value - offset;
    // The sign of d, 1 or -1, so that half a step is added away from the offset on both sides.
    const float s = std::fabs(d) / d;
    // Truncation drops the part beyond a whole step. With step 10 and offset 0, 25 gives trunc(30
    // / 10) = 3 and so 30, and -25 gives -30; 24 gives trunc(2.9) = 2 and so 20.
    const float n = std::trunc((d + s * step / 2.0f) / step);
    return n * step + offset;
}

PVector3 PTools::PSnap(const PVector3& step, const PVector3& value, const PVector3& offset)
{
    // Each axis has its own step, so a step of 0 on one leaves that coordinate free while the
    // others snap.
    return PVector3(PSnap(step.x, value.x, offset.x), PSnap(step.y, value.y, offset.y),
                    PSnap(step.z, value.z, offset.z));
}

// The sign plays no part: (3, -3, 1) is a tie of x and y and gives 2, while (2, 1, 2) ties x with
// z and gives 1.
uint32_t PTools::GetOrientation(const PVector3& direction)
{
    const float ax = std::fabs(direction.x);
    const float ay = std::fabs(direction.y);
    const float az = std::fabs(direction.z);
    if (ay >= ax)
    {
        return ay > az ? 2 : 1;
    }
    return ax > az ? 3 : 1;
}

int PTools::CheckCollision(const PAxisAlignedBox& a, const PAxisAlignedBox& b)
{
    // An empty box is ruled out first, so its corners never enter the comparison.
    if (a.IsNull() != 0 || b.IsNull() != 0)
    {
        return 0;
    }
    const PVector3 aMin = a.GetMin();
    const PVector3 aMax = a.GetMax();
    const PVector3 bMin = b.GetMin();
    const PVector3 bMax = b.GetMax();
    // The boxes meet only if their ranges meet on all three axes. The comparisons include
    // equality, so ranges 0 to 1 and 1 to 2 count as touching.
    const bool overlap = aMin.x <= bMax.x && aMax.x >= bMin.x && aMin.y <= bMax.y &&
                         aMax.y >= bMin.y && aMin.z <= bMax.z && aMax.z >= bMin.z;
    return overlap ? 1 : 0;
}

int PTools::CheckCollision(const PRay& ray, const PAxisAlignedBox& box, const PMatrix4& m)
{
    // The lambda binds box and matrix, leaving the test a walker that needs nothing but the
    // visitor.
    return RayHits(ray, [&](auto visit) { ForEachBoxFace(box, m, visit); });
}

float PTools::CheckCollision(const PRay& ray, const PAxisAlignedBox& box, const PVector3& reference,
                             const PMatrix4& m)
{
    // An empty box yields no faces, so the starting value NO_HIT comes back unchanged.
    return NearestHit(ray, reference, [&](auto visit) { ForEachBoxFace(box, m, visit); });
}

int PTools::CheckCollision(const PFrustum& frustum, const PAxisAlignedBox& box, const PMatrix4& m)
{
    return ReachesInto(frustum, [&](auto visit) { ForEachBoxFace(box, m, visit); });
}

int PTools::CheckCollision(const PRay& ray, const PMesh& mesh, const PMatrix4& m)
{
    return RayHits(ray, [&](auto visit) { ForEachMeshFace(mesh, m, visit); });
}

float PTools::CheckCollision(const PRay& ray, const PMesh& mesh, const PVector3& reference,
                             const PMatrix4& m)
{
    // Visits all usable triangles, so the cost grows with the mesh's face count even after a hit;
    // the yes-or-no form above can end early.
    return NearestHit(ray, reference, [&](auto visit) { ForEachMeshFace(mesh, m, visit); });
}

int PTools::CheckCollision(const PFrustum& frustum, const PMesh& mesh, const PMatrix4& m)
{
    return ReachesInto(frustum, [&](auto visit) { ForEachMeshFace(mesh, m, visit); });
}
