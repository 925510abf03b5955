// SPDX-License-Identifier: LGPL-2.1-or-later
// Renderer activation objects: one renderer per activation object until it is shut down.
#include "MfTestSupport.h"
#include "platform/src/mf/MfInternal.h"

namespace {

using Factory = HRESULT (*)(IMFActivate**);

// Both creators are brought to one Factory signature, so the parameterized test can run the same
// steps on either. The video creator's extra first argument is fixed to null here.
HRESULT AudioActivate(IMFActivate** a) { return MFCreateAudioRendererActivate(a); }
HRESULT OffscreenVideoActivate(IMFActivate** a) { return MFCreateVideoRendererActivate(nullptr, a); }

class RendererActivateTest : public ::testing::TestWithParam<Factory> {
protected:
    // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no activation runs after a
    // failed MFStartup.
    void SetUp() override { ASSERT_HR(S_OK, MFStartup(MF_VERSION, 0)); }
    void TearDown() override { EXPECT_HR(S_OK, MFShutdown()); }
};

}  // namespace

TEST_P(RendererActivateTest, ActivatesOnceAndAgainAfterShutdown) {
    ComPtr<IMFActivate> activate;
    ASSERT_HR(S_OK, GetParam()(activate.GetAddressOf()));
    ComPtr<ITqRenderer> first, second;
    ASSERT_HR(S_OK, activate->ActivateObject(IID_ITqRenderer, reinterpret_cast<void**>(first.GetAddressOf())));
    ASSERT_HR(S_OK, activate->ActivateObject(IID_ITqRenderer, reinterpret_cast<void**>(second.GetAddressOf())));
    // Asking again before a shutdown must hand back the renderer already made, not build a second
    // one.
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_NE(nullptr, first->SinkElement());
    ComPtr<IUnknown> unknown;
    EXPECT_HR(S_OK, activate->ActivateObject(IID_IUnknown, reinterpret_cast<void**>(unknown.GetAddressOf())));
    ComPtr<IMFMediaSource> wrong;
    EXPECT_HR(E_NOINTERFACE,
              activate->ActivateObject(IID_IMFMediaSource, reinterpret_cast<void**>(wrong.GetAddressOf())));
    EXPECT_FALSE(wrong);

    // These references go first, so that the count taken next changes only by what ShutdownObject
    // releases.
    unknown.Reset();
    second.Reset();
    ULONG held = RefCount(first.Get());
    EXPECT_HR(S_OK, activate->ShutdownObject());
    EXPECT_EQ(held - 1, RefCount(first.Get())) << "the activation object let its renderer go";
    ASSERT_HR(S_OK, activate->ActivateObject(IID_ITqRenderer, reinterpret_cast<void**>(second.GetAddressOf())));
    // The comparison means something because first still holds the old renderer: its address
    // cannot be reused for the new one.
    EXPECT_NE(first.Get(), second.Get()) << "a new renderer after shutdown";
    EXPECT_HR(S_OK, activate->DetachObject());
}

INSTANTIATE_TEST_SUITE_P(Renderers, RendererActivateTest, ::testing::Values(&AudioActivate, &OffscreenVideoActivate));

// A plain TEST, not the fixture: it makes no MFStartup call of its own before creating the
// objects.
TEST(RendererActivate, ActivationObjectsCarryAttributes) {
    ComPtr<IMFActivate> activate;
    ASSERT_HR(S_OK, MFCreateVideoRendererActivate(nullptr, activate.GetAddressOf()));
    EXPECT_HR(S_OK, activate->SetUINT32(MF_TOPONODE_STREAMID, 3));
    UINT32 v = 0;
    EXPECT_HR(S_OK, activate->GetUINT32(MF_TOPONODE_STREAMID, &v));
    EXPECT_EQ(3u, v);
    EXPECT_HR(E_POINTER, MFCreateAudioRendererActivate(nullptr));
}
