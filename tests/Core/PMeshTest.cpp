/*
 * Checks a static mesh: its lists, bounding box, pivot and names, and the two ways it is drawn.
 * Solid and textured drawing go through a vertex buffer that is built on the first draw and used
 * again, with the world matrix set on the render system; wireframe sends edges that are already
 * transformed. A recording render system logs the calls, and a subclass here also keeps the
 * buffers it hands out so that their content can be read. Those buffers belong to the meshes, so a
 * test reads them while its mesh is alive.
 */
#include "Core/PMesh.h"

#include <gtest/gtest.h>

#include "Core/PBaseItem.h"
#include "Core/PPane.h"
#include "PMathExpect.h"
#include "support/RecordingFixture.h"
#include "support/TestMeshes.h"

namespace
{
// Keeps the vertex buffers it makes within reach of the test.
class BufferKeepingRenderSystem : public RecordingRenderSystem
{
public:
    // The cast is unchecked: it relies on the recording render system making RecordingVertexBuffer
    // objects. If that changes, this line must follow.
    PVertexBuffer* CreateVertexBuffer() override
    {
        PVertexBuffer* const buffer = RecordingRenderSystem::CreateVertexBuffer();
        made.push_back(static_cast<RecordingVertexBuffer*>(buffer));
        return buffer;
    }
    std::vector<RecordingVertexBuffer*> made; // owned by the meshes
};

class PMeshDrawTest : public RecordingFixture
{
protected:
    // gtest runs the constructor before SetUp, so this render system is already in place when the
    // fixture sets itself up.
    PMeshDrawTest() { rs = std::make_unique<BufferKeepingRenderSystem>(); }
    // Valid only as long as rs is the object made in the constructor; a test that puts another
    // render system into rs must not call this.
    BufferKeepingRenderSystem& Rs() { return static_cast<BufferKeepingRenderSystem&>(*rs); }
};
} // namespace

TEST(PMesh, StartsEmptyUnderItsName)
{
    const PMesh named("island");
    EXPECT_STREQ("island", named.GetName());
    EXPECT_EQ(0u, named.GetID());
    EXPECT_TRUE(named.GetVertices().IsEmpty());
    EXPECT_TRUE(named.GetFaces().IsEmpty());
    EXPECT_TRUE(named.GetTexturePairs().IsEmpty());
    // A new mesh has a null box, which later tells CenterObject that there is nothing to centre.
    EXPECT_TRUE(named.GetBoundingBox().IsNull());
    ExpectNear(PVector3::ZERO, named.GetPivot());
    EXPECT_EQ(PRGBA(0.0f, 0.5f, 0.0f, 1.0f), named.GetWireColor());
    EXPECT_STREQ("", named.GetMaterialName());
    // A null name reads back as an empty string, not as null.
    const PMesh unnamed(nullptr);
    EXPECT_STREQ("", unnamed.GetName());
}

TEST(PMesh, OwnsItsListsAndIsFoundByName)
{
    // Deleting through the base type frees the vertices and faces too (the leak checker of the
    // sanitizer build watches this).
    PArraySTL<PBaseItem*> items;
    PMesh* mesh = new PMesh("hut");
    mesh->GetVertices().Add(new PVector3(1, 2, 3));
    mesh->GetFaces().Add(new PMeshFace{{0, 0, 0}});
    mesh->GetTexturePairs().Add(new PMeshUV{0.5f, 0.5f});
    items.Add(mesh);
    items.Add(new PMesh("well"));
    // The search works on the base type, so a mesh is found by the name it was constructed with.
    EXPECT_EQ(mesh, FindItemByName(items, "hut"));
    EXPECT_EQ(1u, mesh->GetVertices().GetSize());
    EXPECT_FLOAT_EQ(2.0f, mesh->GetVertices()[0]->y);
    // Deletes the meshes themselves, so the pointer must not be used after this.
    items.DeleteAll();
}

TEST(PMesh, MaterialNameNullIsEmpty)
{
    PMesh mesh("m");
    mesh.SetMaterialName("stone");
    EXPECT_STREQ("stone", mesh.GetMaterialName());
    // Null clears the name that was set before; it doesn't leave "stone" in place.
    mesh.SetMaterialName(nullptr);
    EXPECT_STREQ("", mesh.GetMaterialName());
}

TEST(PMesh, CenterObjectMovesVerticesBoxAndPivot)
{
    PMesh mesh("m");
    mesh.SetPivot(PVector3(1, 1, 1));
    mesh.CenterObject(); // empty box: nothing moves
    ExpectNear(PVector3(1, 1, 1), mesh.GetPivot());
    EXPECT_TRUE(mesh.GetBoundingBox().IsNull());

    mesh.GetVertices().Add(new PVector3(0, 0, 0));
    mesh.GetVertices().Add(new PVector3(2, 4, 6));
    // The box has to be computed before centring: it is still null from the check above, and with
    // a null box CenterObject does nothing.
    mesh.CalcBoundingBox();
    // The centre of the box, (1, 2, 3), is subtracted from the vertices, the box and the pivot
    // alike, so the pivot goes from (1, 1, 1) to (0, -1, -2) and keeps its place relative to the
    // mesh.
    mesh.CenterObject();
    ExpectNear(PVector3(-1, -2, -3), mesh.GetBoundingBox().GetMin());
    ExpectNear(PVector3(1, 2, 3), mesh.GetBoundingBox().GetMax());
    ExpectNear(PVector3(0, -1, -2), mesh.GetPivot());
    ExpectNear(PVector3(-1, -2, -3), *mesh.GetVertices()[0]);
    ExpectNear(PVector3(1, 2, 3), *mesh.GetVertices()[1]);
}

TEST(PMesh, CalcBoundingBoxOfNoVerticesIsEmpty)
{
    auto mesh = NewTriangleMesh();
    ExpectNear(PVector3(0, 0, 0), mesh->GetBoundingBox().GetMin());
    ExpectNear(PVector3(1, 0, 1), mesh->GetBoundingBox().GetMax());
    mesh->Destroy();
    // Destroy alone leaves the old box standing; only this call finds no vertices and makes it
    // null.
    mesh->CalcBoundingBox();
    EXPECT_TRUE(mesh->GetBoundingBox().IsNull());
}

TEST_F(PMeshDrawTest, SolidDrawBuildsTheBufferOnceAndDrawsEveryFace)
{
    auto mesh = NewTriangleMesh();
    const PMatrix4 world = PMatrix4Translate(PVector3(5, 0, 0));
    mesh->Render(PRM_SOLID, world);
    // The first draw creates and fills the buffer before the transform is set. The second
    // SetTransform puts the identity back, as the check below shows, so that the mesh's world
    // matrix doesn't act on later drawing.
    EXPECT_EQ((std::vector<std::string>{"CreateVertexBuffer()", "VB.Create(3, 11, 0)", "VB.Lock()",
                                        "VB.Unlock()", "SetTransform(0)",
                                        "DrawPrimitive(3, buffer, 0, 1)", "VB.Bind(32, 11)",
                                        "SetTransform(0)"}),
              rs->log.calls);
    ExpectNear(PMatrix4::IDENTITY, rs->transforms[PRS_WORLD]);

    // Corner by corner: its normal, the texture pair of its index, its vertex; unshared.
    ASSERT_EQ(1u, Rs().made.size());
    const RecordingVertexBuffer& buffer = *Rs().made[0];
    // Positions are stored untransformed: the shift by x + 5 is left to the world matrix, so one
    // buffer serves wherever the mesh is drawn.
    ExpectNear(PVector3(0, 0, 0), buffer.PositionAt(0));
    ExpectNear(PVector3(0, 0, 1), buffer.PositionAt(1));
    ExpectNear(PVector3(1, 0, 0), buffer.PositionAt(2));
    // The triangle lies in the plane y = 0, so this normal can't have been worked out from its
    // corners; it is the one stored with the mesh.
    ExpectNear(PVector3(0.6f, 0.8f, 0), buffer.NormalAt(1));
    ExpectNear(PVector2(0, -1), buffer.TexCoordAt(1));
    ExpectNear(PVector2(1, 0), buffer.TexCoordAt(2));

    rs->log.Clear();
    // Solid and textured share the buffer: changing the style draws again without building a new
    // one.
    mesh->Render(PRM_TEXTURED, world);
    EXPECT_EQ(0u, rs->log.Count("CreateVertexBuffer"));
    EXPECT_EQ(1u, rs->log.Count("DrawPrimitive"));
}

TEST_F(PMeshDrawTest, CornersWithoutTexturePairsDrawAtTheOrigin)
{
    auto mesh = NewTriangleMesh();
    // Must come before the first draw, because the buffer is filled only then. Corners whose
    // texture index has no pair get (0, 0).
    mesh->GetTexturePairs().DeleteAll();
    mesh->Render(PRM_SOLID, PMatrix4::IDENTITY);
    ASSERT_EQ(1u, Rs().made.size());
    for (uint32_t i = 0; i < 3; ++i)
    {
        ExpectNear(PVector2(0, 0), Rs().made[0]->TexCoordAt(i));
    }
}

TEST_F(PMeshDrawTest, NothingIsDrawnWithoutFacesOrForAnUnknownStyle)
{
    PMesh empty("empty");
    for (const PRM_STYLE style : {PRM_WIREFRAME, PRM_SOLID, PRM_TEXTURED})
    {
        empty.Render(style, PMatrix4::IDENTITY);
    }
    // This mesh does have a face, so the empty log is due to the unknown style alone.
    auto mesh = NewTriangleMesh();
    mesh->Render(static_cast<PRM_STYLE>(7), PMatrix4::IDENTITY);
    EXPECT_TRUE(rs->log.calls.empty());

    // After Destroy the mesh is empty again: no buffer, nothing drawn; box and pivot stay.
    mesh->Render(PRM_SOLID, PMatrix4::IDENTITY);
    // Cleared before Destroy, so the check below covers both the destruction and the draw after
    // it.
    rs->log.Clear();
    mesh->Destroy();
    EXPECT_EQ(0u, mesh->GetNumFaces());
    mesh->Render(PRM_SOLID, PMatrix4::IDENTITY);
    EXPECT_TRUE(rs->log.calls.empty());
    ExpectNear(PVector3(0.5f, 0, 0.25f), mesh->GetPivot());
    EXPECT_FALSE(mesh->GetBoundingBox().IsNull());
}

TEST_F(PMeshDrawTest, WireframeDrawsTheFlaggedEdgesTransformed)
{
    struct Case
    {
        // Which edges to draw: the corners A, B, C are 0, 1, 2, and each edge has its own bit.
        uint8_t flags;
        // Two points for each edge. With all three flags the edges come out as C-A, B-C, A-B,
        // which is the order the code draws them in and not the order of the corners.
        std::vector<PVector3> points; // corners 0, 1, 2 at (0,0,0), (0,0,1), (1,0,0), moved by x+5
    };
    const Case cases[] = {
        {0, {}},
        {PMESH_EDGE_CA, {{6, 0, 0}, {5, 0, 0}}},
        {PMESH_EDGE_BC, {{5, 0, 1}, {6, 0, 0}}},
        {PMESH_EDGE_AB, {{5, 0, 0}, {5, 0, 1}}},
        {7, {{6, 0, 0}, {5, 0, 0}, {5, 0, 1}, {6, 0, 0}, {5, 0, 0}, {5, 0, 1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.flags));
        auto mesh = NewTriangleMesh();
        mesh->GetFaces()[0]->edgeFlags = c.flags;
        mesh->SetWireColor(PRGBA::WHITE);
        rs->log.Clear();
        rs->imDraws.clear();
        mesh->Render(PRM_WIREFRAME, PMatrix4Translate(PVector3(5, 0, 0)));
        // Format and Begin are logged even when no edge is flagged; the batch is then simply
        // empty.
        EXPECT_EQ("IM.SetVertexFormat(5)", rs->log.calls.front());
        EXPECT_EQ("IM.Begin(1)", rs->log.calls[1]);
        EXPECT_EQ(1u, rs->log.Count("IM.End"));
        // The points reach the render system already moved, so a transform set as well would move
        // them twice.
        EXPECT_EQ(0u, rs->log.Count("SetTransform"));
        std::vector<PVector3> drawn;
        for (const RecordedBatch& batch : rs->imDraws)
        {
            for (const RecordedVertex& vertex : batch.vertices)
            {
                drawn.push_back(vertex.position);
                EXPECT_EQ(0xffffffffu, vertex.colour);
            }
        }
        ASSERT_EQ(c.points.size(), drawn.size());
        for (size_t i = 0; i < drawn.size(); ++i)
        {
            ExpectNear(c.points[i], drawn[i]);
        }
    }
}
