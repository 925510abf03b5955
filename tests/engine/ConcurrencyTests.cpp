// SPDX-License-Identifier: LGPL-2.1-or-later
// The services and the channel levels are replaced on the work-queue thread while the host uses
// them. Run under the sanitizers, this catches a service used after its release or a level
// written past the array.
#include "EngineFixture.h"

#include <atomic>
#include <future>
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
        Probe().SetState(stPaused);  // rate changes without the first-change pause
        EXPECT_EQ(Tarquen_SetRate(1.0f + static_cast<float>(calls % 3)), -1);
        Probe().SetState(stPlaying);
        UINT32 channels = Tarquen_GetSoundChannels();
        EXPECT_TRUE(channels == 0 || channels == 2 || channels == 6) << channels;
        ++calls;
    }
    events.join();
}

// A load lets the host's other calls in while its source resolves. One that overtakes it (here a
// second load from another thread, which would otherwise wait for the whole resolution) decides;
// the first load ends without touching what the second opened.
TEST_F(Engine, ALoadOvertakenWhileItsSourceResolvesLeavesTheNewerOneAlone) {
    Init();
    std::atomic<int> resolutions{0};
    Script::Get().OnCall("Resolver.CreateObjectFromURL", [&] {
        if (resolutions++ > 0) return;  // the second load's own
        std::thread([&] {
            EXPECT_EQ(Load(TQ_WIDE("/media/second.mp4")), -1);
            EXPECT_HR(S_OK, Session()->Deliver(MESessionTopologySet));
        }).join();
    });
    ClearLog();
    ASSERT_EQ(Load(TQ_WIDE("/media/first.mp4")), -1);
    EXPECT_EQ(Tarquen_GetState(), stPlaying);
    EXPECT_EQ(CaptionsSeen().back(), "PLAYING...");
    EXPECT_EQ(Probe().FileName(), "/media/second.mp4");
    ASSERT_EQ(World::Get().Sources.size(), 2u);
    EXPECT_EQ(Probe().Source(), World::Get().Sources[0].Get()) << "the second load's source";
    EXPECT_TRUE(Called("Source.Shutdown")) << "the first load's source, not used";
}

// The overtaken load ends while the second is still open: the Play that the second session's
// topology-set event holds back still waits for the second open's own end.
TEST_F(Engine, AnOvertakenLoadEndingDuringTheNewerOpenLeavesItsPlayHeldBack) {
    Init();
    std::atomic<int> resolutions{0};
    std::promise<void> secondResolving, firstEnded;
    std::thread second;
    Script::Get().OnCall("Resolver.CreateObjectFromURL", [&] {
        if (resolutions++ == 0) {
            second = std::thread([&] { EXPECT_EQ(Load(TQ_WIDE("/media/second.mp4")), -1); });
            secondResolving.get_future().wait();
        } else {
            secondResolving.set_value();
            firstEnded.get_future().wait();
        }
    });
    // The session reports the topology right when it is handed over, before the open has ended.
    Script::Get().OnCall("Session.SetTopology",
                         [] { std::thread([] { World::Get().Session()->Deliver(MESessionTopologySet); }).join(); });
    ASSERT_EQ(Load(TQ_WIDE("/media/first.mp4")), -1);
    firstEnded.set_value();
    second.join();
    EXPECT_EQ(Tarquen_GetState(), stPlaying);
    EXPECT_EQ(CaptionsSeen().back(), "PLAYING...");
}

// Tarquen_Free from another thread while a load's source resolves: the framework is shut down once
// the load has ended, never under the resolution.
TEST_F(Engine, AFreeDuringAResolutionShutsTheFrameworkDownAfterTheLoad) {
    Init();
    Script::Get().OnCall("Resolver.CreateObjectFromURL", [&] {
        std::thread([] { EXPECT_EQ(Tarquen_Free(), -1); }).join();
        EXPECT_EQ(World::Get().Shutdowns, 0) << "shut down under the resolution";
    });
    EXPECT_EQ(Load(), -1);
    ASSERT_TRUE(DrainRetirement());
    EXPECT_EQ(World::Get().Shutdowns, 1);
    EXPECT_EQ(World::Get().Startups, 1);
}
