/*
 * Translates the engine's render flags, blend, fog, material and light settings into Direct3D 8
 * device state. Flags, blending, fog and materials go straight to the device, and those calls do
 * nothing while there is none. Lights are also held in m_lights, where the index of a slot is the
 * index of the device light, so a light must keep its slot for as long as it is held. Adding and
 * modifying both end in SendLight, which converts the light anew, while removal switches the
 * device light off and empties the slot.
 */
#include "Plugins/Direct3Dv81/PD3D81States.h"

#include <algorithm>
#include <cstring>

#include "Core/PException.h"
#include "Core/PLight.h"
#include "Core/PMaterial.h"
#include "Core/PSkyBox.h"
#include "Core/PVertexBuffer.h"
#include "Plugins/Direct3Dv81/PD3D81RenderSystem.h"

namespace
{
D3DCOLORVALUE ToColourValue(const PRGBA& colour)
{
    D3DCOLORVALUE out;
    out.r = colour.r;
    out.g = colour.g;
    out.b = colour.b;
    out.a = colour.a;
    return out;
}

float Saturate(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

// Alpha is scaled like the other channels. With intensity 2, a channel of 0.25 becomes 0.5, while
// 0.6 gives 1.2 and is cut to 1.
D3DCOLORVALUE LightColour(const PRGBA& colour, float intensity)
{
    D3DCOLORVALUE out;
    out.r = Saturate(colour.r * intensity);
    out.g = Saturate(colour.g * intensity);
    out.b = Saturate(colour.b * intensity);
    out.a = Saturate(colour.a * intensity);
    return out;
}

D3DVECTOR ToDeviceVector(const PVector3& vector)
{
    D3DVECTOR out;
    out.x = vector.x;
    out.y = vector.y;
    out.z = vector.z;
    return out;
}

// An unknown type becomes a point light, so the device is given a valid type whatever the engine
// light says.
D3DLIGHTTYPE LightType(uint32_t type)
{
    switch (type)
    {
    case PLT_DIRECTIONAL:
        return D3DLIGHT_DIRECTIONAL;
    case PLT_SPOT:
        return D3DLIGHT_SPOT;
    default:
        return D3DLIGHT_POINT;
    }
}

// The fog distances go to the device as the bit patterns of their floats.
DWORD FloatBits(float value)
{
    // SetRenderState takes a DWORD, and a plain conversion would turn 1.0f into 1. Copying the
    // bytes gives 0x3F800000, which the device reads back as 1.0f.
    DWORD bits;
    static_assert(sizeof bits == sizeof value, "a state value holds a float");
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
} // namespace

D3DCULL PD3D81CullMode(uint32_t value)
{
    switch (value)
    {
    case 1:
        return D3DCULL_CW;
    case 2:
        return D3DCULL_CCW;
    default:
        return D3DCULL_NONE;
    }
}

D3DLIGHT8 PD3D81MakeLight(PLight& light)
{
    D3DLIGHT8 out;
    // Clears the members not set below, among them the linear and quadratic attenuation. With the
    // constant term at 1, the light keeps full strength out to its range instead of fading with
    // distance.
    std::memset(&out, 0, sizeof out);
    out.Type = LightType(light.GetType());
    const float intensity = light.GetIntensity();
    out.Diffuse = LightColour(light.GetDiffuse(), intensity);
    out.Ambient = LightColour(light.GetAmbient(), intensity);
    out.Specular = LightColour(light.GetSpecular(), intensity);
    out.Position = ToDeviceVector(light.GetPos());
    out.Direction = ToDeviceVector(light.GetDir());
    out.Range = light.GetRange();
    out.Falloff = 1.0f;
    out.Attenuation0 = 1.0f;
    return out;
}

D3DMATERIAL8 PD3D81MakeMaterial(const PMaterial& material)
{
    D3DMATERIAL8 out;
    std::memset(&out, 0, sizeof out);
    out.Diffuse = ToColourValue(material.GetDiffuse());
    out.Ambient = ToColourValue(material.GetAmbient());
    out.Specular = ToColourValue(material.GetSpecular());
    out.Emissive = ToColourValue(material.GetEmissive());
    out.Power = material.GetPower();
    return out;
}

void PD3D81RenderSystem::SetAmbientLight(const PRGBA&) {}

PRGBA PD3D81RenderSystem::GetAmbientLight()
{
    return PRGBA::WHITE;
}

// Values pass to the device unchanged except for culling, which is mapped, and bilinear filtering,
// which is taken as on or off. An unknown flag is ignored.
void PD3D81RenderSystem::SetRenderFlag(uint32_t flag, uint32_t value)
{
    if (m_device == nullptr)
    {
        return;
    }
    switch (flag)
    {
    case PRS_CULLING:
        m_device->SetRenderState(D3DRS_CULLMODE, PD3D81CullMode(value));
        return;
    case PRS_LIGHTING:
        m_device->SetRenderState(D3DRS_LIGHTING, value);
        return;
    case PRS_ALPHATEST:
        m_device->SetRenderState(D3DRS_ALPHATESTENABLE, value);
        return;
    case PRS_DEPTHTEST:
        m_device->SetRenderState(D3DRS_ZENABLE, value);
        return;
    case PRS_DEPTHWRITE:
        m_device->SetRenderState(D3DRS_ZWRITEENABLE, value);
        return;
    case PRS_ALPHABLEND:
        m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, value);
        return;
    case PRS_BILINEAR:
    {
        const DWORD filter = value != 0 ? D3DTEXF_LINEAR : D3DTEXF_POINT;
        m_device->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
        m_device->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
        // Switched off, this picks no mipmapping rather than the nearest level, so a texture with
        // a full chain is then drawn from its largest level alone.
        m_device->SetTextureStageState(0, D3DTSS_MIPFILTER,
                                       value != 0 ? D3DTEXF_LINEAR : D3DTEXF_NONE);
        return;
    }
    case PRS_NORMALIZE:
        m_device->SetRenderState(D3DRS_NORMALIZENORMALS, value);
        return;
    case PRS_SPECULAR:
        m_device->SetRenderState(D3DRS_SPECULARENABLE, value);
        return;
    case PRS_ALPHAREF:
        m_device->SetRenderState(D3DRS_ALPHAREF, value);
        return;
    case PRS_DEPTHBIAS:
        m_device->SetRenderState(D3DRS_ZBIAS, value);
        return;
    case PRS_ANTIALIAS:
        m_device->SetRenderState(D3DRS_EDGEANTIALIAS, value);
        return;
    case PRS_FOG:
        m_device->SetRenderState(D3DRS_FOGENABLE, value);
        return;
    default:
        return;
    }
}

uint32_t PD3D81RenderSystem::GetRenderFlag(uint32_t)
{
    return 0;
}

// Sets only the equation and the factors; blending itself is switched by the PRS_ALPHABLEND flag.
void PD3D81RenderSystem::SetBlendMode(uint32_t op, uint32_t src, uint32_t dst)
{
    if (m_device == nullptr)
    {
        return;
    }
    m_device->SetRenderState(D3DRS_BLENDOP, ValidBlendOp(op));
    m_device->SetRenderState(D3DRS_SRCBLEND, ValidBlendFactor(src));
    m_device->SetRenderState(D3DRS_DESTBLEND, ValidBlendFactor(dst));
}

// Only the two addressing modes of stage 0 are handled, and any other state is ignored.
void PD3D81RenderSystem::SetTextureStageState(uint32_t state, uint32_t value)
{
    if (m_device == nullptr)
    {
        return;
    }
    if (state == PRS_TSS_ADDRESSU)
    {
        m_device->SetTextureStageState(0, D3DTSS_ADDRESSU, value);
    }
    else if (state == PRS_TSS_ADDRESSV)
    {
        m_device->SetTextureStageState(0, D3DTSS_ADDRESSV, value);
    }
}

void PD3D81RenderSystem::SetFog(const PFogDesc& fog)
{
    if (m_device == nullptr)
    {
        return;
    }
    m_device->SetRenderState(D3DRS_FOGCOLOR, PRSPackColor(fog.colour));
    // Fog is worked out per vertex, so the per-pixel table mode is switched off.
    m_device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
    m_device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    // Linear fog uses start and end: with 10 and 50, a vertex at distance 30 is half fogged. The
    // density matters only to the exponential modes. Nothing shows until the PRS_FOG flag enables
    // fog.
    m_device->SetRenderState(D3DRS_FOGSTART, FloatBits(fog.start));
    m_device->SetRenderState(D3DRS_FOGEND, FloatBits(fog.end));
    m_device->SetRenderState(D3DRS_FOGDENSITY, FloatBits(fog.density));
}

void PD3D81RenderSystem::SetMaterial(PMaterial* material)
{
    if (m_device == nullptr || material == nullptr)
    {
        return;
    }
    // The device copies the structure, so a later change to the engine's material has no effect
    // until it is set again.
    const D3DMATERIAL8 device = PD3D81MakeMaterial(*material);
    m_device->SetMaterial(&device);
}

PLight* PD3D81RenderSystem::GetLightSlot(uint32_t slot) const
{
    return slot < LIGHT_SLOTS ? m_lights[slot] : nullptr;
}

// Returns the first matching slot, or -1. Searching for null finds the lowest free slot: with
// slots 0 and 2 held, it returns 1.
int32_t PD3D81RenderSystem::FindLight(const PLight* light) const
{
    for (uint32_t slot = 0; slot < LIGHT_SLOTS; ++slot)
    {
        if (m_lights[slot] == light)
        {
            return static_cast<int32_t>(slot);
        }
    }
    return -1;
}

// The slot must hold a light, because the pointer is used unchecked. Unlike the state setters,
// this throws when there is no device.
void PD3D81RenderSystem::SendLight(uint32_t slot)
{
    PLight* const light = m_lights[slot];
    const D3DLIGHT8 device = PD3D81MakeLight(*light);
    if (m_device == nullptr || FAILED(m_device->SetLight(slot, &device)))
    {
        PTHROW("Direct3D: Cannot set the light");
    }
    // The light is enabled only after its data is set, because Direct3D gives default properties
    // to an index that is enabled before it was ever set.
    if (FAILED(m_device->LightEnable(slot, light->IsEnabled() != 0 ? PD3D81_ON : PD3D81_OFF)))
    {
        PTHROW("Direct3D: Cannot enable/disable the light");
    }
    // Reached only when both device calls succeeded, so a failed send leaves the modified mark in
    // place.
    light->ClearModified();
}

void PD3D81RenderSystem::AddLight(PLight* light)
{
    if (light == nullptr)
    {
        return;
    }
    // A light already held keeps its one slot and is sent again: two slots for one light would
    // light the scene twice and leave a stale copy behind after RemoveLight.
    const int32_t held = FindLight(light);
    if (held >= 0)
    {
        SendLight(static_cast<uint32_t>(held));
        return;
    }
    const int32_t free = FindLight(nullptr);
    if (free < 0)
    {
        PTHROW("AddLight(): There are no free light slots");
    }
    // The slot is filled first because SendLight takes the light from it.
    m_lights[free] = light;
    SendLight(static_cast<uint32_t>(free));
}

// Null or a light that is not held is ignored, whereas ModifyLight throws for both.
void PD3D81RenderSystem::RemoveLight(PLight* light)
{
    if (light == nullptr)
    {
        return;
    }
    const int32_t slot = FindLight(light);
    if (slot < 0)
    {
        return;
    }
    if (m_device != nullptr)
    {
        m_device->LightEnable(static_cast<DWORD>(slot), PD3D81_OFF);
    }
    // The other lights are not moved up to close the gap, since their device lights would then no
    // longer match their slots. The next AddLight can take this one.
    m_lights[slot] = nullptr;
}

void PD3D81RenderSystem::ModifyLight(PLight* light)
{
    const int32_t slot = light != nullptr ? FindLight(light) : -1;
    if (slot < 0)
    {
        PTHROW("ModifyLight(): Couldn't locate specified light");
    }
    SendLight(static_cast<uint32_t>(slot));
}

// Only held slots need a device call. The light objects are not deleted, as the slots do not own
// them.
void PD3D81RenderSystem::RemoveAllLights()
{
    for (uint32_t slot = 0; slot < LIGHT_SLOTS; ++slot)
    {
        if (m_lights[slot] == nullptr)
        {
            continue;
        }
        if (m_device != nullptr)
        {
            m_device->LightEnable(slot, PD3D81_OFF);
        }
        m_lights[slot] = nullptr;
    }
}
