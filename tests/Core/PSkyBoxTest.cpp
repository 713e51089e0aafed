/*
 * Tests a sky box that draws six textured faces around the eye position. The fixture supplies
 * images for the faces, Render runs against a recording renderer, and the tests compare the
 * recorded vertices, state changes and texture binds. The triangle counter is static and shared,
 * so a test that reads it sets it to zero first.
 */
#include "Core/PSkyBox.h"

#include <gtest/gtest.h>

#include "Core/PVFS.h"
#include "PMathExpect.h"
#include "support/MemoryArchive.h"
#include "support/SceneFixture.h"
#include "support/TestImages.h"

namespace
{
class PSkyBoxTest : public SceneFixture
{
protected:
    // Face 0 gets sky01.jpg and face 5 gets sky06.jpg. The names are set before the archive is
    // added, so the files need to be reachable only by the time of drawing.
    void NameAllFaces(PSkyBox& box)
    {
        auto* const archive = new MemoryArchive;
        for (uint32_t face = 0; face < 6; ++face)
        {
            const std::string name = "sky0" + std::to_string(face + 1) + ".jpg";
            archive->Put(name, testimages::Jpeg(64, 64));
            box.SetTexture(face, name.c_str());
        }
        PCore::GetInstance().GetVFSMgr()->AddArchive(archive);
    }
};
} // namespace

// Runs without a fixture, so names can be stored and replaced with no image behind them. Null
// clears a name. Faces run from 0 to 5, and an index of 6 is ignored when setting and gives null
// when reading.
TEST(PSkyBox, NewBoxIsVisibleWithSixUnnamedFaces)
{
    PSkyBox box;
    EXPECT_EQ(500.0f, box.GetSize());
    EXPECT_EQ(1, box.IsVisible());
    for (uint32_t face = 0; face < 6; ++face)
    {
        EXPECT_EQ(nullptr, box.GetTexture(face));
    }
    box.SetTexture(2, "a.jpg");
    box.SetTexture(2, "b.jpg");
    EXPECT_STREQ("b.jpg", *box.GetTexture(2));
    box.SetTexture(2, nullptr);
    EXPECT_EQ(nullptr, box.GetTexture(2));
    box.SetTexture(6, "outside.jpg");
    EXPECT_EQ(nullptr, box.GetTexture(6));
}

TEST_F(PSkyBoxTest, FacesAreTwoTrianglesAroundTheEye)
{
    PSkyBox box(10.0f);
    NameAllFaces(box);
    PSceneMgr::mFaceCounter = 0;
    const PVector3 eye(100, 200, 300);
    box.Render(eye);
    ASSERT_EQ(6u, rs->imDraws.size());
    // Six faces of two triangles each.
    EXPECT_EQ(12u, PSceneMgr::mFaceCounter);
    // Each face's corners a, b, c, d from the eye, seen from inside the box, with the texture's
    // (0, 0), (1, 0), (1, 1), (0, 1) on them; drawn as the triangles a, b, c and a, c, d.
    const PVector3 faces[6][4] = {
        {{-5, 5, 5}, {5, 5, 5}, {5, -5, 5}, {-5, -5, 5}},     // front
        {{5, 5, 5}, {5, 5, -5}, {5, -5, -5}, {5, -5, 5}},     // right
        {{5, 5, -5}, {-5, 5, -5}, {-5, -5, -5}, {5, -5, -5}}, // back
        {{-5, 5, -5}, {-5, 5, 5}, {-5, -5, 5}, {-5, -5, -5}}, // left
        {{-5, 5, -5}, {5, 5, -5}, {5, 5, 5}, {-5, 5, 5}},     // top
        {{-5, -5, 5}, {5, -5, 5}, {5, -5, -5}, {-5, -5, -5}}, // bottom
    };
    const int order[6] = {0, 1, 2, 0, 2, 3};
    const float us[4] = {0, 1, 1, 0};
    const float vs[4] = {0, 0, 1, 1};
    for (size_t face = 0; face < 6; ++face)
    {
        SCOPED_TRACE("face " + std::to_string(face));
        const RecordedBatch& batch = rs->imDraws[face];
        EXPECT_EQ(13u, batch.format);
        ASSERT_EQ(6u, batch.vertices.size());
        for (size_t i = 0; i < 6; ++i)
        {
            // For example, vertex 4 of the right face uses order[4] = 2, the corner (5, -5, -5).
            // With the eye at (100, 200, 300) it must be drawn at (105, 195, 295) with texture
            // coordinates (1, 1). The size 10 is the full edge, hence 5 on either side.
            const int corner = order[i];
            ExpectNear(eye + faces[face][corner], batch.vertices[i].position);
            EXPECT_EQ(us[corner], batch.vertices[i].u);
            EXPECT_EQ(vs[corner], batch.vertices[i].v);
            EXPECT_EQ(PRSPackColor(PRGBA::WHITE), batch.vertices[i].colour);
        }
    }
}

// Clamping keeps texture filtering from blending in the opposite edge of an image, which would
// show as seams between faces. The log is compared as one sequence, so an added, dropped or
// reordered state call fails the test.
TEST_F(PSkyBoxTest, ClampsWhileDrawingAndWrapsAfterwards)
{
    PSkyBox box;
    NameAllFaces(box);
    box.Render(PVector3::ZERO);
    const std::vector<std::string> states = Calls({"SetRenderFlag", "SetTextureStageState"});
    const std::vector<std::string> expected = {
        "SetRenderFlag(2, 0)",         "SetRenderFlag(128, 1)",      "SetRenderFlag(16, 0)",
        "SetRenderFlag(32, 0)",        "SetRenderFlag(128, 1)",      "SetTextureStageState(13, 3)",
        "SetTextureStageState(14, 3)", "SetRenderFlag(128, 0)",      "SetRenderFlag(2, 1)",
        "SetTextureStageState(13, 1)", "SetTextureStageState(14, 1)"};
    EXPECT_EQ(expected, states);
    const std::vector<std::string> textures = Calls({"SetTexture"});
    EXPECT_EQ("SetTexture(\"sky01.jpg\")", textures.front());
    // The last bind is empty, so no sky image stays bound for whatever is drawn next.
    EXPECT_EQ("SetTexture(0)", textures.back());
}

TEST_F(PSkyBoxTest, InvisibleBoxOrUnnamedFacesDrawNothing)
{
    PSkyBox unnamed;
    PSceneMgr::mFaceCounter = 0;
    unnamed.Render(PVector3::ZERO);
    EXPECT_TRUE(rs->imDraws.empty());
    // Exactly one bind is expected, the final unbinding. With no bind at all the unsigned
    // subtraction would wrap round and fail as well.
    EXPECT_EQ(0u, rs->log.Count("SetTexture") - 1);
    EXPECT_EQ(0u, PSceneMgr::mFaceCounter);

    PSkyBox hidden;
    NameAllFaces(hidden);
    hidden.SetVisible(0);
    // NameAllFaces and the setup may have logged calls; clearing them lets the test demand that a
    // hidden box makes none, not even state changes.
    rs->log.Clear();
    hidden.Render(PVector3::ZERO);
    EXPECT_TRUE(rs->log.calls.empty());
}
