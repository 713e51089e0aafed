// Objects of the renderer whose device objects live in the device's default pool: a device reset
// loses those, so the render system has every such object release them before the reset and make
// them again after it.
#pragma once

class PD3D81RenderSystem;

class PD3D81Resource
{
public:
    PD3D81Resource() = default;
    // The render system's list keeps the address: a copy would not be in it.
    PD3D81Resource(const PD3D81Resource&) = delete;
    PD3D81Resource& operator=(const PD3D81Resource&) = delete;
    // Leaves the render system's list, so that no later reset or shutdown reaches a dead object.
    virtual ~PD3D81Resource();

    // Releases the default-pool device objects.
    virtual void Invalidate() = 0;
    // Creates them again.
    virtual void Restore() = 0;

private:
    friend class PD3D81RenderSystem;
    PD3D81RenderSystem* m_registry = nullptr; // the render system whose list holds this, or null
};
