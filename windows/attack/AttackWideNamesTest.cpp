// SPDX-License-Identifier: LGPL-2.1-or-later
// Names a Windows host hands over that the Linux host does not meet: names longer than MAX_PATH,
// also beyond what a system path holds at all, and names outside ASCII, made with CreateFileW.
// A load of each returns at once with a clear result: the file plays, or the player stays opening
// with no medium; the player answers afterwards and the next load plays.
#include "AttackCase.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

constexpr std::chrono::seconds kPlayBound{30};

// The bytes of a generated medium, read with CreateFileW.
std::string FixtureBytes(const std::string& fixture) {
    std::string bytes;
    HANDLE file = CreateFileW(TAttackHost::Wide(TAttackHost::Fixture(fixture)).c_str(), GENERIC_READ, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file, &size)) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        if (!ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size())
            bytes.clear();
    }
    CloseHandle(file);
    return bytes;
}

// A copy of a fixture made with CreateFileW under path; whether it was written whole.
bool CopyFixture(const std::string& fixture, const std::wstring& path) {
    const std::string bytes = FixtureBytes(fixture);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (bytes.empty() || file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool whole =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
    CloseHandle(file);
    return whole;
}

// The work folder's path with name appended, in the system's long form (\\?\), which CreateFileW
// takes beyond MAX_PATH.
std::wstring LongForm(TAttackHost& h, const std::wstring& name) {
    return L"\\\\?\\" + TAttackHost::Wide(h.TempDir()) + L"\\" + name;
}

// A folder chain below the work folder that makes a path of about length characters; its name
// relative to the work folder.
std::wstring DeepFolders(TAttackHost& h, size_t length) {
    std::wstring relative;
    while (h.TempDir().size() + relative.size() < length) {
        relative += (relative.empty() ? L"" : L"\\") + std::wstring(100, L'd');
        if (!CreateDirectoryW(LongForm(h, relative).c_str(), nullptr)) ADD_FAILURE() << "could not make a folder";
    }
    return relative;
}

// After the name, the player answers and a plain name plays.
void ExpectThePlayerGoesOn(TAttackHost& h) {
    EXPECT_TRUE(IsStateCode(h.t.GetState()));
    EXPECT_EQ(h.t.RepaintVideo(), -1) << "the player answers afterwards";
    PlayFixture(h, "pcm16.wav");
}

// A load of a name that names nothing: a failed open.
void LoadOfNothing(TAttackHost& h, const TWideText& name) {
    if (!EnterState(h, TAttackState::Empty)) return;
    EXPECT_EQ(h.t.MediaLoad(h.video, name.c_str(), 0), -1);
    EXPECT_EQ(h.t.GetState(), TARQUEN_ST_OPENING);
    EXPECT_EQ(h.t.GetLength(), 0u);
    BSTR slots[14] = {};
    EXPECT_EQ(h.t.GetMediaInfo(slots), -1);
    EXPECT_EQ(slots[1], nullptr) << "a report of nothing";
    for (BSTR& slot : slots) SysFreeString(slot);
    ExpectThePlayerGoesOn(h);
}

// A load of a file written under name: it plays, and its report is made.
void LoadOfACopy(TAttackHost& h, const std::wstring& written, const TWideText& loaded) {
    if (!EnterState(h, TAttackState::Empty)) return;
    ASSERT_TRUE(CopyFixture("pcm16.wav", written));
    EXPECT_EQ(h.t.MediaLoad(h.video, loaded.c_str(), 0), -1);
    EXPECT_GT(h.t.GetLength(), 0u) << "not opened";
    EXPECT_TRUE(TAttackHost::WaitForState(TARQUEN_ST_PLAYING, kPlayBound)) << "state " << int(h.t.GetState());
    BSTR slots[14] = {};
    EXPECT_EQ(h.t.GetMediaInfo(slots), -1);
    EXPECT_NE(slots[1], nullptr) << "the file's report";
    for (BSTR& slot : slots) SysFreeString(slot);
    ExpectThePlayerGoesOn(h);
}

// Names outside ASCII: Latin letters of the ANSI code page, CJK ideographs outside it, and a
// character beyond the BMP (a surrogate pair).
const struct {
    const char* Case;
    const wchar_t* Name;
} kWideNames[] = {
    {"Latin", L"Caf\u00e9 \u00f1and\u00fa.wav"},
    {"Cjk", L"\u97f3\u4e50 \u6587\u4ef6.wav"},
    {"BeyondTheBmp", L"\U0001F3B5 tone.wav"},
};

std::vector<TAttackCase> WideNameCases() {
    std::vector<TAttackCase> cases;
    cases.push_back({"LongerThanMaxPathOfNothing", [](TAttackHost& h) {
                         LoadOfNothing(h, TAttackHost::Wide(h.TempDir() + "\\" + std::string(MAX_PATH, 'a') + ".wav"));
                     }});
    // Longer than a system path can be (32767 characters).
    cases.push_back({"LongerThanAnyPath", [](TAttackHost& h) {
                         LoadOfNothing(h, TAttackHost::Wide(h.TempDir() + "\\" + std::string(40000, 'a') + ".wav"));
                     }});
    cases.push_back({"LongerThanMaxPathOfAFile", [](TAttackHost& h) {
                         const std::wstring name = DeepFolders(h, MAX_PATH + 40) + L"\\tone.wav";
                         LoadOfACopy(h, LongForm(h, name), TAttackHost::Wide(h.TempDir()) + L"\\" + name);
                     }});
    cases.push_back({"LongerThanMaxPathOfAFileInLongForm", [](TAttackHost& h) {
                         const std::wstring name = DeepFolders(h, MAX_PATH + 40) + L"\\tone.wav";
                         LoadOfACopy(h, LongForm(h, name), LongForm(h, name));
                     }});
    for (const auto& wide : kWideNames) {
        const std::wstring name = wide.Name;
        cases.push_back({std::string("NonAscii_") + wide.Case, [name](TAttackHost& h) {
                             const std::wstring path = TAttackHost::Wide(h.TempDir()) + L"\\" + name;
                             LoadOfACopy(h, path, path);
                         }});
    }
    return cases;
}

}  // namespace

TQ_ATTACK_CASES(WideNames, WideNameCases());
