/*
 * Checks how an animated triangle mesh is read from text, how two of its frames are picked and
 * blended, and what reaches the render system when it is drawn. The drawing tests load a small
 * mesh in SetUp, draw it against a recording render system, and compare the logged calls and
 * recorded vertices with values worked out by hand. Log and vertex batches keep growing during a
 * test, so a test that draws more than once clears the one it reads next. Blend weights and frame
 * boxes are checked on their own, without the fixture.
 */
#include "Core/PMeshObj.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Core/PMaterial.h"
#include "Core/PPane.h"
#include "Core/PVFS.h"
#include "PMathExpect.h"
#include "support/MemoryArchive.h"
#include "support/RecordingFixture.h"
#include "support/TestImages.h"

namespace
{
// One triangle with texture pairs and the edges 0-1 and 2-0 visible, in two frames: flat at
// height 0, then at height 2.
const std::string TWO_FRAMES = "object flag\n"
                               "vector 0 0 0\n"
                               "vertices 3 frames 2 faces 1 uvs 3\n"
                               "uv 0 0 0 0  uv 1 1 0 0  uv 2 0 1 0\n"
                               "face 0 v 0 1 2 t 2 1 0 e 1 0 1 x 0\n"
                               "frame 0 x 0 y 0 z 0  1 x 1 y 0 z 0  2 x 0 y 1 z 0\n"
                               "frame 1 x 0 y 0 z 2  1 x 1 y 0 z 2  2 x 0 y 1 z 2\n";

class PMeshObjDrawTest : public RecordingFixture
{
protected:
    // The base fixture goes first because rs and the file system manager are used below. The log
    // is cleared last, so a test that compares the whole log sees only the calls it caused itself.
    void SetUp() override
    {
        RecordingFixture::SetUp();
        mesh.LoadT3DFromBuffer(TWO_FRAMES.data(), static_cast<uint32_t>(TWO_FRAMES.size()),
                               "flag.t3d");
        auto* const archive = new MemoryArchive;
        PCore::GetInstance().GetVFSMgr()->AddArchive(archive);
        archive->Put("cloth.png", testimages::Png(8, 8));
        rs->log.Clear();
    }

    // Joins the vertices of all batches in the order they were drawn, so that a test can index
    // corners without knowing how the mesh split them into batches.
    std::vector<RecordedVertex> Drawn() const
    {
        std::vector<RecordedVertex> vertices;
        for (const RecordedBatch& batch : rs->imDraws)
        {
            vertices.insert(vertices.end(), batch.vertices.begin(), batch.vertices.end());
        }
        return vertices;
    }

    PMeshObj mesh{"flag"};
};
} // namespace

TEST(PMeshObj, StartsEmpty)
{
    // A null name is stored as an empty string, and a null material further down likewise.
    PMeshObj mesh(nullptr);
    EXPECT_STREQ("", mesh.GetName());
    EXPECT_EQ(0u, mesh.GetNumFrames());
    EXPECT_EQ(0u, mesh.GetNumFaces());
    EXPECT_EQ(0u, mesh.GetNumVertices());
    EXPECT_EQ(0, mesh.IsMapped());
    EXPECT_EQ(PRGBA::BLACK, mesh.GetWireColor());
    mesh.SetMaterial("cloth.png");
    EXPECT_STREQ("cloth.png", mesh.GetMaterial());
    mesh.SetMaterial(nullptr);
    EXPECT_STREQ("", mesh.GetMaterial());
}

// A frame's box is that of the positions it holds now: computed again after they moved, it
// keeps nothing of where they were.
TEST(PMeshObjFrame, TheBoxFollowsThePositionsEachTimeItIsComputed)
{
    PMeshObjFrame frame;
    frame.CalcBoundingBox();
    // With no positions the box is null, not a point at the origin.
    EXPECT_NE(0u, frame.box.IsNull()) << "no positions";
    frame.positions.Add(new PVector3(-4, 0, 0));
    frame.positions.Add(new PVector3(0, 5, 6));
    frame.CalcBoundingBox();
    ExpectNear(PVector3(-4, 0, 0), frame.box.GetMin());
    ExpectNear(PVector3(0, 5, 6), frame.box.GetMax());
    *frame.positions[0] = PVector3(1, 1, 1);
    *frame.positions[1] = PVector3(2, 3, 2);
    // The old points reached down to x = -4 and up to z = 6. A box that was only extended would
    // still span those values; starting afresh gives exactly (1, 1, 1) to (2, 3, 2).
    frame.CalcBoundingBox();
    ExpectNear(PVector3(1, 1, 1), frame.box.GetMin());
    ExpectNear(PVector3(2, 3, 2), frame.box.GetMax());
}

// Without looping the phase covers last - first steps: 0.5 over frames 0..3 gives 1.5, so frame 1,
// next 2, weight 0.5. With PMESHOBJ_LOOP the step from last back to first counts too: 0.9 * 4 =
// 3.6, so frame 3, next 0, weight 0.6. At the end of a plain run next still wraps to first, but
// with weight 0.
TEST(PMeshObj, BlendPicksTwoFramesAndTheWeight)
{
    const float notANumber = std::nanf("");
    const struct
    {
        // Frame numbers past the end are held to the last frame (7..9 of 4 gives 3 and 3), and a
        // last below first leaves only first (2..1 gives 2 and 2).
        uint32_t first;
        uint32_t last;
        // Out of range without looping, the phase rests at the nearer end: 2.0 acts as 1.0 and
        // -1.0 as 0.0. Not-a-number acts as 0.0, so it can't turn into a wild frame index.
        float phase;
        uint32_t flags;
        uint32_t frames;
        uint32_t current;
        uint32_t next;
        // Share of the next frame in the mix; 0 shows current alone.
        float t;
    } cases[] = {
        {0, 3, 0.5f, 0, 4, 1, 2, 0.5f},
        {0, 3, 0.0f, 0, 4, 0, 1, 0.0f},
        {0, 3, 1.0f, 0, 4, 3, 0, 0.0f},
        {0, 3, 2.0f, 0, 4, 3, 0, 0.0f},
        {0, 3, 0.9f, PMESHOBJ_LOOP, 4, 3, 0, 0.6f},
        {0, 3, 1.0f, PMESHOBJ_LOOP, 4, 0, 1, 0.0f},
        {1, 2, 0.25f, PMESHOBJ_LOOP, 4, 1, 2, 0.5f},
        {7, 9, 0.5f, 0, 4, 3, 3, 0.0f},
        {2, 1, 0.5f, 0, 4, 2, 2, 0.0f},
        {0, 3, -1.0f, 0, 4, 0, 1, 0.0f},
        {0, 3, notANumber, 0, 4, 0, 1, 0.0f},
        {0, 0, 0.7f, PMESHOBJ_LOOP, 1, 0, 0, 0.7f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.first << ".." << c.last << " at " << c.phase << " flags " << c.flags);
        const PMeshObjBlend blend = PMeshObj::Blend(c.first, c.last, c.phase, c.flags, c.frames);
        EXPECT_EQ(c.current, blend.current);
        EXPECT_EQ(c.next, blend.next);
        // Compared with a tolerance because 0.9f * 4 - 3 is not exactly 0.6f in float arithmetic.
        EXPECT_NEAR(c.t, blend.t, 1e-5f);
    }
}

TEST_F(PMeshObjDrawTest, RenderFrameDrawsTrianglesWithTheirTextureAndSetsUp)
{
    mesh.SetMaterial("cloth.png");
    // The scale applies before the translation: vertex 1 of frame 1 goes from (1, 0, 2) to (2, 0,
    // 4) and then to (2, 0, 5). In the other order it would end at z = 6.
    mesh.RenderFrame(1, PRM_TEXTURED, PMatrix4Scale(2.0f) * PMatrix4Translate(PVector3(0, 0, 1)));
    // The whole log is compared, so order counts: the texture is loaded and set, then material and
    // states, then one batch, and at the end the texture is taken off again so that it doesn't
    // stay set for whatever is drawn next.
    EXPECT_EQ(
        (std::vector<std::string>{
            "LoadFromMemory(\"cloth.png\", 29, 0)", "SetTexture(\"cloth.png\")",
            "SetMaterial(\"\")", "SetRenderFlag(16, 1)", "SetRenderFlag(32, 1)",
            "SetTextureStageState(13, 1)", "SetTextureStageState(14, 1)", "IM.SetVertexFormat(11)",
            "IM.Begin(3)", "IM.End()", "IM.Draw(3, 3)", "SetTexture(0)"}),
        rs->log.calls);
    // Stops here on null, since the next lines dereference the material.
    ASSERT_NE(nullptr, rs->material);
    EXPECT_EQ(PRGBA::WHITE, rs->material->GetDiffuse());
    EXPECT_EQ(PRGBA::BLACK, rs->material->GetAmbient());

    // Positions scaled, then moved; normals scaled only, not normalized again.
    const std::vector<RecordedVertex> drawn = Drawn();
    ASSERT_EQ(3u, drawn.size());
    ExpectNear(PVector3(0, 0, 5), drawn[0].position);
    ExpectNear(PVector3(2, 0, 5), drawn[1].position);
    ExpectNear(PVector3(0, 2, 5), drawn[2].position);
    ExpectNear(PVector3(0, 0, 2), drawn[1].normal);
    // The face lists its texture pairs as 2 1 0, so corner 0 takes pair 2, which is (0, 1), and
    // not pair 0. Mixing up vertex and texture indices would show here.
    EXPECT_FLOAT_EQ(0.0f, drawn[0].u);
    EXPECT_FLOAT_EQ(1.0f, drawn[0].v);
    EXPECT_FLOAT_EQ(1.0f, drawn[1].u);
}

TEST_F(PMeshObjDrawTest, RenderFramePastTheLastFrameDrawsTheLastAndNothingInWireframe)
{
    // Frame 9 of a two-frame mesh is held to frame 1, hence height 2 below. No material has been
    // set, so the only texture call is the one that clears it.
    mesh.RenderFrame(9, PRM_SOLID, PMatrix4::IDENTITY);
    const std::vector<RecordedVertex> drawn = Drawn();
    ASSERT_EQ(3u, drawn.size());
    ExpectNear(PVector3(1, 0, 2), drawn[1].position);
    EXPECT_EQ(std::vector<std::string>{"SetTexture(0)"}, rs->log.Named("SetTexture"));

    rs->log.Clear();
    mesh.SetMaterial("cloth.png");
    // In this style RenderFrame still loads, sets and clears the texture but sends no vertices;
    // the visible edges are drawn by RenderAnim.
    mesh.RenderFrame(0, PRM_WIREFRAME, PMatrix4::IDENTITY);
    EXPECT_EQ((std::vector<std::string>{"LoadFromMemory(\"cloth.png\", 29, 0)",
                                        "SetTexture(\"cloth.png\")", "SetTexture(0)"}),
              rs->log.calls);

    PMeshObj empty("empty");
    rs->log.Clear();
    // A mesh without frames returns before touching the render system: not even the closing
    // SetTexture(0) is logged, in either style.
    empty.RenderFrame(0, PRM_SOLID, PMatrix4::IDENTITY);
    empty.RenderAnim(0, 3, 0.5f, 0, PRM_WIREFRAME, PMatrix4::IDENTITY);
    EXPECT_TRUE(rs->log.calls.empty());
}

TEST_F(PMeshObjDrawTest, RenderAnimBlendsTheTwoFrames)
{
    // One step from frame 0 to frame 1 at phase 0.25 gives weight 0.25, so the height is 0.25 * 2
    // = 0.5. With no material set, nothing is loaded.
    mesh.RenderAnim(0, 1, 0.25f, 0, PRM_SOLID, PMatrix4::IDENTITY);
    EXPECT_EQ(0u, rs->log.Count("LoadFromMemory"));
    const std::vector<RecordedVertex> drawn = Drawn();
    ASSERT_EQ(3u, drawn.size());
    ExpectNear(PVector3(1, 0, 0.5f), drawn[1].position);
    ExpectNear(PVector3(0, 0, 1), drawn[1].normal);
}

TEST_F(PMeshObjDrawTest, RenderAnimDrawsTheVisibleEdgesInOtherStyles)
{
    mesh.SetMaterial("cloth.png");
    // A material is set, yet the log shows no load: the edges are drawn untextured. Two visible
    // edges make four line vertices; edge 1-2 has flag 0 and is left out.
    mesh.RenderAnim(0, 1, 0.5f, 0, PRM_WIREFRAME, PMatrix4Translate(PVector3(0, 5, 0)));
    EXPECT_EQ((std::vector<std::string>{"SetMaterial(\"\")", "IM.SetVertexFormat(3)", "IM.Begin(1)",
                                        "IM.End()", "IM.Draw(1, 4)", "SetTexture(0)"}),
              rs->log.calls);
    // Edge 0-1, then edge 2-0, at the middle height, normals untranslated.
    const std::vector<RecordedVertex> drawn = Drawn();
    ASSERT_EQ(4u, drawn.size());
    ExpectNear(PVector3(0, 5, 1), drawn[0].position);
    ExpectNear(PVector3(1, 5, 1), drawn[1].position);
    ExpectNear(PVector3(0, 6, 1), drawn[2].position);
    ExpectNear(PVector3(0, 5, 1), drawn[3].position);
    ExpectNear(PVector3(0, 0, 1), drawn[3].normal);
}

namespace
{
// Two faces that share the edge v0-v1, in two frames: the second is the first turned a quarter
// about the x axis, (x, y, z) to (x, -z, y). Face 0 (v0 v1 v2) faces +z in frame 0 and -y in
// frame 1; face 1 (v0 v3 v1) faces +y, then +z. Its visible edges: 0-1 and 1-2 of face 0, 2-0 of
// face 1.
const std::string TWO_FACES = "object fold\n"
                              "vector 1 2 3\n"
                              "vertices 4 frames 2 faces 2 uvs 4\n"
                              "uv 0 0 0 0  uv 1 1 0 0  uv 2 0 1 0  uv 3 1 1 0\n"
                              "face 0 v 0 1 2 t 3 1 0 e 1 1 0 x 0\n"
                              "face 1 v 0 3 1 t 2 0 3 e 0 0 1 x 0\n"
                              "frame 0 x 0 y 0 z 0  1 x 1 y 0 z 0  2 x 0 y 1 z 0  3 x 0 y 0 z 1\n"
                              "frame 1 x 0 y 0 z 0  1 x 1 y 0 z 0  2 x 0 y 0 z 1  3 x 0 y -1 z 0\n";

// What one drawn corner should hold. The wireframe check at the end compares only position and
// normal, so the u and v given there are fillers.
struct ExpectedVertex
{
    PVector3 position;
    PVector3 normal;
    float u;
    float v;
};

constexpr float R = 0.70710678f; // the half diagonal of the unit square
} // namespace

// Every corner of every face in both frames and half-way between them: positions, the corner
// normals (each vertex's faces' normals summed, then made unit) and the texture pairs.
TEST_F(PMeshObjDrawTest, EveryCornerOfAFoldedMeshInEachFrameAndBlended)
{
    // Loads over the mesh from SetUp. The counts and the name below are those of the second text
    // alone, so loading replaces the former content and doesn't add to it.
    mesh.LoadT3DFromBuffer(TWO_FACES.data(), static_cast<uint32_t>(TWO_FACES.size()), "fold.t3d");
    ASSERT_EQ(2u, mesh.GetNumFrames());
    ASSERT_EQ(2u, mesh.GetNumFaces());
    EXPECT_EQ(4u, mesh.GetNumVertices());
    EXPECT_STREQ("fold", mesh.GetName());

    const struct
    {
        const char* name;
        float phase;
        // Six corners in face order: v0 v1 v2, then v0 v3 v1. Blending mixes the finished corner
        // normals and doesn't make them unit again: half of (0, R, R) plus half of (0, -R, R) is
        // (0, 0, R), shorter than 1.
        std::vector<ExpectedVertex> corners;
    } cases[] = {
        {"frame 0",
         0.0f,
         {{{0, 0, 0}, {0, R, R}, 1, 1},
          {{1, 0, 0}, {0, R, R}, 1, 0},
          {{0, 1, 0}, {0, 0, 1}, 0, 0},
          {{0, 0, 0}, {0, R, R}, 0, 1},
          {{0, 0, 1}, {0, 1, 0}, 0, 0},
          {{1, 0, 0}, {0, R, R}, 1, 1}}},
        {"half-way",
         0.5f,
         {{{0, 0, 0}, {0, 0, R}, 1, 1},
          {{1, 0, 0}, {0, 0, R}, 1, 0},
          {{0, 0.5f, 0.5f}, {0, -0.5f, 0.5f}, 0, 0},
          {{0, 0, 0}, {0, 0, R}, 0, 1},
          {{0, -0.5f, 0.5f}, {0, 0.5f, 0.5f}, 0, 0},
          {{1, 0, 0}, {0, 0, R}, 1, 1}}},
        {"frame 1",
         1.0f,
         {{{0, 0, 0}, {0, -R, R}, 1, 1},
          {{1, 0, 0}, {0, -R, R}, 1, 0},
          {{0, 0, 1}, {0, -1, 0}, 0, 0},
          {{0, 0, 0}, {0, -R, R}, 0, 1},
          {{0, -1, 0}, {0, 0, 1}, 0, 0},
          {{1, 0, 0}, {0, -R, R}, 1, 1}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without this, Drawn would return the corners of the earlier cases as well.
        rs->imDraws.clear();
        // Frames 0..1 without looping: phase 1 rests on the last frame.
        mesh.RenderAnim(0, 1, c.phase, 0, PRM_SOLID, PMatrix4::IDENTITY);
        const std::vector<RecordedVertex> drawn = Drawn();
        // The loop indexes both lists by the same i, so a wrong count has to end the test first.
        ASSERT_EQ(c.corners.size(), drawn.size());
        for (size_t i = 0; i < drawn.size(); ++i)
        {
            SCOPED_TRACE(i);
            ExpectNear(c.corners[i].position, drawn[i].position);
            ExpectNear(c.corners[i].normal, drawn[i].normal);
            // Exact comparison: texture pairs are the same for both frames and are not blended.
            EXPECT_EQ(c.corners[i].u, drawn[i].u);
            EXPECT_EQ(c.corners[i].v, drawn[i].v);
        }
    }

    // The same frames through RenderFrame, which never blends.
    rs->imDraws.clear();
    mesh.RenderFrame(1, PRM_SOLID, PMatrix4::IDENTITY);
    const std::vector<RecordedVertex> last = Drawn();
    ASSERT_EQ(6u, last.size());
    // Corner 4 is the second corner of face 1, which is v3: at (0, -1, 0) in frame 1, where that
    // face looks along +z.
    ExpectNear(PVector3(0, -1, 0), last[4].position);
    ExpectNear(PVector3(0, 0, 1), last[4].normal);

    // The wireframe half-way: edges 0-1 and 1-2 of face 0, then 2-0 of face 1 (v1 to v0).
    rs->imDraws.clear();
    mesh.RenderAnim(0, 1, 0.5f, 0, PRM_WIREFRAME, PMatrix4::IDENTITY);
    const std::vector<RecordedVertex> edges = Drawn();
    // Each pair of entries is one line. Only three of the six face edges are flagged, so the
    // shared edge v0-v1 comes from both faces, once in each direction.
    const ExpectedVertex expectedEdges[] = {
        {{0, 0, 0}, {0, 0, R}, 0, 0}, {{1, 0, 0}, {0, 0, R}, 0, 0},
        {{1, 0, 0}, {0, 0, R}, 0, 0}, {{0, 0.5f, 0.5f}, {0, -0.5f, 0.5f}, 0, 0},
        {{1, 0, 0}, {0, 0, R}, 0, 0}, {{0, 0, 0}, {0, 0, R}, 0, 0},
    };
    ASSERT_EQ(6u, edges.size());
    for (size_t i = 0; i < edges.size(); ++i)
    {
        SCOPED_TRACE(i);
        ExpectNear(expectedEdges[i].position, edges[i].position);
        ExpectNear(expectedEdges[i].normal, edges[i].normal);
    }
}
