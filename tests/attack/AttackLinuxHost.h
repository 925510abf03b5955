// SPDX-License-Identifier: LGPL-2.1-or-later
// The Linux build's part of the attack cases (AttackCase.h): the real libtarquen.so through its
// exports (TQ_LIBRARY), an owner and a video window on $DISPLAY (0 without a display), the media of
// TQ_FIXTURES, and each case in a child process of its own. The parent test
// Group/AttackCase.HoldsInItsOwnProcess/<name> runs the child Group/AttackChild.DISABLED_Run/<name>;
// a crash, a sanitizer report, a failed check or a call that does not return (the child still
// running at the bound) fails it.
// Included by AttackCase.h.
#pragma once

#include "SilentServer.h"
#include "TarquenLibrary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

typedef struct _XDisplay Display;
typedef unsigned long Window;

using TAttackExports = TarquenLibrary;

// The bound of a case's child, start-up and tear-down included, unless the case names its own.
constexpr std::chrono::seconds kAttackCaseBound{60};

// A name whose load stays in its source's resolution until Release: an http URL of a server that
// takes the connection and never answers.
class TStallingName {
public:
    explicit TStallingName(TAttackHost&) {}
    std::string Name() const { return server_.Url("http"); }
    // The load's source is resolving it: its connection has reached the server.
    bool WaitUntilReached(std::chrono::milliseconds timeout) { return server_.WaitForClient(timeout); }
    // Closes the connection: the resolution fails at once.
    void Release() { server_.Close(); }

private:
    TSilentServer server_;
};

// The environment of a child whose allocations LeakSanitizer checks at its exit (the sanitizer
// tree; the normal tree ignores it), with the suppressions of lsan.supp beside this file.
std::vector<std::string> LeakCheckedEnv();

class AttackChild : public ::testing::TestWithParam<TAttackCase> {};

#define TQ_ATTACK_CASES(group, table)                                                        \
    INSTANTIATE_TEST_SUITE_P(group, AttackCase, ::testing::ValuesIn(table), AttackCaseName); \
    INSTANTIATE_TEST_SUITE_P(group, AttackChild, ::testing::ValuesIn(table), AttackCaseName)
