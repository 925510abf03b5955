// SPDX-License-Identifier: LGPL-2.1-or-later
#include "MessageTexts.h"

#include <LibraryModule.h>
#include <LoaderEntry.h>

// Constructed before the load sequence fills it (LoaderEntry.h).
TMessageText2 MessageText TQ_BEFORE_LOADER_GLUE;

namespace {

// Includes the terminating null, so LoadStringA cuts a longer text to 1023 bytes.
constexpr int kStringBufferBytes = 1024;
constexpr INT32 kChinese = 0;
constexpr INT32 kEnglish = 1;
// Label numbers start at 1, so the first Chinese id is 100 + 1 = 101.
constexpr UINT kChineseBase = 100;
constexpr UINT kEnglishBase = 200;

// The field of each label number n = 1..14, in the order of the string table.
std::string TMessageText2::*const kFieldOfNumber[] = {
    &TMessageText2::AudioInfoText,     &TMessageText2::VideoInfoText,   &TMessageText2::FileNameText,
    &TMessageText2::FrameRateText,     &TMessageText2::AspectRatioText, &TMessageText2::FrameSizeText,
    &TMessageText2::FormatText,        &TMessageText2::ChannelsText,    &TMessageText2::BitsPerSampleText,
    &TMessageText2::SamplesPerSecText, &TMessageText2::CompressedText,  &TMessageText2::DurationText,
    &TMessageText2::FileSizeText,      &TMessageText2::FormatTagText,
};

}  // namespace

std::string LoadStringResource(UINT id) {
    char buffer[kStringBufferBytes];
    int length = LoadStringA(LibraryInstance(), id, buffer, kStringBufferBytes);
    // LoadStringA returns 0 for a missing string and leaves no length to copy.
    if (length <= 0) return std::string();
    return std::string(buffer, static_cast<size_t>(length));
}

// Replaces all fourteen labels; an id missing from the table empties its label instead of keeping
// the old text.
void LoadMessageTexts(INT32 languageCode) {
    UINT base;
    if (languageCode == kChinese)
        base = kChineseBase;
    else if (languageCode == kEnglish)
        base = kEnglishBase;
    else
        return;
    // Counts in step with kFieldOfNumber: FileNameText is third, so English loads it from 203.
    // Reordering that table would mix up the labels.
    UINT number = 1;
    for (auto field : kFieldOfNumber) MessageText.*field = LoadStringResource(base + number++);
}

void ReleaseMessageTexts() {
    // The temporary takes the old buffer and frees it; the emptied labels can be loaded again.
    for (auto field : kFieldOfNumber) std::string().swap(MessageText.*field);  // gives the memory back
}
