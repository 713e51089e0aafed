// Scene tests: a recording core with a 3D view made current, whose camera stands on the negative z
// axis and looks at the origin, so that the screen centre picks along the z axis; and a scene
// item of the test's own with a given box that logs its renders and its deletion.
#pragma once

#include <string>
#include <vector>

#include "Core/PCamera.h"
#include "Core/PRenderHelper.h"
#include "Core/PScene.h"
#include "Core/PSceneItem.h"
#include "Core/PView.h"
#include "support/RecordingFixture.h"

class CameraView : public PView3D
{
public:
    explicit CameraView(const PCamera& camera) : PView3D(0, 0, 1024, 768), camera(camera) {}
    PCamera* GetCamera() override { return &camera; }

    PCamera camera;
};

// The screen centre, through which the view's ray runs along +z.
inline const PVector2 SCREEN_CENTRE(512.0f, 384.0f);

class BoxItem : public PSceneItem
{
public:
    BoxItem(const char* name, const PAxisAlignedBox& box,
            std::vector<std::string>* events = nullptr, uint32_t type = 10)
        : PSceneItem(name), box(box), events(events), type(type)
    {
    }
    ~BoxItem() override { Note("delete "); }

    uint32_t GetItemType() const override { return type; }
    int IsDead() override { return dead; }
    PAxisAlignedBox GetBoundingBox() override { return box; }
    void Render(PRM_STYLE) override { Note("render "); }
    void Animate(float dt) override
    {
        Note("animate ");
        PSceneItem::Animate(dt);
    }

    PAxisAlignedBox box;
    std::vector<std::string>* events;
    uint32_t type;
    int dead = 0;

private:
    void Note(const char* what)
    {
        if (events != nullptr)
        {
            events->push_back(what + std::string(GetName()));
        }
    }
};

class SceneFixture : public RecordingFixture
{
protected:
    void SetUp() override
    {
        RecordingFixture::SetUp();
        PSceneMgr::GoMode = 0;
        Scene().SetRenderSystem(rs.get());
        PCore::GetInstance().GetRenderHelper()->SetView(&view, 1);
        rs->log.Clear();
    }
    void TearDown() override
    {
        PSceneMgr::GoMode = 0;
        RecordingFixture::TearDown();
    }

    PSceneMgr& Scene() { return *PCore::GetInstance().GetSceneMgr(); }
    // The calls logged from the first one named first on.
    std::vector<std::string> CallsFrom(const std::string& first) const
    {
        for (size_t i = 0; i < rs->log.calls.size(); ++i)
        {
            if (rs->log.calls[i].rfind(first, 0) == 0)
            {
                return {rs->log.calls.begin() + static_cast<long>(i), rs->log.calls.end()};
            }
        }
        return {};
    }

    CameraView view{PCamera(nullptr, PVector3(0, 0, -100), PVector3::ZERO, PVector3::UNIT_Y)};
};
