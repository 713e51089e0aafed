/*
 * Checks which backend Direct3DCreate8 hands its object: the chosen factory first, then the
 * default one, then a recording backend of its own. Both factories are process-wide, so each test
 * puts them back before it ends, and the calls counted on each recording backend tell which one
 * answered.
 */
#include <memory>

#include <gtest/gtest.h>

#include "d3d8/D3D8Recording.h"

namespace
{

TEST(D3D8Factory, NeedsTheSdkVersionAndUsesTheChosenBackend)
{
    // A version one above the SDK's is enough for a null result.
    EXPECT_EQ(nullptr, Direct3DCreate8(D3D_SDK_VERSION + 1));

    auto backend = std::make_shared<d3d8::RecordingBackend>();
    backend->Script().description = "chosen";
    d3d8::SetBackendFactory([backend] { return backend; });
    IDirect3D8* direct3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(nullptr, direct3d);
    D3DADAPTER_IDENTIFIER8 identifier{};
    EXPECT_EQ(D3D_OK, direct3d->GetAdapterIdentifier(0, D3DENUM_NO_WHQL_LEVEL, &identifier));
    EXPECT_STREQ("chosen", identifier.Description);
    EXPECT_EQ(1u, backend->CountCalls("GetAdapterIdentifier"));
    direct3d->Release();

    // A factory may return no backend; creation then gives null and does not turn to the default.
    d3d8::SetBackendFactory([] { return std::shared_ptr<d3d8::D3D8Backend>(); });
    EXPECT_EQ(nullptr, Direct3DCreate8(D3D_SDK_VERSION));

    d3d8::SetBackendFactory({});
}

TEST(D3D8Factory, WithoutAChoiceTheDefaultServes)
{
    auto fallback = std::make_shared<d3d8::RecordingBackend>();
    const d3d8::BackendFactory before =
        d3d8::SetDefaultBackendFactory([fallback] { return fallback; });
    auto chosen = std::make_shared<d3d8::RecordingBackend>();
    // Setting a factory returns the one it replaces, empty here because the test before cleared
    // its choice.
    const d3d8::BackendFactory none = d3d8::SetBackendFactory([chosen] { return chosen; });
    EXPECT_FALSE(none);

    IDirect3D8* direct3d = Direct3DCreate8(D3D_SDK_VERSION);
    direct3d->GetAdapterCount();
    direct3d->Release();
    // The returned factory is the chosen one. From here the fallback answers, so both counts end
    // at 1.
    EXPECT_TRUE(d3d8::SetBackendFactory({}));
    direct3d = Direct3DCreate8(D3D_SDK_VERSION);
    direct3d->GetAdapterCount();
    direct3d->Release();
    EXPECT_EQ(1u, chosen->CountCalls("GetAdapterCount"));
    EXPECT_EQ(1u, fallback->CountCalls("GetAdapterCount"));
    // Without a default either, a recording backend of its own answers.
    d3d8::SetDefaultBackendFactory({});
    direct3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(nullptr, direct3d);
    D3DADAPTER_IDENTIFIER8 identifier{};
    EXPECT_EQ(D3D_OK, direct3d->GetAdapterIdentifier(0, D3DENUM_NO_WHQL_LEVEL, &identifier));
    EXPECT_STREQ(d3d8::AdapterScript().description.c_str(), identifier.Description);
    direct3d->Release();
    // Still 1: the last object no longer reached the fallback.
    EXPECT_EQ(1u, fallback->CountCalls("GetAdapterCount"));
    d3d8::SetDefaultBackendFactory(before);
}

} // namespace
