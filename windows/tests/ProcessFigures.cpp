// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ProcessFigures.h"

#include <psapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <vector>

namespace {

// The process's handles as the system's handle table lists them: Wine 8's GetProcessHandleCount
// answers 0 whatever the process holds.
DWORD CountOwnHandles() {
    using TQuery = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
    // ntdll's query is looked up at run time, so a missing export leaves null, which is tested
    // before the call. The step through void (*)() keeps compilers from warning about a cast
    // between unlike function types.
    const auto query = reinterpret_cast<TQuery>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    // Laid over the raw table below, so field order and sizes must stay as they are: with 8-byte
    // pointers one entry takes 24 bytes, padding included.
    struct TEntry {
        ULONG process;
        BYTE type, flags;
        USHORT handle;
        PVOID object;
        ACCESS_MASK access;
    };
    constexpr ULONG kSystemHandleInformation = 16;
    std::vector<ULONG_PTR> table(1 << 18);
    const size_t bytes = table.size() * sizeof(ULONG_PTR);
    ULONG length = 0;
    if (!query || query(kSystemHandleInformation, table.data(), static_cast<ULONG>(bytes), &length) != 0) return 0;
    // The first pointer-sized slot holds the entry count; the entries follow it.
    const auto* entries = reinterpret_cast<const TEntry*>(table.data() + 1);
    DWORD own = 0;
    // The second condition keeps reads inside the buffer whatever count the table states: with
    // 8-byte pointers entry 0 ends at 8 + 24 = 32 bytes.
    for (ULONG i = 0; i < table[0] && sizeof(ULONG_PTR) + (i + 1) * sizeof(TEntry) <= bytes; ++i)
        if (entries[i].process == GetCurrentProcessId()) ++own;
    return own;
}

DWORD CountOwnThreads() {
    DWORD threads = 0;
    // A thread snapshot covers the whole system whatever process id is passed, hence the owner
    // test in the loop.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    THREADENTRY32 entry{};
    // Thread32First fails unless the size is filled in first.
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++threads;
    CloseHandle(snapshot);
    return threads;
}

}  // namespace

TProcessFigures ReadProcessFigures() {
    TProcessFigures figures;
    if (!GetProcessHandleCount(GetCurrentProcess(), &figures.handles) || figures.handles == 0)
        figures.handles = CountOwnHandles();
    figures.threads = CountOwnThreads();
    // The commit charge: the process's private bytes (Wine 8 leaves PrivateUsage 0).
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    if (GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory)) figures.privateBytes = memory.PagefileUsage;
    return figures;
}

std::string FiguresLine(const char* when, const TProcessFigures& f) {
    char line[160];
    std::snprintf(line, sizeof line, "figures at %s: %lu handles, %lu threads, %lu bytes private", when,
                  static_cast<unsigned long>(f.handles), static_cast<unsigned long>(f.threads),
                  static_cast<unsigned long>(f.privateBytes));
    return line;
}

bool ParseProcessFigures(const std::string& text, const char* when, TProcessFigures& f) {
    // The colon belongs to the search, so looking for "end" does not match a line written for
    // "end2".
    const std::string head = std::string("figures at ") + when + ": ";
    const size_t at = text.find(head);
    if (at == std::string::npos) return false;
    unsigned long handles = 0, threads = 0, bytes = 0;
    // All three numbers must convert before f is written; on failure the caller's figures stay as
    // they were.
    if (std::sscanf(text.c_str() + at + head.size(), "%lu handles, %lu threads, %lu bytes", &handles, &threads,
                    &bytes) != 3)
        return false;
    f = {static_cast<DWORD>(handles), static_cast<DWORD>(threads), static_cast<SIZE_T>(bytes)};
    return true;
}
