// The core's drawing toolbox over the render system. Only its life cycle exists so far; sprites,
// views and the rest come with the rendering code.
#pragma once

class PRenderSystem;

class PRenderHelper
{
public:
    explicit PRenderHelper(PRenderSystem* renderSystem) : m_renderSystem(renderSystem) {}
    PRenderHelper(const PRenderHelper&) = delete;
    PRenderHelper& operator=(const PRenderHelper&) = delete;

    PRenderSystem* GetRenderSystem() const { return m_renderSystem; }

private:
    PRenderSystem* m_renderSystem; // not owned
};
