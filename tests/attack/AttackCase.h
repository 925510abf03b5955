// SPDX-License-Identifier: LGPL-2.1-or-later
// The attack suite: tables of cases, each one a host's attack on the real library. Both builds run
// the same tables, each with a host of its own: the Linux suite drives libtarquen.so with X11
// windows and runs each case in a child process of its own (AttackLinuxHost.h); the Windows suite
// drives Tarquen.dll under Wine and runs each case as a ctest test of its own, under a watchdog
// (windows/attack/AttackWindowsHost.h). A case holds when it ends within its bound with its checks
// passed: a crash, a failed check or a call that does not return fails it.
//
// A file of cases builds its table and hands it to TQ_ATTACK_CASES(Group, table), which each build
// defines.
#pragma once

#include <windows.h>
#include <gtest/gtest.h>

#include "include/tarquen.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// The library's wide text (UTF-16 in both builds).
using TWideText = std::basic_string<TARQUEN_WCHAR>;

class TAttackHost;
struct TAttackCase;

// Each build's part: TAttackExports (the exports as its host finds them), kAttackCaseBound,
// TStallingName, LeakCheckedEnv and TQ_ATTACK_CASES; its source file defines TAttackHost.
#ifdef _WIN32
#include "windows/attack/AttackWindowsHost.h"
#else
#include "AttackLinuxHost.h"
#endif

// What a case works with: the exports, an owner and a video window, the media fixtures and a
// directory of its own. It starts without a player; whatever player the case leaves is freed
// after it. Made on the case's thread, which thereby owns the windows; the exports may be called
// from any thread.
class TAttackHost {
public:
    TAttackHost();
    ~TAttackHost();
    TAttackHost(const TAttackHost&) = delete;
    TAttackHost& operator=(const TAttackHost&) = delete;

    const TAttackExports& t;
#ifndef _WIN32
    Display* display = nullptr;  // the case's own X connection, never the library's; null without one
#endif
    TARQUEN_HWND owner{}, video{};

    // The generated medium of that name.
    static std::string Fixture(const std::string& name);
    // UTF-16 of UTF-8 text (of ASCII on Linux, whose cases name nothing else).
    static TWideText Wide(const std::string& utf8);
    // Tarquen_MediaLoad of a name into the video window.
    int32_t Load(const std::string& name);
    // Polls condition until it holds or timeout passes; whether it held. On Windows the calling
    // thread's messages are handled meanwhile.
    static bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout);
    static bool WaitForState(uint8_t state, std::chrono::milliseconds timeout);
    // A directory of the case's own, removed with its contents afterwards.
    const std::string& TempDir();
    // Capture devices for the enumerations that follow: the Linux layer's virtual ones; the
    // system's under Wine, which offers none: a skip.
    void ProvideCaptureDevices(int cameras, int microphones);
    // A thread that closes the About box once it shows; none where nothing can show it.
    std::thread AboutBoxCloser();

private:
    std::string tempDir_;
};

struct TAttackCase {
    std::string Name;  // letters, digits and underscores
    std::function<void(TAttackHost&)> Run;
    std::chrono::seconds Bound{kAttackCaseBound};  // the whole case, start-up and tear-down included
    std::vector<std::string> Env{};                // changes to the environment of a Linux case's child ("NAME=value")
};

// The player states a case may start from, each reached through the exports.
enum class TAttackState { NoPlayer, Empty, FailedOpen, Playing, Paused, Closed, CapturePlaying, Freed };
const char* AttackStateName(TAttackState state);
// Brings the host into state; false when it could not (a fatal test failure) or the state cannot
// be had here (a skip).
bool EnterState(TAttackHost& host, TAttackState state);
// The player states Tarquen_GetState may give with a player (never 5) or without one (8).
bool IsStateCode(uint8_t state);
// Tarquen_MediaLoad of a generated medium, then the wait until it plays (a fatal failure if not).
void PlayFixture(TAttackHost& host, const std::string& fixture);

// gtest prints a case by its name.
inline void PrintTo(const TAttackCase& c, std::ostream* os) { *os << c.Name; }

class AttackCase : public ::testing::TestWithParam<TAttackCase> {};
std::string AttackCaseName(const ::testing::TestParamInfo<TAttackCase>& info);
