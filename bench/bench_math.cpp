// The engine's math against the same operations written with GLM, in one run: 4x4 matrix
// products, point and direction transforms, quaternion products, and the ray-box and
// frustum-box collision tests. GLM has no such collision tests, so its side runs the engine's
// own algorithm (box faces as polygons, planes from three corners, edge planes, clipping) on GLM
// types; the comparison is of the math underneath, not of two different algorithms.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Core/PAABox.h"
#include "Core/PMatrix.h"
#include "Core/PPlane.h"
#include "Core/PQuaternion.h"
#include "Core/PTools.h"

namespace
{
// Length of every input array. The benchmark loops step through them with (i + 1) % COUNT, and a
// power of two lets that remainder become a simple bit mask, so the index adds little to the times
// measured.
constexpr size_t COUNT = 1024;

// A small deterministic generator so both sides see the same numbers on every run.
class Numbers
{
public:
    // Steps a linear congruential generator whose unsigned state wraps modulo 2^32, then takes its
    // upper 24 bits, which a float holds exactly, as a fraction from 0 to just under 1. For
    // Next(-3, 3), a shifted value of 8388608 gives 0.5 and so 0.
    float Next(float lo, float hi)
    {
        m_state = m_state * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(m_state >> 8) / 16777216.0f;
    }

private:
    // The fixed seed makes each new Numbers repeat the same sequence. Inputs that must differ,
    // such as the two matrix sets, therefore have to be drawn from one shared object.
    uint32_t m_state = 12345u;
};

// Each matrix turns about X, then Y, then moves by up to 5 along each axis, since row vectors meet
// the leftmost factor first.
std::vector<PMatrix4> MakeMatrices(Numbers& n)
{
    std::vector<PMatrix4> out;
    for (size_t i = 0; i < COUNT; ++i)
    {
        out.push_back(PMatrix4RotX(n.Next(-3, 3)) * PMatrix4RotY(n.Next(-3, 3)) *
                      PMatrix4Translate(PVector3(n.Next(-5, 5), n.Next(-5, 5), n.Next(-5, 5))));
    }
    return out;
}

// The same transformation for column vectors.
glm::mat4 ToGlm(const PMatrix4& m)
{
    glm::mat4 g;
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            // GLM's first index selects a column, so the engine's row r becomes GLM's column r.
            // That is the transpose which column vectors need: the translation in elements 12 to
            // 14 lands in g[3].
            g[r][c] = m.m[r * 4 + c];
        }
    }
    return g;
}

std::vector<PVector3> MakePoints(Numbers& n)
{
    std::vector<PVector3> out;
    for (size_t i = 0; i < COUNT; ++i)
    {
        out.emplace_back(n.Next(-10, 10), n.Next(-10, 10), n.Next(-10, 10));
    }
    return out;
}

// Parallel arrays: index i holds the same value in an engine array and in its GLM partner. The GLM
// values are converted from the engine's and not drawn again, so they match whatever order the
// compiler evaluates the arguments of a draw in.
struct Data
{
    std::vector<PMatrix4> a, b;
    std::vector<glm::mat4> ga, gb;
    // The upper left 3x3 part of the matrices in a, which is the rotation without the translation.
    std::vector<PMatrix3> r3;
    std::vector<glm::mat3> gr3;
    // Used both as positions for the 4x4 transforms and as directions for the 3x3 ones.
    std::vector<PVector3> points;
    std::vector<glm::vec3> gpoints;
    std::vector<PQuaternion> qa, qb;
    std::vector<glm::quat> gqa, gqb;
    std::vector<PRay> rays;

    // The matrices and points have to be complete before the loop, which reads them by index to
    // derive the other arrays. A new draw placed between the existing ones shifts every number
    // after it and so changes the later inputs.
    Data()
    {
        Numbers n;
        a = MakeMatrices(n);
        b = MakeMatrices(n);
        points = MakePoints(n);
        for (size_t i = 0; i < COUNT; ++i)
        {
            ga.push_back(ToGlm(a[i]));
            gb.push_back(ToGlm(b[i]));
            const PMatrix4& m = a[i];
            r3.emplace_back(m.m00, m.m01, m.m02, m.m10, m.m11, m.m12, m.m20, m.m21, m.m22);
            gr3.emplace_back(glm::mat3(ga[i]));
            gpoints.emplace_back(points[i].x, points[i].y, points[i].z);
            PQuaternion q;
            q.SetRotate(n.Next(-3, 3), n.Next(-3, 3), n.Next(-3, 3));
            qa.push_back(q);
            // GLM's quaternion constructor takes w first, ahead of x, y and z.
            gqa.emplace_back(q.w, q.x, q.y, q.z);
            q.SetRotate(n.Next(-3, 3), n.Next(-3, 3), n.Next(-3, 3));
            qb.push_back(q);
            gqb.emplace_back(q.w, q.x, q.y, q.z);
            // Rays from a sphere of radius 20 towards points near the box: about half hit.
            const PVector3 from(n.Next(-20, 20), n.Next(-20, 20), n.Next(-20, 20));
            const PVector3 to(n.Next(-3, 3), n.Next(-3, 3), n.Next(-3, 3));
            // The direction keeps its full length. Normalising is not needed, because the
            // intersection divides by a dot product that scales with the same length.
            rays.emplace_back(from, to - from);
        }
    }
};

// The data is built on the first call and shared afterwards. Each benchmark calls this before its
// timed loop, so the construction stays out of the times.
const Data& Inputs()
{
    static const Data data;
    return data;
}

// The engine's collision algorithm on GLM types.
namespace glmtools
{
// The points v with dot(n, v) + d = 0.
struct Plane
{
    glm::vec3 n;
    float d;
};

// The cross product takes p3 before p2, which fixes the side the normal points to: (0,0,0),
// (1,0,0), (0,1,0) give (0,0,-1). Corners on one line leave a zero normal instead of dividing by
// zero, and CheckPoint looks for that.
Plane FromPoints(const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3)
{
    glm::vec3 n = glm::cross(p3 - p1, p2 - p1);
    const float len = glm::length(n);
    if (len != 0.0f)
    {
        n /= len;
    }
    return Plane{n, -glm::dot(n, p1)};
}

// The sign is turned round: the result is positive on the side the normal points away from, and
// that is the side Clip and CheckPoint keep. With a unit normal it is a distance.
float Classify(const Plane& p, const glm::vec3& v)
{
    return -(glm::dot(p.n, v) + p.d);
}

// Putting o + t * dir into the plane equation gives t = -(dot(n, o) + d) / dot(dir, n), which is
// Classify(p, o) / e.
glm::vec3 IntersectRay(const Plane& p, const glm::vec3& o, const glm::vec3& dir)
{
    const float e = glm::dot(dir, p.n);
    // A direction parallel to the plane would divide by zero. The far-off point returned instead
    // carries no flag, so CheckPoint judges it like any other point.
    if (e == 0.0f)
    {
        return glm::vec3(99999.0f);
    }
    return o + (Classify(p, o) / e) * dir;
}

// Only the first count entries hold corners. Cutting a convex polygon with a plane adds at most
// one corner, so a box face cut by the four frustum planes reaches at most 8 of the 16 places.
struct Poly
{
    std::array<glm::vec3, 16> v;
    int count = 0;
};

// Expects a convex polygon of at least three corners and a point on its plane. Each edge and the
// face normal span a plane standing upright on the face, and the point must lie on the inner side
// of them all. Reversing the corner order flips both the edges and the normal, so either winding
// works.
bool CheckPoint(const Poly& poly, const glm::vec3& p)
{
    const glm::vec3 normal = FromPoints(poly.v[0], poly.v[1], poly.v[2]).n;
    if (normal == glm::vec3(0.0f))
    {
        return false;
    }
    // Starting from the last corner makes the first pass test the edge that closes the polygon.
    glm::vec3 prev = poly.v[poly.count - 1];
    for (int i = 0; i < poly.count; ++i)
    {
        const glm::vec3 cur = poly.v[i];
        // The margin of 0.01 accepts points that rounding has put just outside an edge, so a hit
        // on the border between two faces is not lost to both.
        if (Classify(FromPoints(prev, cur, cur + normal), p) < -0.01f)
        {
            return false;
        }
        prev = cur;
    }
    return true;
}

// Sutherland-Hodgman clipping against one plane, which keeps the part where Classify is zero or
// more. Each corner is written when it is the previous one, followed by the crossing point if the
// edge changes sides.
void Clip(Poly& poly, const Plane& plane)
{
    // Nothing with an area is left to cut. The check also keeps a count of zero from indexing
    // v[-1] below.
    if (poly.count < 3)
    {
        return;
    }
    Poly out;
    glm::vec3 prev = poly.v[poly.count - 1];
    float dPrev = Classify(plane, prev);
    for (int i = 0; i < poly.count; ++i)
    {
        const glm::vec3 cur = poly.v[i];
        const float dCur = Classify(plane, cur);
        if (dPrev >= 0.0f)
        {
            out.v[out.count++] = prev;
        }
        if ((dPrev >= 0.0f) != (dCur >= 0.0f))
        {
            // The two distances lie on different sides, so the divisor cannot be zero. With dPrev
            // = 2 and dCur = -1 the factor is -2 / -3, two thirds of the way from prev to cur.
            out.v[out.count++] = glm::mix(prev, cur, -dPrev / (dCur - dPrev));
        }
        prev = cur;
        dPrev = dCur;
    }
    poly = out;
}

// The order of the corners is a contract with BoxFaceCorners, whose entries index this array in
// Face: the four at hi.y first, then the four at lo.y. The w of 1 lets the matrix's translation
// act.
std::array<glm::vec3, 8> Corners(const glm::vec3& lo, const glm::vec3& hi, const glm::mat4& m)
{
    const glm::vec3 local[8] = {{lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z},
                                {lo.x, hi.y, lo.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z},
                                {hi.x, lo.y, lo.z}, {lo.x, lo.y, lo.z}};
    std::array<glm::vec3, 8> out;
    for (int i = 0; i < 8; ++i)
    {
        out[i] = glm::vec3(m * glm::vec4(local[i], 1.0f));
    }
    return out;
}

Poly Face(const std::array<glm::vec3, 8>& c, int f)
{
    Poly poly;
    for (int k = 0; k < 4; ++k)
    {
        poly.v[k] = c[BoxFaceCorners[f][k]];
    }
    poly.count = 4;
    return poly;
}

// The box is moved into the ray's space, not the ray into the box's. The first face whose plane
// crossing lies within its edges ends the search, so a miss costs all six faces.
bool RayBox(const glm::vec3& o, const glm::vec3& dir, const glm::vec3& lo, const glm::vec3& hi,
            const glm::mat4& m)
{
    const auto c = Corners(lo, hi, m);
    for (int f = 0; f < 6; ++f)
    {
        const Poly poly = Face(c, f);
        const Plane plane = FromPoints(poly.v[0], poly.v[1], poly.v[2]);
        if (CheckPoint(poly, IntersectRay(plane, o, dir)))
        {
            return true;
        }
    }
    return false;
}

// Each face is cut by the four planes in turn. Three or more corners left over mean that part of
// the face reaches the frustum, and the remaining faces are then skipped.
bool FrustumBox(const std::array<Plane, 4>& frustum, const glm::vec3& lo, const glm::vec3& hi,
                const glm::mat4& m)
{
    const auto c = Corners(lo, hi, m);
    for (int f = 0; f < 6; ++f)
    {
        Poly poly = Face(c, f);
        for (const Plane& plane : frustum)
        {
            Clip(poly, plane);
        }
        if (poly.count > 2)
        {
            return true;
        }
    }
    return false;
}
} // namespace glmtools

void BM_MatrixProduct_Qel(benchmark::State& state)
{
    const Data& d = Inputs();
    size_t i = 0;
    for (auto _ : state)
    {
        PMatrix4 r = d.a[i] * d.b[i];
        // The result is used nowhere else, so without this call the compiler could drop the
        // product being measured.
        benchmark::DoNotOptimize(r);
        i = (i + 1) % COUNT;
    }
}
BENCHMARK(BM_MatrixProduct_Qel);

void BM_MatrixProduct_Glm(benchmark::State& state)
{
    const Data& d = Inputs();
    size_t i = 0;
    for (auto _ : state)
    {
        // Column vectors: b x a applies a first, as a x b does for row vectors.
        glm::mat4 r = d.gb[i] * d.ga[i];
        benchmark::DoNotOptimize(r);
        i = (i + 1) % COUNT;
    }
}
BENCHMARK(BM_MatrixProduct_Glm);

void BM_PointTransform_Qel(benchmark::State& state)
{
    const Data& d = Inputs();
    size_t i = 0;
    for (auto _ : state)
    {
        PVector3 p = d.points[i] * d.a[i];
        benchmark::DoNotOptimize(p);
        i = (i + 1) % COUNT;
    }
}
BENCHMARK(BM_PointTransform_Qel);

void BM_PointTransform_Glm(benchmark::State& state)
{
    const Data& d = Inputs();
    size_t i = 0;
    for (auto _ : state)
    {
        // The w of 1 brings in the translation, as the engine's point transform does. The
        // resulting w is dropped without a division, which suits these matrices of rotations and a
        // translation.
        glm::vec3 p = glm::vec3(d.ga[i] * glm::vec4(d.gpoints[i], 1.0f));
        benchmark::DoNotOptimize(p);
        i = (i + 1) % COUNT;
    }
}
BENCHMARK(BM_PointTransform_Glm);

void BM_VectorTransform_Qel(benchmark::State& state)
{
    const Data& d = Inputs();
    size_t i = 0;
    for (auto _ : state)
    {
        PVector3 v = d.points[i] * d.r3[i];
        benchmark::DoNotOptimize(v);
        i = (i + 1) % COUNT;
    }
}
BENCHMARK(BM_VectorTransform_Qel);

void BM_VectorTransform_Glm(benchmark::State& state)
{
    const Data& d = Inputs();
    size_t i = 0;
    for (auto _ : state)
    {
        glm::vec3 v = d.gr3[i] * d.gpoints[i];
        benchmark::DoNotOptimize(v);
        i = (i + 1) % COUNT;
    }
}
BENCHMARK(BM_VectorTransform_Glm);

void BM_QuaternionProduct_Qel(benchmark::State& state)
{
    const Data& d = Inputs();
    size_t i = 0;
    for (auto _ : state)
    {
        // Only the cost is compared here: no counter checks that both libraries give the same
        // product.
        PQuaternion q = d.qa[i] * d.qb[i];
        benchmark::DoNotOptimize(q);
        i = (i + 1) % COUNT;
    }
}
BENCHMARK(BM_QuaternionProduct_Qel);

void BM_QuaternionProduct_Glm(benchmark::State& state)
{
    const Data& d = Inputs();
    size_t i = 0;
    for (auto _ : state)
    {
        glm::quat q = d.gqa[i] * d.gqb[i];
        benchmark::DoNotOptimize(q);
        i = (i + 1) % COUNT;
    }
}
BENCHMARK(BM_QuaternionProduct_Glm);

const PAxisAlignedBox BOX(PVector3(-1, -2, -1), PVector3(1, 2, 1.5f));
// The same corners as BOX. A change to one must be made to the other, or the hit shares no longer
// compare the same test.
const glm::vec3 BOX_MIN(-1, -2, -1);
const glm::vec3 BOX_MAX(1, 2, 1.5f);

void BM_RayBox_Qel(benchmark::State& state)
{
    const Data& d = Inputs();
    size_t i = 0;
    int hits = 0;
    for (auto _ : state)
    {
        // Only the first 16 matrices take part. As 16 divides COUNT, ray i meets the same matrix
        // on every pass, and the GLM side uses the same pairs.
        hits += PTools::CheckCollision(d.rays[i], BOX, d.a[i % 16]);
        i = (i + 1) % COUNT;
    }
    benchmark::DoNotOptimize(hits);
    // The same share on both sides shows that both run the same test.
    state.counters["hit share"] =
        static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RayBox_Qel);

void BM_RayBox_Glm(benchmark::State& state)
{
    const Data& d = Inputs();
    size_t i = 0;
    int hits = 0;
    for (auto _ : state)
    {
        const PRay& r = d.rays[i];
        hits += glmtools::RayBox(glm::vec3(r.origin.x, r.origin.y, r.origin.z),
                                 glm::vec3(r.direction.x, r.direction.y, r.direction.z), BOX_MIN,
                                 BOX_MAX, d.ga[i % 16])
                    ? 1
                    : 0;
        i = (i + 1) % COUNT;
    }
    benchmark::DoNotOptimize(hits);
    // The same share on both sides shows that both run the same test.
    state.counters["hit share"] =
        static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RayBox_Glm);

// Boxes placed by the matrices, against the slab -2..2 in x and y: some inside, some across a
// side, some outside.
const PFrustum FRUSTUM(PPlane(-1, 0, 0, -2), PPlane(1, 0, 0, -2), PPlane(0, 1, 0, -2),
                       PPlane(0, -1, 0, -2));
// The planes of FRUSTUM again, normal first and then d. The normals point outwards: for {-1, 0, 0}
// and -2, x = 0 classifies as 2 and is kept, while x = -3 gives -1 and is cut off.
const std::array<glmtools::Plane, 4> GLM_FRUSTUM = {
    glmtools::Plane{{-1, 0, 0}, -2}, glmtools::Plane{{1, 0, 0}, -2}, glmtools::Plane{{0, 1, 0}, -2},
    glmtools::Plane{{0, -1, 0}, -2}};

void BM_FrustumBox_Qel(benchmark::State& state)
{
    const Data& d = Inputs();
    size_t i = 0;
    int hits = 0;
    for (auto _ : state)
    {
        // Here all the matrices are used, so the boxes take COUNT different places. The share
        // covers whole passes only when the iteration count is a multiple of COUNT, so the two
        // sides can differ slightly.
        hits += PTools::CheckCollision(FRUSTUM, BOX, d.a[i]);
        i = (i + 1) % COUNT;
    }
    benchmark::DoNotOptimize(hits);
    // The same share on both sides shows that both run the same test.
    state.counters["hit share"] =
        static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FrustumBox_Qel);

void BM_FrustumBox_Glm(benchmark::State& state)
{
    const Data& d = Inputs();
    size_t i = 0;
    int hits = 0;
    for (auto _ : state)
    {
        hits += glmtools::FrustumBox(GLM_FRUSTUM, BOX_MIN, BOX_MAX, d.ga[i]) ? 1 : 0;
        i = (i + 1) % COUNT;
    }
    benchmark::DoNotOptimize(hits);
    // The same share on both sides shows that both run the same test.
    state.counters["hit share"] =
        static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FrustumBox_Glm);
} // namespace
