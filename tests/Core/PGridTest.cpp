/*
 * Checks the lines PGrid draws, by rendering into a recording render system and reading the
 * vertices back as coloured segments. A perspective camera gets a fixed patch, or one that follows
 * the eye, while an orthogonal camera gets a layer facing it whose size comes from the visible
 * area. The two kinds also order their lines differently: perspective lines run by index,
 * orthogonal ones by colour with the axis last. Many expectations address a line by its position
 * in the list, so a change in drawing order breaks them as surely as a wrong coordinate.
 */
#include "Core/PGrid.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Core/PCamera.h"
#include "PMathExpect.h"
#include "support/RecordingRenderSystem.h"

namespace
{
// Device colours as the immediate-mode renderer packs them: alpha, red, green, blue.
constexpr uint32_t MINOR = 0xFF5C5C5Cu;
// 0x44 is 68, the channel value behind the grid's default major colour of 68/255; in the same way
// 0x5C in MINOR is 92.
constexpr uint32_t MAJOR = 0xFF444444u;
constexpr uint32_t AXIS = 0xFF000000u;

// Two neighbouring vertices of a line list, which must agree on their colour.
struct Line
{
    PVector3 from;
    PVector3 to;
    uint32_t colour;
};

// A recording render system with its immediate-mode renderer, and the grid's lines read back.
class PGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rs.CreateIMRenderer();
        // Drops the calls made while creating the renderer, so a transcript starts with the grid's
        // own first call.
        rs.log.Clear();
    }

    // Collects every batch in rs.imDraws, not just those of this call. A test that renders again
    // after lines were drawn must clear imDraws first, or the old lines come back in front.
    std::vector<Line> Render(PCamera& camera)
    {
        grid.Render(&rs, &camera);
        std::vector<RecordedVertex> vertices;
        for (const RecordedBatch& batch : rs.imDraws)
        {
            EXPECT_EQ(uint32_t{PRS_LINELIST}, batch.type);
            EXPECT_EQ(uint32_t{PRS_VF_XYZ | PRS_VF_DIFFUSE}, batch.format);
            vertices.insert(vertices.end(), batch.vertices.begin(), batch.vertices.end());
        }
        EXPECT_EQ(0u, vertices.size() % 2);
        std::vector<Line> lines;
        // The check above does not stop the test, so the bound also has to keep an odd vertex
        // count from reading past the end.
        for (size_t i = 0; i + 1 < vertices.size(); i += 2)
        {
            EXPECT_EQ(vertices[i].colour, vertices[i + 1].colour);
            lines.push_back({vertices[i].position, vertices[i + 1].position, vertices[i].colour});
        }
        return lines;
    }

    static void ExpectLine(const Line& line, const PVector3& from, const PVector3& to,
                           uint32_t colour)
    {
        ExpectNear(from, line.from, 1e-3f);
        ExpectNear(to, line.to, 1e-3f);
        EXPECT_EQ(colour, line.colour);
    }

    static size_t CountColour(const std::vector<Line>& lines, uint32_t colour)
    {
        size_t n = 0;
        for (const Line& line : lines)
        {
            n += line.colour == colour ? 1 : 0;
        }
        return n;
    }

    // An orthogonal camera at position looking at the origin along one axis.
    static PCamera Orthogonal(const PVector3& position, const PVector3& up, float viewScale,
                              float aspect)
    {
        // The up vector must not be parallel to the view direction, which is why cameras looking
        // down pass UNIT_Z instead of UNIT_Y.
        PCamera camera(nullptr, position, PVector3::ZERO, up, 60, 10, 1000, aspect, PRS_ORTHOGONAL);
        // The visible half height is this scale plus one grid step, the half width the scale over
        // the aspect plus one step: 100 and 0.75 give 100 + 3 = 103 and 133.33 + 3 = 136.33.
        camera.SetOrthoViewScale(viewScale);
        return camera;
    }

    RecordingRenderSystem rs;
    PGrid grid;
    PCamera perspective{nullptr, PVector3(20, 50, -80), PVector3::ZERO, PVector3::UNIT_Y};
};
} // namespace

TEST_F(PGridTest, DefaultsDescribeAThreeUnitLattice)
{
    ExpectNear(PVector3(3, 3, 3), grid.step, 0);
    ExpectNear(PVector3::ZERO, grid.origin, 0);
    EXPECT_FLOAT_EQ(92.0f / 255.0f, grid.minorColor.r);
    EXPECT_FLOAT_EQ(92.0f / 255.0f, grid.minorColor.b);
    EXPECT_FLOAT_EQ(68.0f / 255.0f, grid.majorColor.g);
    EXPECT_FLOAT_EQ(1.0f, grid.majorColor.a);
    EXPECT_FLOAT_EQ(0.0f, grid.axisColor.r);
    EXPECT_FLOAT_EQ(1.0f, grid.axisColor.a);
    // At step 3 this is 30 steps to either side of the origin, hence the 61 lines each way in the
    // perspective tests.
    ExpectNear(PVector3(-90, -90, -90), grid.extent.GetMin(), 0);
    ExpectNear(PVector3(90, 90, 90), grid.extent.GetMax(), 0);
    EXPECT_EQ(10u, grid.majorIntervalX);
    EXPECT_EQ(10u, grid.majorIntervalY);
    EXPECT_EQ(10u, grid.majorIntervalZ);
    EXPECT_EQ(4u, grid.flags);
}

TEST_F(PGridTest, SnapRoundsEachComponentToTheNearestLatticePoint)
{
    struct Case
    {
        PVector3 origin;
        PVector3 point;
        PVector3 snapped;
    };
    // In the first row 4.4 / 3 = 1.47 rounds to 1 and gives 3, and 7.5 / 3 = 2.5 rounds to 3 and
    // gives 9. In the last row the origin is taken off first: (-0.9 - 1) / 3 = -0.63 rounds to -1,
    // and -3 + 1 = -2.
    const Case cases[] = {
        {PVector3::ZERO, PVector3(4.4f, -1.6f, 7.5f), PVector3(3, -3, 9)},
        // Half way goes away from the origin.
        {PVector3::ZERO, PVector3(1.5f, -1.5f, 0), PVector3(3, -3, 0)},
        {PVector3(1, 1, 1), PVector3(4.4f, 1, -0.9f), PVector3(4, 1, -2)},
    };
    for (const Case& c : cases)
    {
        grid.origin = c.origin;
        ExpectNear(c.snapped, grid.Snap(c.point));
    }
}

TEST_F(PGridTest, RenderSetsStateDrawsOneLineBatchAndRestoresState)
{
    Render(perspective);
    // The order matters: state is set before the batch and put back after the draw. The 244
    // vertices are 122 lines of two ends each, all sent in a single draw.
    const std::vector<std::string> expected = {
        "SetRenderFlag(2, 0)",  "SetBlendMode(1, 5, 6)",
        "SetRenderFlag(64, 1)", "SetRenderFlag(16, 1)",
        "SetRenderFlag(32, 1)", "IM.SetVertexFormat(5)",
        "IM.Begin(1)",          "IM.End()",
        "IM.Draw(1, 244)",      "SetRenderFlag(64, 1)",
        "SetRenderFlag(2, 1)",  "SetRenderFlag(16, 1)",
        "SetRenderFlag(32, 1)",
    };
    EXPECT_EQ(expected, rs.log.calls);
}

TEST_F(PGridTest, PerspectivePatchCoversTheExtentInSixtyOneLinesEachWay)
{
    const std::vector<Line> lines = Render(perspective);
    ASSERT_EQ(122u, lines.size());
    // Across z first, from the lowest index up, then across x from the highest z to the lowest.
    ExpectLine(lines[0], PVector3(-90, 0, -90), PVector3(90, 0, -90), MAJOR);
    ExpectLine(lines[1], PVector3(-90, 0, -87), PVector3(90, 0, -87), MINOR);
    // Index -10 at step 3, so z = -30 falls on the major interval of 10.
    ExpectLine(lines[20], PVector3(-90, 0, -30), PVector3(90, 0, -30), MAJOR);
    // Index 0 is a multiple of 10 too, but the axis colour wins over the major one.
    ExpectLine(lines[30], PVector3(-90, 0, 0), PVector3(90, 0, 0), AXIS);
    ExpectLine(lines[60], PVector3(-90, 0, 90), PVector3(90, 0, 90), MAJOR);
    ExpectLine(lines[61], PVector3(-90, 0, 90), PVector3(-90, 0, -90), MAJOR);
    ExpectLine(lines[91], PVector3(0, 0, 90), PVector3(0, 0, -90), AXIS);
    ExpectLine(lines[121], PVector3(90, 0, 90), PVector3(90, 0, -90), MAJOR);
    EXPECT_EQ(2u, CountColour(lines, AXIS));
    // Each direction has majors at index -30, -20, -10, 10, 20 and 30, which makes 12. The other
    // 61 - 7 = 54 lines each way are minor, 108 in all.
    EXPECT_EQ(12u, CountColour(lines, MAJOR));
    EXPECT_EQ(108u, CountColour(lines, MINOR));
}

TEST_F(PGridTest, FollowingPatchMovesWithTheEyeAndSnapsItsEnds)
{
    grid.flags = PGrid::FOLLOW_CAMERA | PGrid::ADAPTIVE_SPACING;
    // The patch reaches 90 to each side of the eye and its ends snap to the step: x 10..190
    // becomes 9..189, and z -83..97 becomes -84..96. The eye's height does not lift the lines off
    // y = 0.
    perspective.SetPosition(PVector3(100, 50, 7));
    const std::vector<Line> lines = Render(perspective);
    ASSERT_EQ(122u, lines.size());
    ExpectLine(lines[0], PVector3(9, 0, -84), PVector3(189, 0, -84), MINOR);
    ExpectLine(lines[28], PVector3(9, 0, 0), PVector3(189, 0, 0), AXIS);
    ExpectLine(lines[60], PVector3(9, 0, 96), PVector3(189, 0, 96), MINOR);
    ExpectLine(lines[61], PVector3(9, 0, 96), PVector3(9, 0, -84), MINOR);
    // x = 30 is index 10, a major line; x = 0 lies outside and has no line.
    ExpectLine(lines[68], PVector3(30, 0, 96), PVector3(30, 0, -84), MAJOR);
    ExpectLine(lines[121], PVector3(189, 0, 96), PVector3(189, 0, -84), MINOR);
    // Only z = 0 lies inside the patch; the other axis line would be at x = 0, left of 9.
    EXPECT_EQ(1u, CountColour(lines, AXIS));
}

TEST_F(PGridTest, EveryVertexIsShiftedByTheOrigin)
{
    // The y component counts as well: the whole patch moves to height 2.
    grid.origin = PVector3(1, 2, 3);
    const std::vector<Line> lines = Render(perspective);
    // The ends snap to the lattice through the origin; the lines then sit at whole steps.
    ExpectLine(lines[0], PVector3(-88, 2, -87), PVector3(92, 2, -87), MAJOR);
}

TEST_F(PGridTest, LargeOrthogonalViewSpacesLinesTenStepsApart)
{
    // Looking down: the x-z layer. Identity projection: half extents 136.33 and 103.
    PCamera camera = Orthogonal(PVector3(600, 500, 0), PVector3::UNIT_Z, 100, 0.75f);
    // Orthogonal aims at the world origin, so the target is moved below the eye to look straight
    // down again.
    camera.SetLookAt(PVector3(600, 0, 0));
    const std::vector<Line> lines = Render(camera);
    // Across z there are six minor lines and the axis; across x nine minor lines, one major and
    // the axis. The ends snap to the step of 3, not to the spacing of 30: 600 - 136.33 = 463.67
    // becomes 465 and 103 becomes 102.
    ASSERT_EQ(6u + 1u + 10u + 1u, lines.size());
    // Lines along x (z index -3 .. 3, every 30), minor lines before the axis line.
    ExpectLine(lines[0], PVector3(465, 0, -90), PVector3(735, 0, -90), MINOR);
    ExpectLine(lines[5], PVector3(465, 0, 90), PVector3(735, 0, 90), MINOR);
    ExpectLine(lines[6], PVector3(465, 0, 0), PVector3(735, 0, 0), AXIS);
    // Lines along z (x index 15 .. 24): minors, then the major line at 600 (every 300), then
    // the axis line at x = 0 though it is out of sight.
    ExpectLine(lines[7], PVector3(450, 0, -102), PVector3(450, 0, 102), MINOR);
    ExpectLine(lines[15], PVector3(720, 0, -102), PVector3(720, 0, 102), MINOR);
    ExpectLine(lines[16], PVector3(600, 0, -102), PVector3(600, 0, 102), MAJOR);
    ExpectLine(lines[17], PVector3(0, 0, -102), PVector3(0, 0, 102), AXIS);
}

TEST_F(PGridTest, SmallOrthogonalViewKeepsTheStep)
{
    // Half extents 29.67 and 23: spacing 3.
    PCamera camera = Orthogonal(PVector3(0, 500, 0), PVector3::UNIT_Z, 20, 0.75f);
    // The ends snap outwards here: 29.67 becomes 30 and 23 becomes 24.
    const std::vector<Line> lines = Render(camera);
    // z index -8 .. 8: 16 minor lines and the axis; x index -10 .. 10: 18 minor, 2 major, axis.
    ASSERT_EQ(17u + 21u, lines.size());
    ExpectLine(lines[0], PVector3(-30, 0, -24), PVector3(30, 0, -24), MINOR);
    ExpectLine(lines[16], PVector3(-30, 0, 0), PVector3(30, 0, 0), AXIS);
    // Starts at -27 although -30 is further left: that line is major, and the majors follow after
    // all the minors.
    ExpectLine(lines[17], PVector3(-27, 0, -24), PVector3(-27, 0, 24), MINOR);
    ExpectLine(lines[35], PVector3(-30, 0, -24), PVector3(-30, 0, 24), MAJOR);
    ExpectLine(lines[36], PVector3(30, 0, -24), PVector3(30, 0, 24), MAJOR);
    ExpectLine(lines[37], PVector3(0, 0, -24), PVector3(0, 0, 24), AXIS);
}

TEST_F(PGridTest, WithoutAdaptiveSpacingEveryStepIsDrawn)
{
    // Clears adaptive spacing, so the view that was drawn every 30 units above is now drawn every
    // 3.
    grid.flags = 0;
    PCamera camera = Orthogonal(PVector3(0, 500, 0), PVector3::UNIT_Z, 100, 0.75f);
    const std::vector<Line> lines = Render(camera);
    // z index -34 .. 34 and x index -45 .. 45, each family with its axis line.
    ASSERT_EQ(69u + 91u, lines.size());
    EXPECT_EQ(2u, CountColour(lines, AXIS));
    // Across z the majors are at index 10, 20 and 30 on both sides, which makes 6; across x index
    // 40 also fits within 45, which makes 8.
    EXPECT_EQ(6u + 8u, CountColour(lines, MAJOR));
}

TEST_F(PGridTest, ProjectionOnTheRenderSystemSetsTheVisibleArea)
{
    // Has to be set before rendering, as the grid reads the projection from the render system. A
    // scale of 2 halves the visible area; the ends then snap from 69.67 to 69 and from 53 to 54.
    rs.SetTransform(PRS_PROJECTION, PMatrix4Scale(2.0f));
    PCamera camera = Orthogonal(PVector3(0, 500, 0), PVector3::UNIT_Z, 100, 0.75f);
    const std::vector<Line> lines = Render(camera);
    // Half extents 100 / 0.75 / 2 + 3 = 69.67 and 100 / 2 + 3 = 53: spacing 3.
    ExpectLine(lines[0], PVector3(-69, 0, -54), PVector3(69, 0, -54), MINOR);
}

TEST_F(PGridTest, OrthogonalLayerFacesTheCamerasDominantAxis)
{
    struct Case
    {
        PVector3 position;
        PVector3 up;
        // The lines of the first family run along this axis; the unused axis stays 0.
        PVector3 firstAlong;
        PVector3 unused;
    };
    // The unused axis is the one the camera mainly looks along, so the layer is the plane through
    // the origin that faces it. Opposite views, as in the first two rows, give the same layer and
    // the same line direction.
    const Case cases[] = {
        {PVector3(0, 0, -500), PVector3::UNIT_Y, PVector3::UNIT_X, PVector3::UNIT_Z},
        {PVector3(0, 0, 500), PVector3::UNIT_Y, PVector3::UNIT_X, PVector3::UNIT_Z},
        {PVector3(-500, 0, 0), PVector3::UNIT_Y, PVector3::UNIT_Z, PVector3::UNIT_X},
        {PVector3(0, 500, 0), PVector3::UNIT_Z, PVector3::UNIT_X, PVector3::UNIT_Y},
        // A diagonal between x and y counts as y (up/down); between x and z as z.
        {PVector3(-300, -300, 0), PVector3::UNIT_Z, PVector3::UNIT_X, PVector3::UNIT_Y},
        {PVector3(-300, 0, -300), PVector3::UNIT_Y, PVector3::UNIT_X, PVector3::UNIT_Z},
    };
    for (const Case& c : cases)
    {
        // Render reads all batches recorded so far, so lines of the previous case would otherwise
        // be checked against this one.
        rs.imDraws.clear();
        PCamera camera = Orthogonal(c.position, c.up, 20, 1);
        const std::vector<Line> lines = Render(camera);
        ASSERT_FALSE(lines.empty());
        const PVector3 first = lines[0].to - lines[0].from;
        EXPECT_GT(DotProduct(first, c.firstAlong), 0.0f);
        // The dot product with a unit vector equals the length only when the line runs exactly
        // along that axis; the check before it settles which way it points.
        EXPECT_FLOAT_EQ(first.length(), DotProduct(first, c.firstAlong));
        for (const Line& line : lines)
        {
            EXPECT_EQ(0.0f, DotProduct(line.from, c.unused));
            EXPECT_EQ(0.0f, DotProduct(line.to, c.unused));
        }
    }
}

TEST_F(PGridTest, DegenerateOrthogonalViewDrawsNothingAndEnds)
{
    // An aspect of 0 would make the half width 100 / 0, which is infinite, so stepping through the
    // lines would never finish. No lines are expected instead.
    PCamera flat = Orthogonal(PVector3(0, 500, 0), PVector3::UNIT_Z, 100, 0);
    EXPECT_TRUE(Render(flat).empty());
    // A projection of zeros leaves no usable scale for the visible area either, although this
    // camera is an ordinary one.
    rs.SetTransform(PRS_PROJECTION, PMatrix4::ZERO);
    PCamera camera = Orthogonal(PVector3(0, 500, 0), PVector3::UNIT_Z, 100, 0.75f);
    EXPECT_TRUE(Render(camera).empty());
    // One for each render: the batch is begun and ended even when it holds no lines, so the
    // renderer is not left in an open batch.
    EXPECT_EQ(2u, rs.log.Count("IM.End"));
}
