// SPDX-License-Identifier: LGPL-2.1-or-later
#include "CaseWatchdog.h"

#include "windows/e2e/DllE2eHost.h"

#include <gtest/gtest.h>
#include <tlhelp32.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kMostFrames = 24;

std::string WatchedCase;
std::atomic<const char*> CaseThreadDoes{"the case"};
std::atomic<const char*> WineGapOfTheStep{nullptr};

// Where a thread is: its instruction, then the return addresses of its callers.
struct TWhere {
    void* At = nullptr;
    void* Callers[kMostFrames] = {};
    int Count = 0;
};

#ifdef _WIN64
// Along the unwind information that every x86-64 function has.
TWhere WhereFrom(CONTEXT context) {
    TWhere where{reinterpret_cast<void*>(context.Rip)};
    while (where.Count < kMostFrames) {
        DWORD64 base = 0;
        if (PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(context.Rip, &base, nullptr)) {
            void* handlerData = nullptr;
            DWORD64 frame = 0;
            RtlVirtualUnwind(UNW_FLAG_NHANDLER, base, context.Rip, function, &context, &handlerData, &frame, nullptr);
        } else {  // a leaf function: its return address is on the top of the stack
            if (IsBadReadPtr(reinterpret_cast<void*>(context.Rsp), sizeof(DWORD64))) break;
            context.Rip = *reinterpret_cast<DWORD64*>(context.Rsp);
            context.Rsp += sizeof(DWORD64);
        }
        if (!context.Rip) break;
        where.Callers[where.Count++] = reinterpret_cast<void*>(context.Rip);
    }
    return where;
}
#else
// Along the frame pointers (code built without them leaves gaps, and what follows such a frame
// is a guess).
TWhere WhereFrom(const CONTEXT& context) {
    TWhere where{tqdll::InstructionPointer(context)};
    void** frame = tqdll::FramePointer(context);
    while (where.Count < kMostFrames && frame && !IsBadReadPtr(frame, 2 * sizeof(void*))) {
        where.Callers[where.Count++] = frame[1];
        frame = static_cast<void**>(frame[0]);
    }
    return where;
}
#endif

// Where a thread of this process is; it is suspended meanwhile and resumed before anything is
// printed (it may hold a lock of the C runtime's).
bool WhereIs(HANDLE thread, TWhere& where) {
    CONTEXT context{};
    context.ContextFlags = CONTEXT_FULL;
    if (SuspendThread(thread) == DWORD(-1)) return false;
    const bool got = GetThreadContext(thread, &context);
    if (got) where = WhereFrom(context);
    ResumeThread(thread);
    return got;
}

HMODULE ModuleOf(void* address) {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       static_cast<LPCWSTR>(address), &module);
    return module;
}

// "  from ADDRESS MODULE" for each of the frames, or of those in only when it is given.
void PrintWhere(const TWhere& where, HMODULE only = nullptr) {
    for (int i = -1; i < where.Count; ++i) {
        void* address = i < 0 ? where.At : where.Callers[i];
        const HMODULE module = ModuleOf(address);
        if (only && module != only) continue;
        wchar_t name[MAX_PATH] = L"?";
        if (module) GetModuleFileNameW(module, name, MAX_PATH);
        std::printf("  %s %p %s\n", i < 0 ? "at" : "from", address, tqdll::Narrow(name).c_str());
    }
}

LONG WINAPI ReportFaultOfTheCase(EXCEPTION_POINTERS* fault) {
    std::printf("FAILED: %s: unhandled exception 0x%08lX in thread %lu\n", WatchedCase.c_str(),
                fault->ExceptionRecord->ExceptionCode, GetCurrentThreadId());
    PrintWhere(WhereFrom(*fault->ContextRecord));
    std::fflush(stdout);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

// Each other thread that is in Tarquen.dll (a host's thread in an export, a thread of the
// library's), with its frames there: a case's second thread waits among them.
void PrintThreadsInTheDll(DWORD caseThread) {
    const HMODULE dll = GetModuleHandleW(L"Tarquen.dll");
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != GetCurrentProcessId() || entry.th32ThreadID == GetCurrentThreadId() ||
            entry.th32ThreadID == caseThread)
            continue;
        HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, entry.th32ThreadID);
        TWhere where;
        const bool got = thread && WhereIs(thread, where);
        if (thread) CloseHandle(thread);
        bool inTheDll = false;
        for (int i = -1; got && i < where.Count; ++i) inTheDll |= ModuleOf(i < 0 ? where.At : where.Callers[i]) == dll;
        if (!inTheDll) continue;
        std::printf("thread %lu, in Tarquen.dll:\n", entry.th32ThreadID);
        PrintWhere(where, dll);
    }
    CloseHandle(snapshot);
}

void ReportOverrun(HANDLE caseThread, std::chrono::seconds bound) {
    const char* gap = WineGapOfTheStep;
    const bool failedAlready = ::testing::UnitTest::GetInstance()->current_test_info()->result()->Failed();
    const bool skip = gap && tqdll::UnderWine() && !WineGapsRun() && !failedAlready;
    TWhere where;
    const bool got = WhereIs(caseThread, where);
    if (skip)
        std::printf("SKIPPED: %s under Wine: %s; the case's thread waits in %s:\n", WatchedCase.c_str(), gap,
                    CaseThreadDoes.load());
    else
        std::printf("FAILED: %s still runs after its bound of %lld s; the case's thread waits in %s:\n",
                    WatchedCase.c_str(), static_cast<long long>(bound.count()), CaseThreadDoes.load());
    if (got) PrintWhere(where);
    PrintThreadsInTheDll(GetThreadId(caseThread));
    std::fflush(stdout);
    TerminateProcess(GetCurrentProcess(), skip ? 77 : 1);
}

}  // namespace

bool WineGapsRun() {
    const char* gaps = std::getenv("TQ_WINE_GAPS");
    return gaps && std::strcmp(gaps, "run") == 0;
}

TCaseWatchdog::TCaseWatchdog(const std::string& caseName, std::chrono::seconds bound)
    : ended_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    WatchedCase = caseName;
    CaseThreadDoes = "the case";
    WineGapOfTheStep = nullptr;
    SetUnhandledExceptionFilter(ReportFaultOfTheCase);
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &caseThread_, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    watcher_ = std::thread([this, bound] {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(bound).count();
        if (WaitForSingleObject(ended_, static_cast<DWORD>(ms)) != WAIT_OBJECT_0) ReportOverrun(caseThread_, bound);
    });
}

void TCaseWatchdog::Doing(const char* what, const char* wineGap) {
    WineGapOfTheStep = wineGap;
    CaseThreadDoes = what;
}

TCaseWatchdog::~TCaseWatchdog() {
    SetEvent(ended_);
    watcher_.join();
    CloseHandle(caseThread_);
    CloseHandle(ended_);
}
