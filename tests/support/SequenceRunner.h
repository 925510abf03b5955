// SPDX-License-Identifier: LGPL-2.1-or-later
// Runs a row of the request sequences (RequestSequences.h) through a host's exports and checks
// where it leaves playback, with GoogleTest's assertions. Each build's suite supplies the host:
// the Linux one calls libtarquen.so and reads the video window with XGetImage, the Windows one
// calls Tarquen.dll and reads its snapshots. The test's thread, which made the host's windows,
// makes every call.
#pragma once

#include "RequestSequences.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace tqtest {

class SequenceHost {
public:
    virtual ~SequenceHost() = default;

    // Tarquen_MediaLoad of the frames fixture into the video window; its result.
    virtual int32_t LoadFrames() = 0;
    // The exports of the same names.
    virtual int32_t MediaState(int32_t request) = 0;
    virtual int32_t SetPosition(uint64_t position) = 0;
    virtual int32_t SetRate(float rate) = 0;
    virtual uint8_t GetState() = 0;
    virtual int64_t GetPos() = 0;
    virtual float GetMaxPlayRate() = 0;

    // Where playback is: the clock's position and the frame number the picture shows.
    virtual Where Look() = 0;
    // Lets `span` pass (a Windows host handles its thread's messages meanwhile).
    virtual void Idle(std::chrono::milliseconds span) = 0;
    // Until the owner window's latest caption is `caption`, at most `timeout`.
    virtual bool WaitForLastCaption(const std::string& caption, std::chrono::milliseconds timeout) = 0;
    // Every caption the owner window was given, for a failure's message.
    virtual std::string Captions() = 0;
    // The sound at the null sink; asked for only by a row whose start must be prompt.
    virtual SinkSound& Sink() = 0;
    // Whether Look sees the picture a held (paused or stopped) video shows: a look that reads the
    // frames the renderer presented sees none for a video held before its first frame.
    virtual bool LooksAtAHeldPicture() { return true; }
    // Why a close may take the player's whole close wait here (a gap of the platform, naming its
    // proof), or empty when it may not.
    virtual std::string WhyACloseTakesItsWait() { return std::string(); }
};

// Runs the row's steps, then expects what it leaves.
void RunSequence(const SequenceCase& row, SequenceHost& host);

}  // namespace tqtest
