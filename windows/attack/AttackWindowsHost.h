// SPDX-License-Identifier: LGPL-2.1-or-later
// The Windows build's part of the attack cases (tests/attack/AttackCase.h), a program run under
// Wine: Tarquen.dll loaded once with LoadLibrary and its exports found by name, as a host in another
// language finds them (windows/e2e/DllE2eHost.h), and an owner and a video window of the case's
// thread, which handles its messages whenever a case waits (the library's captions come to it as
// sent messages). Each case is a ctest test of its own, run on the program's main thread under a
// watchdog of its bound (CaseWatchdog.h).
//   tq_dll_attack_tests.exe --gtest_filter=CASE Tarquen.dll FIXTURES_FOLDER WORK_FOLDER
// Included by AttackCase.h.
#pragma once

#include "windows/e2e/DllE2eHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using TAttackExports = tqdll::TTarquen;

// The bound of a case, the player's tear-down included, unless the case names its own: a case
// under Wine takes a second, and up to 12 s when Wine starts its desktop for the first window.
constexpr std::chrono::seconds kAttackCaseBound{20};

// A name whose load stays in its source's resolution until Release: a WAV file whose header
// claims 2 GB of samples in a sparse file of 3 GB, which Wine's source reads for minutes before it
// resolves (still unresolved after 280 s). Wine's resolver reads no network name: an http URL of a
// server that never answers fails at once, without connecting.
class TStallingName {
public:
    explicit TStallingName(TAttackHost& h);
    std::string Name() const { return path_; }
    // The load's source is resolving it: the owner's caption says READY..., the load's new
    // session, which the load sends just before the resolution (the name stalls, so the session
    // stays READY).
    bool WaitUntilReached(std::chrono::milliseconds timeout);
    // Cuts the file to its header: the source's next read fails, and with it the resolution.
    void Release();

private:
    HWND owner_;
    std::string path_;
    bool released_ = false;
};

// The Windows build has no LeakSanitizer: none.
std::vector<std::string> LeakCheckedEnv();

#define TQ_ATTACK_CASES(group, table) \
    INSTANTIATE_TEST_SUITE_P(group, AttackCase, ::testing::ValuesIn(table), AttackCaseName)
