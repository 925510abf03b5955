// SPDX-License-Identifier: LGPL-2.1-or-later
// The file name of the report: the last component of an ANSI path, with the double-byte
// characters of the code page kept whole and the platform's own separators.
#include "mediainfo/MediaInfoReport.h"

#include <gtest/gtest.h>

namespace {

#ifdef _WIN32
constexpr bool kSlashSplits = false;  // a name there is what follows the last '\\' or ':'
#else
constexpr bool kSlashSplits = true;  // the platform's own folder separator
#endif

struct TPathCase {
    UINT CodePage;
    std::string Path;
    std::string Name;
};

TEST(ValueFormsTest, LastPathComponent) {
    const TPathCase cases[] = {
        {65001, "C:\\media\\clip.mp4", "clip.mp4"},
        {65001, "clip.mp4", "clip.mp4"},
        {65001, "C:clip.mp4", "clip.mp4"},
        {65001, "/home/user/clip.mp4", kSlashSplits ? "clip.mp4" : "/home/user/clip.mp4"},
        {65001, "/home/user/", kSlashSplits ? "" : "/home/user/"},
        {65001, "C:/media/clip.mp4", kSlashSplits ? "clip.mp4" : "/media/clip.mp4"},
        {65001, "C:\\media\\", ""},
        {65001, "", ""},
        // 0x81 0x5C is one character in the double-byte code pages: its trail is no separator.
        {936, "D:\\\x81\x5C.mp4", "\x81\x5C.mp4"},
        {950, "D:\\\x81\x5C.mp4", "\x81\x5C.mp4"},
        {949, "D:\\\x81\x5C.mp4", "\x81\x5C.mp4"},
        {932, "D:\\\x95\x5C.mp4", "\x95\x5C.mp4"},
        {65001, "D:\\\x81\x5C.mp4", ".mp4"},
        {1252, "D:\\\x81\x5C.mp4", ".mp4"},
        // Shift-JIS has no lead bytes between 0xA0 and 0xDF (half-width katakana).
        {932, "D:\\\xB1\x5C.mp4", ".mp4"},
        // A real separator after a whole double-byte character still splits.
        {936, "\xB1\xED\\clip.mp4", "clip.mp4"},
        // A lead byte at the very end has no trail byte.
        {936, "dir\\a\x81", "a\x81"},
    };
    for (const TPathCase& c : cases)
        EXPECT_EQ(c.Name, LastPathComponent(c.Path, c.CodePage)) << c.CodePage << " " << c.Path;
}

}  // namespace
