/*
 * Checks the recording backend that the fixture places behind a Direct3D 8 device. Calls made on
 * the device are read back from the backend as lines of text or counted by name. A chosen call can
 * be made to fail with a chosen code, and the device's later answers show the effect. The last
 * test formats a recorded call by itself, with no device.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "d3d8/D3D8Recording.h"
#include "support/D3D8Fixture.h"

namespace
{

using D3D8Recording = D3D8Fixture;

TEST_F(D3D8Recording, LogsEveryCallWithItsArguments)
{
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    const D3DVIEWPORT8 viewport{0, 0, 400, 300, 0, 0.5f};
    device->SetViewport(&viewport);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // Numbers are printed in decimal, so the colour 0xFF000000 reads 4278190080 and 1.0f reads 1.
    // The null rectangle pointer passed to Clear has no place in its line.
    const std::vector<std::string> expected = {
        "SetRenderState(" + std::to_string(D3DRS_CULLMODE) + ", 2)",
        "SetTextureStageState(0, 14, 3)",
        "SetViewport(0, 0, 400, 300, 0, 0.5)",
        "Clear(0, 1, 4278190080, 1, 0)",
    };
    EXPECT_EQ(expected, backend->Lines());
    EXPECT_EQ(1u, backend->CountCalls("Clear"));
    backend->ClearLog();
    EXPECT_TRUE(backend->Calls().empty());
}

TEST_F(D3D8Recording, FailsTheChosenOccurrenceOnly)
{
    // The first Reset passes and the second fails. The device then asks for a reset until the
    // third one succeeds.
    backend->FailCall("Reset", 2, D3DERR_DEVICELOST);
    D3DPRESENT_PARAMETERS p = WindowedParameters(640, 480);
    EXPECT_EQ(D3D_OK, device->Reset(&p));
    EXPECT_EQ(D3DERR_DEVICELOST, device->Reset(&p));
    EXPECT_EQ(D3DERR_DEVICENOTRESET, device->TestCooperativeLevel());
    EXPECT_EQ(D3D_OK, device->Reset(&p));
    EXPECT_EQ(D3D_OK, device->TestCooperativeLevel());
}

TEST_F(D3D8Recording, AFailedCallChangesNothing)
{
    backend->FailCall("SetRenderState", 0, E_FAIL);
    EXPECT_EQ(E_FAIL, device->SetRenderState(D3DRS_LIGHTING, 0));
    DWORD lighting = 0;
    device->GetRenderState(D3DRS_LIGHTING, &lighting);
    EXPECT_EQ(1u, lighting);

    // A match narrows the failure to the calls it accepts, and only those count occurrences.
    backend->FailCall("LockRect", 1, D3DERR_INVALIDCALL,
                      [](const d3d8::CallInfo& call)
                      { return call.args[2] == double(D3DLOCK_DISCARD); });
    // The plain lock does not match and is not counted, so the first discarding lock is occurrence
    // 1 and fails, while the second passes. The refused lock holds nothing and gets no unlock.
    IDirect3DTexture8* texture =
        MakeTexture(8, 8, D3DUSAGE_DYNAMIC, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, 0));
    EXPECT_EQ(D3D_OK, texture->UnlockRect(0));
    EXPECT_EQ(D3DERR_INVALIDCALL, texture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD));
    EXPECT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD));
    EXPECT_EQ(D3D_OK, texture->UnlockRect(0));
    texture->Release();
}

TEST(D3D8RecordedCall, TextPrintsIntegersWholeAndFractionsShort)
{
    d3d8::RecordedCall call;
    call.name = "Call";
    call.args = {0, 4294967295.0, -3, 0.25, 1e-3};
    EXPECT_EQ("Call(0, 4294967295, -3, 0.25, 0.001)", call.Text());
    call.args.clear();
    EXPECT_EQ("Call()", call.Text());
}

} // namespace
