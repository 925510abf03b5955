// The services and the channel levels are replaced on the work-queue thread while the host uses
// them. Run under the sanitizers, this catches a service used after its release or a level
// written past the array.
#include "EngineFixture.h"

#include <atomic>
#include <thread>

TEST_F(Engine, HostCallsWhileTheEventThreadReplacesTheServices) {
    Init();
    LoadAndPlay();
    FakeSession* session = Session();
    std::atomic<bool> done{false};
    std::thread events([&] {
        for (int i = 0; i < 300; ++i) {
            // Each ready event drops the old services and takes fresh ones.
            session->Volume = Make<FakeStreamVolume>(i % 2 ? 6u : 2u);
            session->Display = Make<FakeDisplay>();
            session->RateSupport = Make<FakeRateSupport>();
            session->RateControl = Make<FakeRateControl>();
            EXPECT_HR(S_OK, session->DeliverTopologyReady());
            EXPECT_HR(S_OK, session->Deliver(MESessionStarted));
        }
        done = true;
    });
    int calls = 0;
    while (!done) {
        EXPECT_EQ(Tarquen_SetVolumeChannels(calls % 120), -1);
        EXPECT_EQ(Tarquen_SetVideoWindowResize(), -1);
        EXPECT_EQ(Tarquen_SetVideoAspectRatioMode(1), -1);
        EXPECT_EQ(Tarquen_RepaintVideo(), -1);
        Player().SetState(stPaused);  // rate changes without the first-change pause
        EXPECT_EQ(Tarquen_SetRate(1.0f + static_cast<float>(calls % 3)), -1);
        Player().SetState(stPlaying);
        UINT32 channels = Tarquen_GetSoundChannels();
        EXPECT_TRUE(channels == 0 || channels == 2 || channels == 6) << channels;
        ++calls;
    }
    events.join();
}
