// SPDX-License-Identifier: LGPL-2.1-or-later
// The library's dynamic symbol table names exactly the 24 exports.
#include "E2eHost.h"

#include <cstdio>
#include <set>
#include <sstream>

#ifndef TQ_NM
// Used when the build does not define TQ_NM; popen's shell then looks nm up on the PATH.
#define TQ_NM "nm"
#endif

// Runs nm on the library, reduces each output line to a bare symbol name and compares the whole
// set, so an extra export fails the test just as a missing one does.
TEST(SymbolTable, DefinesExactlyTheTwentyFourExports) {
    // -D reads the dynamic table and --defined-only drops the symbols the library imports. Sending
    // stderr into the pipe puts nm's own message into the failure text below. The quotes keep a
    // path with spaces in one piece.
    std::string command = std::string(TQ_NM) + " -D --defined-only '" + LibraryPath() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    // A line longer than 511 characters comes in several reads, which the appending joins again.
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
    // Zero means nm ran and exited with success; otherwise an empty or partial list would be
    // compared.
    ASSERT_EQ(pclose(pipe), 0) << output;

    std::set<std::string> names;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        // "address type name"; version nodes (type A) name no code or data.
        std::istringstream fields(line);
        std::string address, type, name;
        fields >> address >> type >> name;
        // A line with fewer than three fields leaves name empty and is skipped.
        if (type == "A" || name.empty()) continue;
        // Cuts off a version suffix: "Tarquen_Free@@NODE" becomes "Tarquen_Free". Without an '@',
        // find returns npos and substr keeps the whole name.
        names.insert(name.substr(0, name.find('@')));
    }
    // Being a set, it compares in sorted order, so the order written here does not matter. A new
    // or removed export must be entered here as well.
    const std::set<std::string> expected = {"Tarquen_Init",
                                            "Tarquen_Free",
                                            "Tarquen_MediaLoad",
                                            "Tarquen_MediaState",
                                            "Tarquen_SetVideoWindowResize",
                                            "Tarquen_SetVideoAspectRatioMode",
                                            "Tarquen_SetVolumeChannels",
                                            "Tarquen_SetPosition",
                                            "Tarquen_SetRate",
                                            "Tarquen_RepaintVideo",
                                            "Tarquen_SetPlayMode",
                                            "Tarquen_GetState",
                                            "Tarquen_GetPos",
                                            "Tarquen_GetLength",
                                            "Tarquen_GetTime",
                                            "Tarquen_GetSoundChannels",
                                            "Tarquen_GetCurrentFrame",
                                            "Tarquen_GetEnumerateCaptureDevices",
                                            "Tarquen_GetMaxPlayRate",
                                            "Tarquen_GetMinPlayRate",
                                            "Tarquen_ShowAboutBox",
                                            "Tarquen_SetVideoWindow",
                                            "Tarquen_GetMediaInfo",
                                            "Tarquen_SetMsgBoxTextLang"};
    EXPECT_EQ(names, expected);
}
