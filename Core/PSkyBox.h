// The scene's sky box and fog description.
#pragma once

#include <cstdint>

#include "Core/PArraySTL.h"
#include "Core/PColor.h"
#include "Core/PString.h"
#include "Core/PVector.h"

// Linear fog from start to end in the colour; the density goes to the device unchanged.
struct PFogDesc
{
    PFogDesc(float start = 1.0f, float end = 100.0f, float density = 1.0f,
             const PRGBA& colour = PRGBA::WHITE)
        : start(start), end(end), density(density), colour(colour)
    {
    }

    float start;
    float end;
    float density;
    PRGBA colour;
};

// Six textured squares around the eye, drawn before every scene item so that the scene has a
// horizon. The box follows the eye's position but never turns with it. Faces 0 to 5 are front
// (z = +h), right (x = +h), back, left, top and bottom.
class PSkyBox
{
public:
    explicit PSkyBox(float size = 500.0f);
    // The box owns its face names.
    PSkyBox(const PSkyBox&) = delete;
    PSkyBox& operator=(const PSkyBox&) = delete;
    ~PSkyBox();

    // Names the face's texture file; null unnames it. A face outside 0 to 5 is ignored.
    void SetTexture(uint32_t face, const char* fileName);
    // The face's name, or null while it has none (or for a face outside 0 to 5).
    const PString* GetTexture(uint32_t face) const;
    void SetVisible(int visible) { m_visible = visible; }
    int IsVisible() const { return m_visible; }
    float GetSize() const { return m_size; }

    // Draws the box around the eye; an unnamed face is left out.
    void Render(const PVector3& eye);

    static constexpr uint32_t FACES = 6;

private:
    void RenderSkyPlane(const PVector3& a, const PVector3& b, const PVector3& c, const PVector3& d,
                        uint32_t face);

    float m_size;
    PArraySTL<PString*> m_textures; // owned
    int m_visible = 1;
};
