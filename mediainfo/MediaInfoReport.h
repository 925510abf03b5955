// SPDX-License-Identifier: LGPL-2.1-or-later
// The media information report: fourteen lines of wide text written into the host's slots, and
// the value forms its lines use. Host thread only.
#pragma once

#include "MfMethods.h"

#include <PlayerCodes.h>

#include <string>

// What the report reads of the player.
struct TMediaInfoInput {
    uint8_t PlayMode = pmFile;
    TPlayerState State = stEmpty;
    const TStreamContentsArray* Streams = nullptr;
    std::string FileName;  // ANSI text of the process code page
    UINT64 Duration = 0;   // 100-ns units
};

inline constexpr int kMediaInfoSlotCount = 14;

// Writes the slots the table has values for; a written slot's old text is released (or
// reallocated), an empty line frees the slot and leaves it null. Raises std::bad_alloc when a
// text cannot be allocated; the slots written before keep their new texts.
void WriteMediaInfoSlots(const TMediaInfoInput& input, BSTR* slots);

// The size of the named file as text ("0 Byte", "2 KB", "1.00 MB", ...); 0 when it is not found.
std::string FormatFileSize(const std::string& fileName);
// The size text of a byte count.
std::string FileSizeText(UINT64 size);
std::string BoolToText(BOOL flag);
// numerator / denominator in the general form with 4 significant digits ("29.97", "1.235E05").
// A zero denominator is a ratio the media type did not store (its reader left both halves 0):
// the value absent stands in, written in the same form.
std::string RatioText(UINT32 numerator, UINT32 denominator, double absent);
// A finite non-negative number in the same form.
std::string GeneralNumberText(double value);

// The text after the last byte of an ANSI path that splits file names (FileNameRules.h: '\', ':',
// and '/' on Linux); trail bytes of double-byte characters of the code page are not separators.
std::string LastPathComponent(const std::string& path, UINT codePage);
// Whether the byte opens a double-byte character in the code page (932, 936, 949, 950; none else).
bool IsLeadByteOfCodePage(UINT codePage, BYTE byte);
