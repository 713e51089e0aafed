// Scene tests: a recording core with a 3D view made current, whose camera stands on the negative z
// axis and looks at the origin, so that the screen centre picks along the z axis; and a scene
// item of the test's own with a given box that logs its renders and its deletion.
#pragma once

#include <string>
#include <vector>

#include "Core/PCamera.h"
#include "Core/PMesh.h"
#include "Core/PMeshMgr.h"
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

// A mesh in the plane z = 0 within (-2, -2) to (2, 2), added to the core's mesh manager: the
// square of two triangles, or only its lower left triangle (corners (-2, -2), (2, -2), (-2, 2)).
inline PMesh* AddTestMesh(const char* name, bool square = true, const char* material = nullptr)
{
    auto* const mesh = new PMesh(name);
    const PVector3 corners[] = {{-2, -2, 0}, {2, -2, 0}, {-2, 2, 0}, {2, 2, 0}};
    for (const PVector3& corner : corners)
    {
        mesh->GetVertices().Add(new PVector3(corner));
    }
    mesh->GetTexturePairs().Add(new PMeshUV{0.0f, 0.0f});
    mesh->GetFaces().Add(new PMeshFace{{0, 2, 1}, PMESH_EDGE_CA | PMESH_EDGE_BC | PMESH_EDGE_AB});
    if (square)
    {
        mesh->GetFaces().Add(
            new PMeshFace{{1, 2, 3}, PMESH_EDGE_CA | PMESH_EDGE_BC | PMESH_EDGE_AB});
    }
    mesh->CalcBoundingBox();
    mesh->SetMaterialName(material);
    PCore::GetInstance().GetMeshMgr()->Add(mesh);
    return mesh;
}

class SceneFixture : public RecordingFixture
{
protected:
    void SetUp() override
    {
        RecordingFixture::SetUp();
        PSceneMgr::GoMode = 0;
        // Process-wide, and counted by every drawing test: each test counts its own faces.
        PSceneMgr::mFaceCounter = 0;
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
    // The logged calls with one of the names, in order.
    std::vector<std::string> Calls(const std::vector<std::string>& names) const
    {
        std::vector<std::string> out;
        for (const std::string& call : rs->log.calls)
        {
            for (const std::string& name : names)
            {
                if (call.rfind(name + "(", 0) == 0)
                {
                    out.push_back(call);
                }
            }
        }
        return out;
    }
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
