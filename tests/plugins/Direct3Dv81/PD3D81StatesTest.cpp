/*
 * Checks how the system object turns render flags, blend modes, fog, materials and lights into
 * Direct3D 8 device calls. Each test drives `system`, then looks at the result from two sides:
 * values read back from the device, and the call log kept by `backend`. The log accumulates, so a
 * test that counts calls after earlier work clears it first. Failure tests have the backend fail a
 * named call and compare the text of the exception that comes out.
 */
#include "Plugins/Direct3Dv81/PD3D81States.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Core/PLight.h"
#include "Core/PMaterial.h"
#include "Core/PSkyBox.h"
#include "support/D3D81Fixture.h"
#include "support/Thrown.h"

namespace
{
// Compares with exact equality, which works because the expected channels are either the same
// literals that went in or products such as 0.5 * 0.5 that a float holds exactly. A channel with a
// rounded product would need a tolerance.
testing::AssertionResult ColourIs(const D3DCOLORVALUE& colour, float r, float g, float b, float a)
{
    if (colour.r == r && colour.g == g && colour.b == b && colour.a == a)
    {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "(" << colour.r << ", " << colour.g << ", " << colour.b << ", " << colour.a
           << "), expected (" << r << ", " << g << ", " << b << ", " << a << ")";
}

DWORD FloatBits(float value)
{
    DWORD bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
} // namespace

class PD3D81StatesTest : public D3D81Fixture
{
protected:
    // The fixture has to be started before a test body touches `system`, `backend` or the device.
    void SetUp() override { Start(); }

    D3DLIGHT8 SentLight(DWORD index) const
    {
        // Zeroed because the result of GetLight is not checked: if the call fills nothing in, the
        // caller compares against zeros and not stack garbage.
        D3DLIGHT8 light{};
        Device()->GetLight(index, &light);
        return light;
    }
    BOOL LightOn(DWORD index) const
    {
        BOOL on = 0;
        Device()->GetLightEnable(index, &on);
        return on;
    }
    // The device's sixteen lights by their range, each with + when on and - when off.
    std::string DeviceLights() const
    {
        std::string table;
        for (DWORD index = 0; index < 16; ++index)
        {
            // The range is cut to an int to keep the table short, so tests that use it should give
            // lights distinct whole-number ranges. A light with range 40 that is off prints as
            // "40-".
            table += (index == 0 ? "" : " ") +
                     std::to_string(static_cast<int>(SentLight(index).Range)) +
                     (LightOn(index) != 0 ? "+" : "-");
        }
        return table;
    }
};

TEST_F(PD3D81StatesTest, RenderFlagsSetTheirOneDeviceState)
{
    struct Case
    {
        uint32_t flag, value;
        D3DRENDERSTATETYPE state;
        DWORD expected;
    };
    // Culling is the one flag here whose value is translated: 1 and 2 pick a winding, while 0 and
    // the unknown 7 both end as no culling. The other rows expect their value to arrive unchanged.
    const Case cases[] = {
        {PRS_CULLING, 0, D3DRS_CULLMODE, D3DCULL_NONE},
        {PRS_CULLING, 1, D3DRS_CULLMODE, D3DCULL_CW},
        {PRS_CULLING, 2, D3DRS_CULLMODE, D3DCULL_CCW},
        {PRS_CULLING, 7, D3DRS_CULLMODE, D3DCULL_NONE},
        {PRS_LIGHTING, 1, D3DRS_LIGHTING, 1},
        {PRS_ALPHATEST, 1, D3DRS_ALPHATESTENABLE, 1},
        {PRS_DEPTHTEST, 1, D3DRS_ZENABLE, 1},
        {PRS_DEPTHWRITE, 0, D3DRS_ZWRITEENABLE, 0},
        {PRS_ALPHABLEND, 1, D3DRS_ALPHABLENDENABLE, 1},
        {PRS_NORMALIZE, 1, D3DRS_NORMALIZENORMALS, 1},
        {PRS_SPECULAR, 1, D3DRS_SPECULARENABLE, 1},
        {PRS_ALPHAREF, 128, D3DRS_ALPHAREF, 128},
        {PRS_DEPTHBIAS, 3, D3DRS_ZBIAS, 3},
        {PRS_ANTIALIAS, 1, D3DRS_EDGEANTIALIAS, 1},
        {PRS_FOG, 1, D3DRS_FOGENABLE, 1},
    };
    for (const Case& c : cases)
    {
        // Clearing inside the loop makes the count below cover a single flag, which shows that no
        // second render state is touched.
        backend->ClearLog();
        system->SetRenderFlag(c.flag, c.value);
        EXPECT_EQ(RenderState(c.state), c.expected) << "flag " << c.flag << " value " << c.value;
        EXPECT_EQ(backend->CountCalls("SetRenderState"), 1u) << "flag " << c.flag;
    }

    // Values that match no single handled flag must reach the device in neither form. The flag is
    // compared as a whole, not as a bit mask, so lighting and fog joined with | set neither of the
    // two.
    backend->ClearLog();
    system->SetRenderFlag(4, 1);
    system->SetRenderFlag(1024, 1);
    system->SetRenderFlag(PRS_LIGHTING | PRS_FOG, 1);
    EXPECT_EQ(backend->CountCalls("SetRenderState"), 0u);
    EXPECT_EQ(backend->CountCalls("SetTextureStageState"), 0u);
    // The expected 0 is not the last lighting value, since the loop above set that flag to 1.
    // Device state is therefore checked through RenderState.
    EXPECT_EQ(system->GetRenderFlag(PRS_LIGHTING), 0u);
}

TEST_F(PD3D81StatesTest, BilinearFlagSetsAllThreeFilters)
{
    struct Case
    {
        uint32_t value;
        DWORD minMag, mip;
    };
    // The 0 row sits between the two linear rows on purpose: it puts the filters back to point and
    // none, so the 5 row has to change them again and proves that a nonzero value other than 1
    // also counts as on.
    const Case cases[] = {
        {1, D3DTEXF_LINEAR, D3DTEXF_LINEAR},
        {0, D3DTEXF_POINT, D3DTEXF_NONE},
        {5, D3DTEXF_LINEAR, D3DTEXF_LINEAR},
    };
    for (const Case& c : cases)
    {
        system->SetRenderFlag(PRS_BILINEAR, c.value);
        EXPECT_EQ(StageState(D3DTSS_MINFILTER), c.minMag) << c.value;
        EXPECT_EQ(StageState(D3DTSS_MAGFILTER), c.minMag) << c.value;
        EXPECT_EQ(StageState(D3DTSS_MIPFILTER), c.mip) << c.value;
    }
}

TEST_F(PD3D81StatesTest, BlendModeOutOfRangeBecomesAddAndZero)
{
    struct Case
    {
        uint32_t op, src, dst;
        DWORD expectedOp, expectedSrc, expectedDst;
    };
    // Operations run from 1 to 5 and factors from 1 to 13, and each argument falls back on its
    // own. In the last row the operation 6 becomes ADD while factors 2 and 9 survive as ONE and
    // DESTCOLOR; in the third, 0 and 14 lie just outside both ends of the factor range.
    const Case cases[] = {
        {1, 5, 6, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
        {5, 13, 1, D3DBLENDOP_MAX, D3DBLEND_BOTHINVSRCALPHA, D3DBLEND_ZERO},
        {0, 0, 14, D3DBLENDOP_ADD, D3DBLEND_ZERO, D3DBLEND_ZERO},
        {6, 2, 9, D3DBLENDOP_ADD, D3DBLEND_ONE, D3DBLEND_DESTCOLOR},
    };
    for (const Case& c : cases)
    {
        backend->ClearLog();
        system->SetBlendMode(c.op, c.src, c.dst);
        // Comparing the whole list fixes the order (operation, source, destination) as well as the
        // values, and fails if an extra state is sent.
        EXPECT_EQ(LinesNamed("SetRenderState"),
                  (std::vector<std::string>{"SetRenderState(" + std::to_string(D3DRS_BLENDOP) +
                                                ", " + std::to_string(c.expectedOp) + ")",
                                            "SetRenderState(" + std::to_string(D3DRS_SRCBLEND) +
                                                ", " + std::to_string(c.expectedSrc) + ")",
                                            "SetRenderState(" + std::to_string(D3DRS_DESTBLEND) +
                                                ", " + std::to_string(c.expectedDst) + ")"}))
            << c.op << ", " << c.src << ", " << c.dst;
    }
}

TEST_F(PD3D81StatesTest, TextureStageStatesAddressStageZeroOnly)
{
    system->SetTextureStageState(PRS_TSS_ADDRESSU, PRS_TADDRESS_CLAMP);
    system->SetTextureStageState(PRS_TSS_ADDRESSV, PRS_TADDRESS_CLAMP);
    EXPECT_EQ(StageState(D3DTSS_ADDRESSU), static_cast<DWORD>(D3DTADDRESS_CLAMP));
    EXPECT_EQ(StageState(D3DTSS_ADDRESSV), static_cast<DWORD>(D3DTADDRESS_CLAMP));

    // State numbers without a mapping are dropped before they reach the device.
    backend->ClearLog();
    system->SetTextureStageState(12, 3);
    system->SetTextureStageState(15, 3);
    EXPECT_EQ(backend->CountCalls("SetTextureStageState"), 0u);
}

TEST_F(PD3D81StatesTest, FogSendsColourModesAndDistancesInOrder)
{
    system->SetFog(PFogDesc(20.0f, 400.0f, 0.5f, PRGBA(1.0f, 0.5f, 0.0f, 1.0f)));
    const auto line = [](D3DRENDERSTATETYPE state, DWORD value)
    { return "SetRenderState(" + std::to_string(state) + ", " + std::to_string(value) + ")"; };
    // The colour is packed as ARGB with truncation: green 0.5 * 255 = 127.5 becomes 127, or 0x7F,
    // giving 0xFFFF7F00. Density is sent even though linear fog works from start and end alone.
    EXPECT_EQ(LinesNamed("SetRenderState"),
              (std::vector<std::string>{
                  line(D3DRS_FOGCOLOR, 0xFFFF7F00u), line(D3DRS_FOGTABLEMODE, D3DFOG_NONE),
                  line(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR), line(D3DRS_FOGSTART, FloatBits(20.0f)),
                  line(D3DRS_FOGEND, FloatBits(400.0f)), line(D3DRS_FOGDENSITY, FloatBits(0.5f))}));
}

TEST_F(PD3D81StatesTest, MaterialColoursAreCopiedUnclamped)
{
    PMaterial material(PRGBA(0.1f, 0.2f, 0.3f, 0.4f), PRGBA(1.5f, 0.5f, 0.25f, 1.0f),
                       PRGBA(0, 0, 1, 1), PRGBA(0.5f, 0.5f, 0.5f, 0.0f), 12.0f);
    system->SetMaterial(&material);
    // A null material is ignored: the colours read back below are still those of the first call,
    // and the log holds one SetMaterial.
    system->SetMaterial(nullptr);

    D3DMATERIAL8 sent{};
    Device()->GetMaterial(&sent);
    EXPECT_TRUE(ColourIs(sent.Ambient, 0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_TRUE(ColourIs(sent.Diffuse, 1.5f, 0.5f, 0.25f, 1.0f));
    EXPECT_TRUE(ColourIs(sent.Specular, 0, 0, 1, 1));
    EXPECT_TRUE(ColourIs(sent.Emissive, 0.5f, 0.5f, 0.5f, 0.0f));
    EXPECT_EQ(sent.Power, 12.0f);
    EXPECT_EQ(backend->CountCalls("SetMaterial"), 1u);
}

TEST_F(PD3D81StatesTest, LightIsSentWithClampedIntensityAndCleared)
{
    struct Case
    {
        PLIGHT_TYPE type;
        float intensity;
        D3DLIGHTTYPE expectedType;
        float r, g, b, a;
        // Every channel of the grey ambient colour.
        float ambient;
    };
    // Intensity multiplies each channel, alpha included, and the product is clamped to 0..1, not
    // the intensity itself. With 3.0 the green 0.5 becomes 1.5 and then 1.0; clamping the
    // intensity first would have left 0.5. A negative intensity gives black, and the unknown type
    // 9 is sent as a point light.
    const Case cases[] = {
        {PLT_POINT, 1.0f, D3DLIGHT_POINT, 1.0f, 0.5f, 0.5f, 1.0f, 0.5f},
        {PLT_DIRECTIONAL, 3.0f, D3DLIGHT_DIRECTIONAL, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
        {PLT_SPOT, -1.0f, D3DLIGHT_SPOT, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {static_cast<PLIGHT_TYPE>(9), 0.5f, D3DLIGHT_POINT, 0.5f, 0.25f, 0.25f, 0.5f, 0.25f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " intensity " << c.intensity);
        PLight light("lamp", PVector3::ZERO, PRGBA(1.0f, 0.5f, 0.5f, 1.0f));
        light.SetPos(PVector3(1, 2, 3));
        light.SetType(c.type);
        light.SetIntensity(c.intensity);
        light.SetDir(PVector3(0, -1, 0));
        light.SetRange(250.0f);
        light.SetFalloff(3.0f);
        light.SetAmbient(PRGBA(0.5f, 0.5f, 0.5f, 0.5f));
        system->AddLight(&light);

        const D3DLIGHT8 sent = SentLight(0);
        EXPECT_EQ(sent.Type, c.expectedType);
        EXPECT_TRUE(ColourIs(sent.Diffuse, c.r, c.g, c.b, c.a));
        EXPECT_TRUE(ColourIs(sent.Ambient, c.ambient, c.ambient, c.ambient, c.ambient));
        EXPECT_EQ(sent.Position.x, 1.0f);
        EXPECT_EQ(sent.Position.z, 3.0f);
        EXPECT_EQ(sent.Direction.y, -1.0f);
        EXPECT_EQ(sent.Range, 250.0f);
        // The light's own falloff of 3.0 is not forwarded; the device gets a fixed 1.0.
        EXPECT_EQ(sent.Falloff, 1.0f);
        EXPECT_EQ(sent.Attenuation0, 1.0f);
        EXPECT_EQ(sent.Attenuation1, 0.0f);
        EXPECT_EQ(sent.Theta, 0.0f);
        EXPECT_EQ(LightOn(0), 1);
        // Sending a light clears its modified mark.
        EXPECT_EQ(light.IsModified(), 0);
        // Frees slot 0 so that the next case lands there again, and lets go of the light before it
        // leaves scope.
        system->RemoveLight(&light);
        EXPECT_EQ(LightOn(0), 0);
    }
}

TEST_F(PD3D81StatesTest, SixteenSlotsTheLowestFreeFirstAndTheSeventeenthThrows)
{
    // Each light has its own range, so the device's table shows which light went to which slot.
    std::vector<std::unique_ptr<PLight>> lights;
    for (int i = 0; i < 17; ++i)
    {
        lights.push_back(std::make_unique<PLight>());
        lights.back()->SetRange(static_cast<float>(10 * (i + 1)));
    }
    // A disabled light still takes a slot and has its data sent; it shows as "40-" in the tables
    // below.
    lights[3]->SetEnable(0);
    for (int i = 0; i < 16; ++i)
    {
        system->AddLight(lights[i].get());
    }
    EXPECT_EQ(ThrownMessage([&] { system->AddLight(lights[16].get()); }),
              "AddLight(): There are no free light slots");
    for (uint32_t slot = 0; slot < 16; ++slot)
    {
        EXPECT_EQ(system->GetLightSlot(slot), lights[slot].get()) << slot;
    }
    // An index past the last slot yields null and does not throw.
    EXPECT_EQ(system->GetLightSlot(16), nullptr);
    EXPECT_EQ(DeviceLights(),
              "10+ 20+ 30+ 40- 50+ 60+ 70+ 80+ 90+ 100+ 110+ 120+ 130+ 140+ 150+ 160+");

    // Removal only switches the device light off. Its old data stays behind, so ranges 60 and 100
    // remain in the table with a minus.
    system->RemoveLight(lights[5].get());
    system->RemoveLight(lights[9].get());
    EXPECT_EQ(DeviceLights(),
              "10+ 20+ 30+ 40- 50+ 60- 70+ 80+ 90+ 100- 110+ 120+ 130+ 140+ 150+ 160+");
    // Slots 5 and 9 are both free, and the lower one is taken. The light refused earlier now fits,
    // and its range 170 replaces 60.
    system->AddLight(lights[16].get());
    EXPECT_EQ(system->GetLightSlot(5), lights[16].get());
    EXPECT_EQ(system->GetLightSlot(9), nullptr);
    EXPECT_EQ(DeviceLights(),
              "10+ 20+ 30+ 40- 50+ 170+ 70+ 80+ 90+ 100- 110+ 120+ 130+ 140+ 150+ 160+");

    // Every held light is switched off on the device, the free slot is left alone.
    backend->ClearLog();
    system->RemoveAllLights();
    // Sixteen slots less the free slot 9 makes fifteen; the disabled light in slot 3 is held and
    // so is counted.
    EXPECT_EQ(backend->CountCalls("LightEnable"), 15u);
    EXPECT_EQ(backend->CountCalls("SetLight"), 0u);
    for (uint32_t slot = 0; slot < 16; ++slot)
    {
        EXPECT_EQ(system->GetLightSlot(slot), nullptr) << slot;
    }
    EXPECT_EQ(DeviceLights(),
              "10- 20- 30- 40- 50- 170- 70- 80- 90- 100- 110- 120- 130- 140- 150- 160-");
}

TEST_F(PD3D81StatesTest, ALightAddedTwiceHoldsOneSlot)
{
    PLight light;
    PLight other;
    system->AddLight(&light);
    light.SetDiffuse(PRGBA(0.25f, 0.25f, 0.25f, 1.0f));
    // Adding a held light again reuses its slot and resends its data, which is how the new diffuse
    // colour reaches the device. The next light therefore gets slot 1, not 2.
    system->AddLight(&light);
    system->AddLight(&other);

    EXPECT_EQ(system->GetLightSlot(0), &light);
    EXPECT_EQ(system->GetLightSlot(1), &other);
    EXPECT_TRUE(ColourIs(SentLight(0).Diffuse, 0.25f, 0.25f, 0.25f, 1.0f));
    system->RemoveLight(&light);
    EXPECT_EQ(system->GetLightSlot(0), nullptr);
    EXPECT_EQ(system->GetLightSlot(2), nullptr);
}

TEST_F(PD3D81StatesTest, UnknownLightsAreIgnoredByRemoveAndRefusedByModify)
{
    PLight held;
    PLight stranger;
    system->AddLight(&held);
    backend->ClearLog();

    // Removing a light that holds no slot is a silent no-op, whereas modifying one throws.
    system->RemoveLight(&stranger);
    EXPECT_EQ(backend->CountCalls("LightEnable"), 0u);
    EXPECT_EQ(ThrownMessage([&] { system->ModifyLight(&stranger); }),
              "ModifyLight(): Couldn't locate specified light");

    held.SetEnable(0);
    // Changes to a held light are pushed by ModifyLight, which passes on the enable state too and
    // clears the modified mark.
    system->ModifyLight(&held);
    EXPECT_EQ(LightOn(0), 0);
    EXPECT_EQ(held.IsModified(), 0);
}

TEST_F(PD3D81StatesTest, LightFailuresThrowAndKeepTheSlot)
{
    PLight light;
    backend->FailCall("SetLight", 1, D3DERR_INVALIDCALL);
    EXPECT_EQ(ThrownMessage([&] { system->AddLight(&light); }), "Direct3D: Cannot set the light");
    // The slot is assigned before the device call and is not rolled back when that call fails, so
    // a caller that catches the exception still has a held light to modify or remove.
    EXPECT_EQ(system->GetLightSlot(0), &light);

    backend->FailCall("LightEnable", 1, D3DERR_INVALIDCALL);
    // Getting the enable error, and not the one about a light that can't be located, confirms that
    // ModifyLight found the light left by the failed add.
    EXPECT_EQ(ThrownMessage([&] { system->ModifyLight(&light); }),
              "Direct3D: Cannot enable/disable the light");
    EXPECT_EQ(system->GetLightSlot(0), &light);
}

TEST_F(PD3D81StatesTest, HeldLightsAreSentAgainAfterAReset)
{
    PRenderWindow* const window = system->Init(nullptr, 800, 600, 32, 1, 0, 0);
    PLight first;
    PLight second;
    system->AddLight(&first);
    system->AddLight(&second);
    // Leaves slot 0 free below a held slot 1, so the test can tell resending held lights from
    // resending every slot.
    system->RemoveLight(&first);
    backend->ClearLog();

    system->ChangeMode(window, 1024, 768, 1);

    const std::vector<d3d8::RecordedCall> sent = backend->CallsNamed("SetLight");
    ASSERT_EQ(sent.size(), 1u);
    // The first argument is the light index. The surviving light keeps index 1 across the mode
    // change and does not move down into the free slot 0.
    EXPECT_EQ(sent[0].args[0], 1.0);
    EXPECT_EQ(LightOn(1), 1);
}
