// SPDX-License-Identifier: LGPL-2.1-or-later
// The fixture of the engine suite: a clean script and world for each test, the ole32 pointers the
// load sequence would set, the player reached through the exports, and the checks every test
// ends with (no scripted object outlives the player).
#pragma once

#include "Fakes.h"
#include "MF_Unit/MfPlayerClass.h"
#include "MF_Unit/SessionRetirement.h"
#include "MfPlayerProbe.h"
#include "api/ExportFrame.h"

#include <HrAssert.h>
#include <InternalFailure.h>
#include <Ole32Procs.h>
#include <gtest/gtest.h>

#include "include/tarquen.h"

#include <chrono>
#include <functional>
#include <thread>

bool ScriptedEventSignalled(HANDLE h);
bool ScriptedEventAlive(HANDLE h);

inline BOOL WINAPI TestIsEqualGUID(REFGUID a, REFGUID b) { return a == b ? TRUE : FALSE; }

using Captions = std::vector<std::string>;

// A window handle the tests name by a number (an integer on Linux, a pointer on Windows).
inline TARQUEN_HWND WindowNumbered(uintptr_t number) { return (TARQUEN_HWND)number; }

class Engine : public ::testing::Test {
protected:
    const HWND kOwner = reinterpret_cast<HWND>(0x100001);
    const HWND kVideo = reinterpret_cast<HWND>(0x100002);

    void SetUp() override {
        Script::Get().Clear();
        World::Get().Reset();
        pIsEqualGUID = &TestIsEqualGUID;
        ASSERT_EQ(FakesAlive().load(), 0);
    }
    void TearDown() override {
        if (MfPlayer) {
            EXPECT_EQ(Tarquen_Free(), -1);
        }
        World::Get().Reset();
        EXPECT_EQ(FakesAlive().load(), 0) << "a scripted object outlived the player";
        Script::Get().Clear();
    }

    void Init() {
        ASSERT_EQ(Tarquen_Init(reinterpret_cast<TARQUEN_HWND>(kOwner), 0), -1);
        ASSERT_NE(MfPlayer, nullptr);
    }
    TMfPlayerProbe Probe() const { return TMfPlayerProbe(MfPlayer); }
    TMfPlayer& Player() const { return *MfPlayer; }
    FakeSession* Session() const { return World::Get().Session(); }

    // Loads a file through the export; the open's own calls and captions are cleared first.
    int32_t Load(const TqWideChar* name = TQ_WIDE("/media/clip.mp4")) {
        return Tarquen_MediaLoad(reinterpret_cast<TARQUEN_HWND>(kVideo), name, 0);
    }
    // Loads and lets the session report what a playing medium reports.
    void LoadAndPlay() {
        ASSERT_EQ(Load(), -1);
        ASSERT_NE(Session(), nullptr);
        EXPECT_HR(S_OK, Session()->Deliver(MESessionTopologySet));
        EXPECT_HR(S_OK, Session()->DeliverTopologyReady());
        EXPECT_HR(S_OK, Session()->Deliver(MESessionStarted));
        ASSERT_EQ(Tarquen_GetState(), stPlaying);
    }
    void ClearLog() {
        Script::Get().ClearCalls();
        Script::Get().ClearCaptions();
    }
    Captions CaptionsSeen() const { return Script::Get().Captions(); }
    bool Called(const std::string& name) const { return Script::Get().Called(name); }
    // What the player let go of is closed and shut down on the retirement's thread.
    static bool DrainRetirement() { return SessionRetirement().Drain(3000); }
    static bool WaitUntil(const std::function<bool()>& condition) {
        for (int i = 0; i < 300 && !condition(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return condition();
    }
};
