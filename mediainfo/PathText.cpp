// SPDX-License-Identifier: LGPL-2.1-or-later
// The file name of the report: the last component of an ANSI path, read byte by byte with the
// double-byte characters of the code page kept whole; which bytes split is the platform's
// (FileNameRules.h).
#include "MediaInfoReport.h"

#include <FileNameRules.h>

bool IsLeadByteOfCodePage(UINT codePage, BYTE byte) {
    switch (codePage) {
        case 932:  // Shift-JIS
            return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
        case 936:  // GBK
        case 949:  // Unified Hangul
        case 950:  // Big5
            return byte >= 0x81 && byte <= 0xFE;
        default:  // single-byte code pages and UTF-8 have no lead bytes
            return false;
    }
}

std::string LastPathComponent(const std::string& path, UINT codePage) {
    size_t start = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        BYTE byte = static_cast<BYTE>(path[i]);
        if (IsLeadByteOfCodePage(codePage, byte) && i + 1 < path.size()) {
            ++i;  // the trail byte may look like '\' (0x5C) but is part of the character
            continue;
        }
        if (SplitsFileName(byte)) start = i + 1;
    }
    return path.substr(start);
}
