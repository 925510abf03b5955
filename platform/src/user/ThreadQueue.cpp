// SPDX-License-Identifier: LGPL-2.1-or-later
#include "user/ThreadQueue.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <unordered_map>

namespace tq {

namespace {

constexpr UINT kMinimumElapse = 10;
constexpr UINT kMaximumElapse = 0x7FFFFFFF;
const HWND kThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));

// The queues of all threads that have one, for posting and for killing timers from any thread.
struct Registry {
    std::mutex mutex;
    std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>> queues;
};

Registry& Queues() {
    static Registry* registry = new Registry();  // outlives the threads' own exit
    return *registry;
}

// Set when the thread's entry is gone. Trivial, so it stays readable to code that runs after the
// thread's destructors (a module unloaded at exit kills its timer then).
thread_local bool threadEnded = false;

// Owns the thread's entry in the registry; the queue goes when the thread ends.
struct ThreadEntry {
    std::shared_ptr<ThreadQueue> queue;
    DWORD threadId = 0;
    ~ThreadEntry() {
        threadEnded = true;
        if (!queue) return;
        std::lock_guard<std::mutex> lock(Queues().mutex);
        // The queue member still holds its reference here, so the queue cannot be destroyed before
        // the lock is released.
        Queues().queues.erase(threadId);
    }
};

thread_local ThreadEntry threadEntry;

// The thread's queue when it has one and has not ended.
ThreadQueue* ExistingQueue() { return threadEnded ? nullptr : threadEntry.queue.get(); }

std::atomic<UINT_PTR> nextThreadTimerId{1};
std::atomic<WindowDispatcher> windowDispatcher{nullptr};

int MakeEventFd() {
    // Non-blocking, so that a write to a full counter or a read of a drained one returns at once
    // instead of hanging the thread.
    const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
    return fd;
}

int PollTimeout(ThreadQueue::Clock::time_point deadline) {
    if (deadline == ThreadQueue::Clock::time_point::max()) return -1;
    // Rounds up: with 0.4 ms left, poll waits 1 ms. Rounding down would give 0 and spin until the
    // timer is due. A deadline already passed gives 0, and one too far off for an int is capped,
    // which only costs the caller another pass.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - ThreadQueue::Clock::now());
    return static_cast<int>(std::clamp<int64_t>(left.count(), 0, 0x7FFFFFFF));
}

}  // namespace

bool MessageFilter::Matches(HWND messageWindow, UINT message) const {
    if (hwnd == kThreadMessagesOnly && messageWindow) return false;
    if (hwnd && hwnd != kThreadMessagesOnly && messageWindow != hwnd) return false;
    // The range is inclusive. Only 0 and 0 together mean no limit: min 0x200 with max 0 takes
    // nothing.
    return (min == 0 && max == 0) || (message >= min && message <= max);
}

std::shared_ptr<ThreadQueue> ThreadQueue::OfCurrentThread() {
    if (threadEnded) throw std::logic_error("message call after the thread's end");
    if (!threadEntry.queue) {
        auto queue = std::make_shared<ThreadQueue>();
        const DWORD id = GetCurrentThreadId();
        std::lock_guard<std::mutex> lock(Queues().mutex);
        // Registered before the thread's entry is filled, so if the insertion throws, the entry
        // stays empty and the next call starts afresh.
        Queues().queues[id] = queue;
        threadEntry.threadId = id;
        threadEntry.queue = std::move(queue);
    }
    return threadEntry.queue;
}

std::shared_ptr<ThreadQueue> ThreadQueue::OfThread(DWORD threadId) {
    std::lock_guard<std::mutex> lock(Queues().mutex);
    auto it = Queues().queues.find(threadId);
    return it == Queues().queues.end() ? nullptr : it->second;
}

bool ThreadQueue::KillTimerOfAnyThread(HWND hwnd, UINT_PTR id) {
    // The caller's own timer goes first when several threads have one with the same window and id.
    if (ThreadQueue* own = ExistingQueue(); own && own->KillTimer(hwnd, id)) return true;
    std::vector<std::shared_ptr<ThreadQueue>> all;
    {
        std::lock_guard<std::mutex> lock(Queues().mutex);
        // Copying the pointers keeps the queues alive if their threads end meanwhile, and lets
        // KillTimer lock each queue after the registry is released.
        for (auto& entry : Queues().queues) all.push_back(entry.second);
    }
    for (auto& queue : all)
        if (queue->KillTimer(hwnd, id)) return true;
    return false;
}

ThreadQueue::ThreadQueue() : wakeFd_(MakeEventFd()) {}

ThreadQueue::~ThreadQueue() { close(wakeFd_); }

void ThreadQueue::Wake() {
    const uint64_t one = 1;
    // A full counter already wakes the owner; nothing else can fail here.
    [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof one);
}

void ThreadQueue::Post(const MSG& msg) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        posted_.push_back(msg);
    }
    Wake();
}

void ThreadQueue::PostQuit(int exitCode) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A flag rather than a queued message: a second call before WM_QUIT is taken just replaces
        // the exit code.
        quit_ = true;
        quitCode_ = exitCode;
    }
    Wake();
}

bool ThreadQueue::TakePostedLocked(MSG* msg, const MessageFilter& filter, bool remove) {
    for (auto it = posted_.begin(); it != posted_.end(); ++it) {
        // Messages the filter refuses keep their place and order for a later call.
        if (!filter.Matches(it->hwnd, it->message)) continue;
        *msg = *it;
        if (remove) posted_.erase(it);
        return true;
    }
    return false;
}

bool ThreadQueue::TakeTimerLocked(MSG* msg, const MessageFilter& filter, bool remove) {
    const auto now = Clock::now();
    Timer* earliest = nullptr;
    for (Timer& timer : timers_) {
        if (timer.due > now || !filter.Matches(timer.hwnd, WM_TIMER)) continue;
        // Choosing the longest overdue timer shares out the ticks: once one is taken its due time
        // moves past now, so another waiting timer comes next.
        if (!earliest || timer.due < earliest->due) earliest = &timer;
    }
    if (!earliest) return false;
    *msg = MSG{earliest->hwnd, WM_TIMER, earliest->id, reinterpret_cast<LPARAM>(earliest->proc), GetTickCount(), {}};
    // Counted from now, not from the old due time, so missed ticks are not made up: a 10 ms timer
    // looked at 35 ms late gives one tick, and the next 10 ms from now.
    if (remove) earliest->due = now + earliest->interval;
    return true;
}

bool ThreadQueue::Take(MSG* msg, const MessageFilter& filter, bool remove) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (TakePostedLocked(msg, filter, remove)) return true;
    // Posted messages the filter refused do not hold this back, so WM_QUIT can overtake them.
    if (quit_) {
        *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(quitCode_), 0, GetTickCount(), {}};
        if (remove) quit_ = false;
        return true;
    }
    return TakeTimerLocked(msg, filter, remove);
}

ThreadQueue::Clock::time_point ThreadQueue::NextTimerLocked(const MessageFilter& filter) const {
    auto next = Clock::time_point::max();
    for (const Timer& timer : timers_)
        if (filter.Matches(timer.hwnd, WM_TIMER)) next = std::min(next, timer.due);
    return next;
}

void ThreadQueue::WaitForChange(const MessageFilter& filter, int fd, Clock::time_point deadline) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        deadline = std::min(deadline, NextTimerLocked(filter));
    }
    pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {fd, POLLIN, 0}};
    const int ready = poll(fds, fd >= 0 ? 2 : 1, PollTimeout(deadline));
    if (ready > 0 && (fds[0].revents & POLLIN)) {
        // One read resets the counter however many posts it holds. A post that lands between the
        // caller's Take and the poll leaves the counter above zero, so the poll returns at once
        // and no wake is lost.
        uint64_t count = 0;
        [[maybe_unused]] ssize_t n = read(wakeFd_, &count, sizeof count);
    }
}

UINT_PTR ThreadQueue::SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    const auto interval = std::chrono::milliseconds(std::clamp(elapse, kMinimumElapse, kMaximumElapse));
    std::lock_guard<std::mutex> lock(mutex_);
    for (Timer& timer : timers_) {
        // Id 0 without a window never matches, so such a call always makes a new timer.
        if (timer.hwnd != hwnd || timer.id != id || (!hwnd && id == 0)) continue;
        timer.interval = interval;
        timer.proc = proc;
        timer.due = Clock::now() + interval;
        return id;
    }
    // An unknown id is not kept for a thread timer: asking for 77 when the thread has no such
    // timer returns the next counter value.
    if (!hwnd) id = nextThreadTimerId.fetch_add(1);
    timers_.push_back(Timer{hwnd, id, interval, proc, Clock::now() + interval});
    // A window timer with id 0 is stored under 0 but reported as 1, because 0 means failure to the
    // API's caller.
    return hwnd && id == 0 ? 1 : id;
}

bool ThreadQueue::KillTimer(HWND hwnd, UINT_PTR id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find_if(timers_.begin(), timers_.end(),
                           [&](const Timer& timer) { return timer.hwnd == hwnd && timer.id == id; });
    if (it == timers_.end()) return false;
    timers_.erase(it);
    return true;
}

bool ThreadQueue::HasTimer(HWND hwnd, UINT_PTR id, TIMERPROC proc) {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::any_of(timers_.begin(), timers_.end(),
                       [&](const Timer& timer) { return timer.hwnd == hwnd && timer.id == id && timer.proc == proc; });
}

bool WaitForThreadMessageOrFd(int fd, DWORD timeoutMs) {
    try {
        auto queue = ThreadQueue::OfCurrentThread();
        const auto deadline = timeoutMs == INFINITE ? ThreadQueue::Clock::time_point::max()
                                                    : ThreadQueue::Clock::now() + std::chrono::milliseconds(timeoutMs);
        const MessageFilter all;
        for (;;) {
            MSG msg;
            if (queue->Take(&msg, all, false)) return true;
            // Tested after Take, so a timeout of 0 still looks once.
            if (ThreadQueue::Clock::now() >= deadline) return false;
            if (fd >= 0) {
                pollfd p{fd, POLLIN, 0};
                // WaitForChange does not say what woke it, so the descriptor is checked here. Once
                // it is ready the wait ends, and a last look decides the result.
                if (poll(&p, 1, 0) > 0) return queue->Take(&msg, all, false);
            }
            queue->WaitForChange(all, fd, deadline);
        }
    } catch (...) {
        return false;
    }
}

bool PostToThread(DWORD threadId, const MSG& msg) {
    try {
        // Posting to oneself makes the queue if needed, while another thread must already have
        // one. The shared pointer keeps the queue valid through Post even if its thread ends.
        std::shared_ptr<ThreadQueue> queue =
            threadId == GetCurrentThreadId() ? ThreadQueue::OfCurrentThread() : ThreadQueue::OfThread(threadId);
        if (!queue) return false;
        queue->Post(msg);
        return true;
    } catch (...) {
        return false;
    }
}

void SetWindowDispatcher(WindowDispatcher dispatcher) { windowDispatcher.store(dispatcher); }

WindowDispatcher CurrentWindowDispatcher() { return windowDispatcher.load(); }

}  // namespace tq
