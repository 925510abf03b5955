// SPDX-License-Identifier: LGPL-2.1-or-later
// The fourteen report labels, in the language the host chose, as ANSI text of the process code
// page (loaded from the library's string table).
#pragma once

#include <windows.h>

#include <string>

struct TMessageText2 {
    std::string FrameRateText;
    std::string FileNameText;
    std::string FrameSizeText;
    std::string FormatText;
    std::string ChannelsText;
    std::string FormatTagText;
    std::string DurationText;
    std::string SamplesPerSecText;
    std::string BitsPerSampleText;
    std::string AspectRatioText;
    std::string AudioInfoText;
    std::string VideoInfoText;
    std::string FileSizeText;
    std::string CompressedText;
};

// The library-wide labels; shared without a lock (written at load, unload and by the host).
extern TMessageText2 MessageText;

// 0 Chinese (ids 101-114), 1 English (ids 201-214); any other code changes nothing.
void LoadMessageTexts(INT32 languageCode);
// The string of that id from the library's own string table, as ANSI text; empty when absent.
std::string LoadStringResource(UINT id);
void ReleaseMessageTexts();
