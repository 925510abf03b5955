// The attack suite's harness: tables of cases, each one a host's attack on the real library, each
// run in a child process of its own. A case holds when its child ends normally within the case's
// bound with its checks passed and no sanitizer report; a crash, a sanitizer report, a failed check
// or a call that does not return (the child still running at the bound) fails it.
//
// A file of cases builds its table and hands it to TQ_ATTACK_CASES(Group, table): the parent test
// Group/AttackCase.HoldsInItsOwnProcess/<name> runs the child Group/AttackChild.DISABLED_Run/<name>.
#pragma once

#include "TarquenLibrary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

typedef struct _XDisplay Display;
typedef unsigned long Window;

// What a case works with: the exports, an owner and a video window on $DISPLAY (0 without a
// display), the media fixtures and a directory of its own. It starts without a player; whatever
// player the case leaves is freed after it.
class TAttackHost {
public:
    TAttackHost();
    ~TAttackHost();
    TAttackHost(const TAttackHost&) = delete;
    TAttackHost& operator=(const TAttackHost&) = delete;

    const TarquenLibrary& t;
    Display* display = nullptr;  // the case's own connection, never the library's
    Window owner = 0, video = 0;

    // The generated medium of that name in TQ_FIXTURES.
    static std::string Fixture(const std::string& name);
    static std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }
    // Tarquen_MediaLoad of a name into the video window.
    int32_t Load(const std::string& name);
    // Polls condition every 10 ms until it holds or timeout passes; whether it held.
    static bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout);
    static bool WaitForState(uint8_t state, std::chrono::milliseconds timeout);
    // A directory of this child, removed with its contents afterwards.
    const std::string& TempDir();

private:
    std::string tempDir_;
};

// The player states a case may start from, each reached through the exports.
enum class TAttackState { NoPlayer, Empty, FailedOpen, Playing, Paused, Closed, CapturePlaying, Freed };
const char* AttackStateName(TAttackState state);
// Brings the host into state (a fatal test failure when it cannot).
void EnterState(TAttackHost& host, TAttackState state);
// The player states Tarquen_GetState may give with a player (never 5) or without one (8).
bool IsStateCode(uint8_t state);

struct TAttackCase {
    std::string Name;  // letters, digits and underscores
    std::function<void(TAttackHost&)> Run;
    std::chrono::seconds Bound{60};  // the whole child, start-up and tear-down included
    std::vector<std::string> Env{};  // changes to the child's environment ("NAME=value")
};

// The environment of a child whose allocations LeakSanitizer checks at its exit (the sanitizer
// tree; the normal tree ignores it), with the suppressions of lsan.supp beside this file.
std::vector<std::string> LeakCheckedEnv();

// gtest prints a case by its name.
inline void PrintTo(const TAttackCase& c, std::ostream* os) { *os << c.Name; }

class AttackCase : public ::testing::TestWithParam<TAttackCase> {};
class AttackChild : public ::testing::TestWithParam<TAttackCase> {};
std::string AttackCaseName(const ::testing::TestParamInfo<TAttackCase>& info);

#define TQ_ATTACK_CASES(group, table)                                                            \
    INSTANTIATE_TEST_SUITE_P(group, AttackCase, ::testing::ValuesIn(table), AttackCaseName); \
    INSTANTIATE_TEST_SUITE_P(group, AttackChild, ::testing::ValuesIn(table), AttackCaseName)
