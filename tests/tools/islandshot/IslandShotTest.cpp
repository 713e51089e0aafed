// The island of a seat mid-game drawn with the game's own meshes, materials and textures on the
// OpenGL device at 1024 x 768 and written as "island_full.png" (and the same island without tiles
// as "island_empty.png") in the folder named by QEL_SHOT_DIR, else the build's, for a person to
// look at. Every filled slot must lie in the view and change the picture where it stands.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Core/PCamera.h"
#include "Core/PEntity.h"
#include "Core/PMesh.h"
#include "Core/PPane.h"
#include "RenderShot.h"
#include "tests/support/game/IslandStage.h"

namespace
{
class IslandShotTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!IslandStage::Built(QEL_DATA_BIN))
        {
            GTEST_SKIP() << "the game's archives are not built";
        }
        PCore::Shutdown();
        renderer = std::make_unique<rendershot::HeadlessRenderer>(1024, 768);
        PCore::GetInstance().SetRenderSystem(&renderer->System());
        stage = std::make_unique<IslandStage>(QEL_DATA_BIN, true);
    }
    void TearDown() override
    {
        stage.reset();
        renderer.reset();
        PCore::Shutdown();
    }

    rendershot::Picture Shoot(const std::string& name)
    {
        stage->Frame(0.0f);
        stage->Frame(0.0f);
        rendershot::Picture picture = renderer->Read();
        const char* const folder = std::getenv("QEL_SHOT_DIR");
        const std::string path =
            std::string(folder != nullptr ? folder : QEL_SHOT_DEFAULT_DIR) + "/" + name;
        std::string error;
        EXPECT_TRUE(rendershot::WritePng(picture, path, error)) << error;
        return picture;
    }

    // Where a point of the world lands on the screen through the view's pane, in pixels.
    PVector2 OnScreen(const PVector3& p)
    {
        PCamera& camera = *stage->view->GetPane()->GetCamera();
        const PMatrix4 m = camera.GetViewMatrix() * camera.GetProjMatrix();
        const float x = p.x * m.m00 + p.y * m.m10 + p.z * m.m20 + m.m30;
        const float y = p.x * m.m01 + p.y * m.m11 + p.z * m.m21 + m.m31;
        const float w = p.x * m.m03 + p.y * m.m13 + p.z * m.m23 + m.m33;
        const float width = IslandView::RIGHT - IslandView::LEFT;
        const float height = IslandView::BOTTOM - IslandView::TOP;
        return PVector2(IslandView::LEFT + (x / w + 1.0f) * 0.5f * width,
                        IslandView::TOP + (1.0f - y / w) * 0.5f * height);
    }

    // Pixels of the square of side 2r round the point that differ between the pictures.
    static int Changed(const rendershot::Picture& a, const rendershot::Picture& b,
                       const PVector2& at, int r)
    {
        int changed = 0;
        for (int y = static_cast<int>(at.y) - r; y < static_cast<int>(at.y) + r; ++y)
        {
            for (int x = static_cast<int>(at.x) - r; x < static_cast<int>(at.x) + r; ++x)
            {
                const auto ux = static_cast<uint32_t>(x);
                const auto uy = static_cast<uint32_t>(y);
                changed += (a.At(ux, uy) & 0xf0f0f0u) != (b.At(ux, uy) & 0xf0f0f0u) ? 1 : 0;
            }
        }
        return changed;
    }

    std::unique_ptr<rendershot::HeadlessRenderer> renderer;
    std::unique_ptr<IslandStage> stage;
};

TEST_F(IslandShotTest, EveryTileOfAFullEstateShowsInItsSlot)
{
    const rendershot::Picture full = Shoot("island_full.png");
    PArraySTL<PSceneItem*> slots;
    PCore::GetInstance().GetSceneMgr()->Query(PSS_SLOT, slots);
    std::vector<std::pair<PEntity*, std::string>> filled;
    for (uint32_t i = 0; i < slots.GetSize(); ++i)
    {
        auto* const slot = static_cast<PEntity*>(slots[i]);
        if (slot->GetMesh() != nullptr)
        {
            filled.emplace_back(slot, slot->GetMesh()->GetName().Str());
        }
    }
    // Twelve plantations, eight small and two large buildings.
    ASSERT_EQ(22u, filled.size());

    stage->game.ClearSeat(0);
    const rendershot::Picture empty = Shoot("island_empty.png");
    constexpr int RADIUS = 6;
    for (const auto& [slot, name] : filled)
    {
        const PVector2 at = OnScreen(slot->GetPos());
        ASSERT_GT(at.x, IslandView::LEFT + RADIUS) << name;
        ASSERT_LT(at.x, IslandView::RIGHT - RADIUS) << name;
        ASSERT_GT(at.y, IslandView::TOP + RADIUS) << name;
        ASSERT_LT(at.y, IslandView::BOTTOM - RADIUS) << name;
        EXPECT_GT(Changed(full, empty, at, RADIUS), RADIUS * RADIUS) << name << " is not drawn";
    }
}
} // namespace
