// SPDX-License-Identifier: LGPL-2.1-or-later
// What a session gives back between files: the heap memory its pipeline freed goes back to the
// system once the pipeline is disposed of, on the session's own thread.
#include "SessionTestSupport.h"

#include <dlfcn.h>
#include <malloc.h>

namespace {

using namespace std::chrono_literals;

std::mutex trimsMutex;
std::vector<std::thread::id> trimThreads;  // guarded by trimsMutex: who called malloc_trim, in order

std::vector<std::thread::id> TrimsSince(size_t from) {
    std::lock_guard<std::mutex> lock(trimsMutex);
    return std::vector<std::thread::id>(
        trimThreads.begin() + static_cast<std::ptrdiff_t>(std::min(from, trimThreads.size())), trimThreads.end());
}

size_t TrimCount() {
    std::lock_guard<std::mutex> lock(trimsMutex);
    return trimThreads.size();
}

}  // namespace

class SessionMemoryTest : public SessionTest {
protected:
    // Opens fixture and hands its topology to the playing session, which replaces its pipeline;
    // waits until the new one is ready.
    void LoadNextAndWaitReady(const char* fixture) {
        const size_t from = recorder_->Events().size();
        OpenedMedia next;
        ASSERT_OK(OpenMedia(FixturePath(fixture), RendererKind::Real, &next));
        ASSERT_OK(session_->SetTopology(MFSESSION_SETTOPOLOGY_IMMEDIATE, next.topology.Get()));
        const int ready = recorder_->WaitFor(MESessionTopologyStatus, 10s, from);
        media_.source->Shutdown();
        media_ = next;
        ASSERT_GE(ready, 0) << "no MESessionTopologyStatus for " << fixture;
        ASSERT_EQ(UINT32(MF_TOPOSTATUS_READY), recorder_->Events()[ready].topologyStatus);
    }
};

// The program's own definition comes first in symbol look-up, so the platform library's calls
// land here; they go on to the C library's.
extern "C" int malloc_trim(size_t pad) {
    static auto* const next = reinterpret_cast<int (*)(size_t)>(dlsym(RTLD_NEXT, "malloc_trim"));
    {
        std::lock_guard<std::mutex> lock(trimsMutex);
        trimThreads.push_back(std::this_thread::get_id());
    }
    return next ? next(pad) : 0;
}

TEST_F(SessionMemoryTest, ClosingGivesTheFreedMemoryBackOnTheSessionsThreadBeforeClosedIsAnswered) {
    ASSERT_NO_FATAL_FAILURE(LoadAndWaitReady("h264_aac.mp4"));
    ASSERT_NO_FATAL_FAILURE(StartAndWait());
    const size_t before = TrimCount();
    ASSERT_OK(session_->Close());
    ASSERT_GE(recorder_->WaitFor(MESessionClosed, 5s), 0);
    const std::vector<std::thread::id> trims = TrimsSince(before);
    ASSERT_FALSE(trims.empty()) << "the pipeline's freed memory stayed in the heap";
    for (std::thread::id thread : trims) EXPECT_NE(std::this_thread::get_id(), thread) << "the caller's thread trimmed";
}

TEST_F(SessionMemoryTest, ANewTopologyGivesBackTheMemoryOfThePipelineItReplaces) {
    ASSERT_NO_FATAL_FAILURE(LoadAndWaitReady("h264_aac.mp4"));
    ASSERT_NO_FATAL_FAILURE(StartAndWait());
    const size_t before = TrimCount();
    ASSERT_NO_FATAL_FAILURE(LoadNextAndWaitReady("tone.mp3"));
    const std::vector<std::thread::id> trims = TrimsSince(before);
    EXPECT_FALSE(trims.empty()) << "the replaced pipeline's freed memory stayed in the heap";
    for (std::thread::id thread : trims) EXPECT_NE(std::this_thread::get_id(), thread) << "the caller's thread trimmed";
}
