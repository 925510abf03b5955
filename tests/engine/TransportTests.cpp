// SPDX-License-Identifier: LGPL-2.1-or-later
// Transport: the state requests, seeks, the position and its time text.
#include "EngineFixture.h"

#include <array>
#include <cstring>
#include <functional>
#include <string>

// Checks how state requests and seeks turn into session calls, captions and states, and how clock
// values become a position and a time text. The table tests load and play a medium, force a
// starting state through the probe, clear the log and then call an export. The requests and seeks
// here answer -1 even when nothing happens, so the effect has to be read from the log, the
// captions and the state. A close reported in the middle of a request must win over the state that
// request would have set.
struct RequestCase {
    TPlayerState from;
    int32_t request;
    const char* call;  // the session call expected, or null
    TPlayerState to;
};

class Requests : public Engine, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(Requests, MoveTheStateOnlyWhenAllowed) {
    const RequestCase& c = GetParam();
    Init();
    LoadAndPlay();
    // Sets the player's state alone, without a session call, so any starting state can be tried
    // without playing through to it. ClearLog follows so that just the request's own doing is
    // counted.
    Probe().SetState(c.from);
    ClearLog();
    EXPECT_EQ(Tarquen_MediaState(c.request), -1);
    EXPECT_EQ(Tarquen_GetState(), c.to);
    // An accepted request writes exactly one caption, even Play while already playing. In the
    // table 258 is 0x102, whose low byte 2 plays, while 0x100 has a low byte of 0 and is ignored.
    if (c.call) {
        EXPECT_TRUE(Called(c.call));
        ASSERT_EQ(CaptionsSeen().size(), 1u);
    } else {
        EXPECT_TRUE(Script::Get().Calls().empty());
        EXPECT_TRUE(CaptionsSeen().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Engine, Requests,
    ::testing::Values(
        RequestCase{stPlaying, 1, "Session.Stop", stStopped}, RequestCase{stPaused, 1, "Session.Stop", stStopped},
        RequestCase{stStopped, 1, nullptr, stStopped}, RequestCase{stOpening, 1, nullptr, stOpening},
        RequestCase{stPlaying, 257, "Session.Stop", stStopped},  // only the low byte counts
        RequestCase{stPlaying, 3, "Session.Pause", stPaused}, RequestCase{stPaused, 3, nullptr, stPaused},
        RequestCase{stStopped, 3, nullptr, stStopped}, RequestCase{stPaused, 2, "Session.Start:current", stPlaying},
        RequestCase{stStopped, 2, "Session.Start:current", stPlaying},
        RequestCase{stOpening, 2, "Session.Start:current", stPlaying},
        RequestCase{stReady, 2, "Session.Start:current", stPlaying},
        RequestCase{stPlaying, 2, "Session.Start:current", stPlaying},
        RequestCase{stPaused, 258, "Session.Start:current", stPlaying}, RequestCase{stEmpty, 2, nullptr, stEmpty},
        RequestCase{stClosed, 2, nullptr, stClosed}, RequestCase{stPlaying, 0, nullptr, stPlaying},
        RequestCase{stPlaying, 4, nullptr, stPlaying}, RequestCase{stPlaying, 5, nullptr, stPlaying},
        RequestCase{stPlaying, 6, nullptr, stPlaying}, RequestCase{stPlaying, 8, nullptr, stPlaying},
        RequestCase{stPlaying, 255, nullptr, stPlaying}, RequestCase{stPlaying, 0x100, nullptr, stPlaying}));

TEST_F(Engine, RefusedRequestsLeaveStateAndCaption) {
    Init();
    LoadAndPlay();
    for (const char* step : {"Session.Pause", "Session.Stop"}) {
        Script::Get().FailAt(step, MF_E_INVALIDREQUEST);
    }
    ClearLog();
    EXPECT_EQ(Probe().Pause(), FALSE);
    EXPECT_EQ(Probe().Stop(), FALSE);
    EXPECT_EQ(Tarquen_GetState(), stPlaying);
    // From stPaused a Play that wrongly moved the state would show. Forcing the state writes no
    // caption, so the check for no captions at the end still holds.
    Probe().SetState(stPaused);
    Script::Get().FailAt("Session.Start:current", MF_E_INVALIDREQUEST);
    EXPECT_EQ(Probe().Play(), FALSE);
    EXPECT_EQ(Tarquen_GetState(), stPaused);
    EXPECT_TRUE(CaptionsSeen().empty());
}

// Duration and position are unsigned, in units of 100 ns, so 30000000 is 3 s; start is the signed
// value handed to the session. A position of 30000001 is cut to 30000000. 0x8000000000000000 would
// be negative as a LONGLONG, so it has to be limited while still unsigned. With a duration of 0
// each seek goes to 0.
struct SeekCase {
    UINT64 duration;
    UINT64 position;
    LONGLONG start;
};

class Seeks : public Engine, public ::testing::WithParamInterface<SeekCase> {};

TEST_P(Seeks, StartAtTheClampedPositionThenFromThere) {
    const SeekCase& c = GetParam();
    World::Get().Duration = c.duration;
    Init();
    LoadAndPlay();
    ClearLog();
    // Drops the start made by LoadAndPlay, so that index 0 is the seek's first start.
    Session()->Starts.clear();
    EXPECT_EQ(Tarquen_SetPosition(c.position), -1);
    EXPECT_EQ(Script::Get().Calls(),
              std::vector<std::string>({"Session.Pause", "Session.Start:position", "Session.Start:current"}));
    ASSERT_EQ(Session()->Starts.size(), 2u);
    // VT_I8 carries a position to start from; VT_EMPTY, in the second start, tells Media
    // Foundation to go on from the current one.
    EXPECT_EQ(Session()->Starts[0].vt, VT_I8);
    EXPECT_EQ(Session()->Starts[0].hVal.QuadPart, c.start);
    EXPECT_EQ(Session()->Starts[1].vt, VT_EMPTY);
    EXPECT_EQ(CaptionsSeen(), Captions({"PAUSED...", "PLAYING...", "PLAYING..."}));
    EXPECT_EQ(Tarquen_GetState(), stPlaying);
}

INSTANTIATE_TEST_SUITE_P(Engine, Seeks,
                         ::testing::Values(SeekCase{30000000, 10000000, 10000000},
                                           SeekCase{30000000, 30000001, 30000000},
                                           SeekCase{30000000, 0x8000000000000000ull, 30000000},
                                           SeekCase{30000000, ~0ull, 30000000}, SeekCase{30000000, 0, 0},
                                           SeekCase{0, 50000000, 0}));

TEST_F(Engine, SeekWhilePausedOrStoppedPlays) {
    Init();
    LoadAndPlay();
    for (TPlayerState from : {stPaused, stStopped, stOpening}) {
        // Needed on every pass, since the seek before has left the player in stPlaying.
        Probe().SetState(from);
        ClearLog();
        EXPECT_EQ(Tarquen_SetPosition(5), -1);
        // A pause goes out just while the player is playing, so from these states the seek begins
        // with its first start and the PAUSED... caption is missing.
        EXPECT_FALSE(Called("Session.Pause"));
        EXPECT_EQ(CaptionsSeen(), Captions({"PLAYING...", "PLAYING..."}));
        EXPECT_EQ(Tarquen_GetState(), stPlaying);
    }
}

TEST_F(Engine, SeekAfterTheEndPlaysWhateverTheClosedSessionAnswers) {
    Init();
    LoadAndPlay();
    Session()->CloseAnswers = false;
    EXPECT_HR(S_OK, Session()->Deliver(MESessionEnded));
    EXPECT_HR(S_OK, Session()->Deliver(MESessionClosed));
    ASSERT_EQ(Tarquen_GetState(), stEmpty);
    // Both starts of the seek are refused, as by a session that is already closed. After the end
    // of the medium the player still has to show stPlaying.
    Script::Get().FailAt("Session.Start:position", MF_E_SHUTDOWN);
    Script::Get().FailAt("Session.Start:current", MF_E_SHUTDOWN);
    ClearLog();
    EXPECT_EQ(Tarquen_SetPosition(0), -1);
    EXPECT_EQ(Tarquen_GetState(), stPlaying);
    // One caption where a seek otherwise writes two: a refused Play writes none, so this one
    // belongs to the start at the position.
    EXPECT_EQ(CaptionsSeen(), Captions({"PLAYING..."}));
}

// The medium ends while the host's request is under way: the session's close, reported on the
// work-queue thread between the request's session call and its own state, stays the last word.
struct EndUnderRequestCase {
    const char* name;
    const char* endsDuring;  // the session call after which the close is reported
    std::function<int32_t()> request;
};

// GoogleTest finds this overload by argument lookup and prints the row's name in its messages; it
// would otherwise dump the bytes of the struct.
void PrintTo(const EndUnderRequestCase& c, std::ostream* os) { *os << c.name; }

class EndUnderRequest : public Engine, public ::testing::WithParamInterface<EndUnderRequestCase> {};

TEST_P(EndUnderRequest, LeavesThePlayerEmpty) {
    const EndUnderRequestCase& c = GetParam();
    Init();
    LoadAndPlay();
    bool ended = false;
    // The hook refers to locals of this test, so it must be taken off the session before they go.
    // That is done below, ahead of the last seek.
    Session()->WhileRequested = [&](const std::string& step) {
        // The flag is set before the delivery, so a repeated or nested call of the same step
        // cannot end the medium twice.
        if (ended || step != c.endsDuring) return;
        ended = true;
        EXPECT_HR(S_OK, Session()->Deliver(MESessionEnded));  // which closes the session
    };
    ClearLog();
    EXPECT_EQ(c.request(), -1);
    // Makes sure the named call really took place; otherwise the row would test an undisturbed
    // request.
    ASSERT_TRUE(ended);
    EXPECT_EQ(Tarquen_GetState(), stEmpty);
    ASSERT_FALSE(CaptionsSeen().empty());
    EXPECT_EQ(CaptionsSeen().back(), "EMPTY...");
    // From then on it is an ended medium: a seek plays whatever the closed session answers.
    Session()->WhileRequested = nullptr;
    EXPECT_EQ(Tarquen_SetPosition(0), -1);
    EXPECT_EQ(Tarquen_GetState(), stPlaying);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, EndUnderRequest,
    ::testing::Values(EndUnderRequestCase{"SeekBeyondTheEnd", "Session.Start:position",
                                          [] { return Tarquen_SetPosition(0x8000000000000000ull); }},
                      EndUnderRequestCase{"SeekEndingAtItsSecondStart", "Session.Start:current",
                                          [] { return Tarquen_SetPosition(0); }},
                      EndUnderRequestCase{"Play", "Session.Start:current", [] { return Tarquen_MediaState(2); }},
                      EndUnderRequestCase{"Pause", "Session.Pause", [] { return Tarquen_MediaState(3); }},
                      EndUnderRequestCase{"Stop", "Session.Stop", [] { return Tarquen_MediaState(1); }}),
    [](const ::testing::TestParamInfo<EndUnderRequestCase>& info) { return std::string(info.param.name); });

TEST_F(Engine, SeekWithoutSessionChangesNothing) {
    Init();
    // The inner method reports the missing session as an error, while the export further down
    // swallows it and answers -1.
    EXPECT_HR(MF_E_INVALIDREQUEST, Probe().StartAt(0));
    LoadAndPlay();
    Probe().Reset();
    ClearLog();
    EXPECT_EQ(Tarquen_SetPosition(100), -1);
    // Differs from a seek after the end of a medium, which also starts in stEmpty but plays,
    // because there the closed session is still held.
    EXPECT_EQ(Tarquen_GetState(), stEmpty);
    EXPECT_TRUE(CaptionsSeen().empty());
    EXPECT_TRUE(Script::Get().Calls().empty());
}

TEST_F(Engine, PositionComesFromTheClock) {
    Init();
    EXPECT_EQ(Tarquen_GetPos(), 0);
    LoadAndPlay();
    Session()->Clock->Time = 12345678;
    EXPECT_EQ(Tarquen_GetPos(), 12345678);
    // A clock that cannot be read counts as position 0; the last good value is not kept.
    Script::Get().FailAt("Clock.GetTime");
    EXPECT_EQ(Tarquen_GetPos(), 0);
}

// The buffer after Tarquen_GetTime, byte for byte: what was written and what was left.
using Buffer = std::array<uint8_t, 16>;
// The fill byte marks what was not written, so comparing whole buffers also uncovers a write past
// the text.
Buffer Filled() {
    Buffer b;
    b.fill(0xAB);
    return b;
}
// Builds the length byte, then the characters without a terminator, and leaves the rest at the
// fill value. For "00:01:05" that is 8, eight characters and seven untouched bytes. The text may
// have at most 15 characters.
Buffer Expected(const char* text) {
    Buffer b = Filled();
    size_t n = std::strlen(text);
    b[0] = static_cast<uint8_t>(n);
    std::memcpy(b.data() + 1, text, n);
    return b;
}

TEST_F(Engine, TimeTextIsALengthPrefixedStringAndNothingMore) {
    uint8_t big[300];
    std::memset(big, 0xAB, sizeof big);
    Tarquen_GetTime(big, 0);
    EXPECT_EQ(big[0], 0) << "without a player the buffer is emptied";
    // Just the length byte is written, so the old contents behind it remain.
    EXPECT_EQ(big[1], 0xAB);

    World::Get().Duration = 650000000;  // 65 s
    Init();
    LoadAndPlay();
    Session()->Clock->Time = 36610000000;  // 1 h 1 min 1 s
    Buffer b = Filled();
    // Selector 1 gives the length of the medium and 0 the position. The two times differ, so
    // mixing them up would show.
    Tarquen_GetTime(b.data(), 1);
    EXPECT_EQ(b, Expected("00:01:05"));
    b = Filled();
    Tarquen_GetTime(b.data(), 0);
    EXPECT_EQ(b, Expected("01:01:01"));
    b = Filled();
    Tarquen_GetTime(b.data(), 2);
    EXPECT_EQ(b, Filled()) << "an unknown selector leaves the buffer";
    // The buffer is not filled again, because the call before must have left it untouched.
    Tarquen_GetTime(b.data(), -1);
    EXPECT_EQ(b, Filled());
    Script::Get().FailAt("Clock.GetTime");
    Tarquen_GetTime(b.data(), 0);
    // The unreadable clock gives position 0, which is still written as a full text, unlike the
    // empty string given without a player.
    EXPECT_EQ(b, Expected("00:00:00"));
}
