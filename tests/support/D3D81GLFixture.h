// The renderer plug-in's render system on the OpenGL device, for tests that read the drawn pixels
// back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "Plugins/Direct3Dv81/PD3D81RenderSystem.h"
#include "d3d8/D3D8GLBackend.h"

// The back buffer the drawing tests read, and the colour they fill with.
inline constexpr uint32_t kWidth = 64;
inline constexpr uint32_t kHeight = 48;
inline constexpr uint32_t kRed = 0xFF0000;

class D3D81GLFixture : public testing::Test
{
protected:
    // A windowed 32-bit back buffer of that size.
    D3D81GLFixture(uint32_t width, uint32_t height)
    {
        d3d8::SetBackendFactory(
            [this]
            {
                backend = std::make_shared<d3d8gl::Backend>();
                return backend;
            });
        system->Init(nullptr, width, height, 32, 1, 0, 0);
    }
    ~D3D81GLFixture() override
    {
        system.reset();
        d3d8::SetBackendFactory({});
    }

    std::shared_ptr<d3d8gl::Backend> backend;
    std::unique_ptr<PD3D81RenderSystem> system = std::make_unique<PD3D81RenderSystem>();
};
