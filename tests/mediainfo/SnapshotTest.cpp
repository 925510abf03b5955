// SPDX-License-Identifier: LGPL-2.1-or-later
// The frame snapshot on a scripted display control: the BMP file byte for byte and the release of
// the image buffer on every path.
#include "MF_Unit/FrameSnapshot.h"
#include "MediaInfoTesting.h"

#include <InternalFailure.h>
#include <sys/stat.h>
#include <tq_testing.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace {

// Saves the image of a scripted display control with SaveDisplayImage and checks the file on disk,
// the thrown failure and the fate of the image buffer. DisplayWithImage builds the control with a
// header and a row pattern; a test saves it under a BSTR name in a temporary folder, reads the
// file back whole and picks header fields with the little-endian helpers. The control remembers
// the buffer it handed out, and the base fixture's record of freed memory tells whether that
// buffer was released. A file that cannot be opened reads as empty, so tests assert the size
// before they index into it.
std::vector<BYTE> ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Lowest byte first: 36 C0 12 00 gives 0x0012C036, which is 1,228,854. The top byte is made
// unsigned before the shift, since a value of 0x80 or more would not fit a signed int. The caller
// must make sure that at + 3 lies within the data.
uint32_t Dword(const std::vector<BYTE>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t Word(const std::vector<BYTE>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

// A 32-bit image whose every row is told apart by its bytes.
ComPtr<TFakeDisplay> DisplayWithImage(LONG width, LONG height) {
    // Attach takes over the reference the new object starts with. One reference more would keep
    // the fake alive and fail the count in TearDown.
    auto display = ComPtr<TFakeDisplay>::Attach(new TFakeDisplay);
    // The sign of the height stays in the header only; the amount of pixel data follows its
    // absolute value.
    const size_t rows = static_cast<size_t>(height < 0 ? -height : height);
    display->Header.biSize = 40;
    display->Header.biWidth = width;
    display->Header.biHeight = height;
    display->Header.biPlanes = 1;
    display->Header.biBitCount = 32;
    // Four bytes a pixel leave no padding at the end of a row: 640 x 480 gives 1,228,800 bytes, 8
    // x -3 gives 96.
    display->Header.biSizeImage = static_cast<DWORD>(4 * width * rows);
    display->Image.resize(4 * width * rows);
    // The row number times 7 plus a count that wraps at 251. With a width of 8 a row has 32 bytes,
    // so row 0 starts with 0, row 1 with 7 + 32 = 39 and row 2 with 14 + 64 = 78; swapped or
    // flipped rows would not compare equal.
    for (size_t i = 0; i < display->Image.size(); ++i)
        display->Image[i] = static_cast<BYTE>((i / (4 * width)) * 7 + i % 251);
    return display;
}

class SnapshotTest : public MediaInfoTest {
protected:
    void SetUp() override {
        MediaInfoTest::SetUp();
        TqTestSetCodePage(65001);
        char dir[] = "/tmp/tq-snapshot-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(dir));
        dir_ = dir;
    }
    void TearDown() override {
        // The names the tests may leave behind. unlink merely fails for a file that was not made,
        // but a file left over would keep rmdir from removing the folder.
        for (const std::string& f : {Path("frame.bmp"), Path("kept.bmp")}) unlink(f.c_str());
        rmdir(dir_.c_str());
        TqTestSetCodePage(0);
        MediaInfoTest::TearDown();
    }
    std::string Path(const char* name) const { return dir_ + "/" + name; }
    // Widens byte by byte, which is right for ASCII paths only. The caller owns the string and
    // frees it.
    static BSTR Name(const std::string& path) {
        std::u16string wide(path.begin(), path.end());
        return SysAllocString(wide.c_str());
    }
    static bool Exists(const std::string& path) {
        struct stat st {};
        return stat(path.c_str(), &st) == 0;
    }

    std::string dir_;
};

TEST_F(SnapshotTest, A640x480FrameGivesTheBitmapFileByteForByte) {
    auto display = DisplayWithImage(640, 480);
    BSTR name = Name(Path("frame.bmp"));
    SaveDisplayImage(display.Get(), name);
    SysFreeString(name);

    // The display control expects the caller to fill in the size of the info header, 40 bytes,
    // before it asks for the image.
    EXPECT_EQ(40u, display->SeenHeaderSize);
    // The address is only looked up in the record; the memory behind it is gone by now.
    EXPECT_TRUE(WasFreed(display->Handed));
    const std::vector<BYTE> file = ReadFile(Path("frame.bmp"));
    // 14 bytes of file header, 40 of info header and 1,228,800 of pixels. The assertion also
    // guards the fixed offsets read below.
    ASSERT_EQ(1228854u, file.size());
    EXPECT_EQ('B', file[0]);
    EXPECT_EQ('M', file[1]);
    EXPECT_EQ(1228854u, Dword(file, 2));
    EXPECT_EQ(0u, Word(file, 6));
    EXPECT_EQ(0u, Word(file, 8));
    // The pixels start right after both headers, 14 + 40.
    EXPECT_EQ(54u, Dword(file, 10));
    EXPECT_EQ(40u, Dword(file, 14));
    EXPECT_EQ(640u, Dword(file, 18));
    EXPECT_EQ(480u, Dword(file, 22));
    EXPECT_EQ(1u, Word(file, 26));
    EXPECT_EQ(32u, Word(file, 28));
    EXPECT_EQ(0u, Dword(file, 30));
    EXPECT_EQ(1228800u, Dword(file, 34));
    for (size_t at : {38u, 42u, 46u, 50u}) EXPECT_EQ(0u, Dword(file, at)) << "offset " << at;
    // The buffer's rows in the buffer's own order.
    EXPECT_TRUE(std::equal(display->Image.begin(), display->Image.end(), file.begin() + 54));
}

TEST_F(SnapshotTest, ANegativeHeightIsTakenAbsoluteWithTheRowsInTheSameOrder) {
    auto display = DisplayWithImage(8, -3);
    BSTR name = Name(Path("frame.bmp"));
    SaveDisplayImage(display.Get(), name);
    SysFreeString(name);
    const std::vector<BYTE> file = ReadFile(Path("frame.bmp"));
    ASSERT_EQ(54u + 4 * 8 * 3, file.size());
    // The file stores 3 for the height of -3, although the rows are not turned round.
    EXPECT_EQ(3u, Dword(file, 22));
    EXPECT_TRUE(std::equal(display->Image.begin(), display->Image.end(), file.begin() + 54));
}

TEST_F(SnapshotTest, AnExistingFileIsReplaced) {
    {
        std::ofstream old(Path("frame.bmp"), std::ios::binary);
        // Longer than the new file of 86 bytes, so old bytes left at the end would show in the
        // size.
        old << std::string(5000, 'x');
    }
    auto display = DisplayWithImage(4, 2);
    BSTR name = Name(Path("frame.bmp"));
    SaveDisplayImage(display.Get(), name);
    SysFreeString(name);
    EXPECT_EQ(54u + 32, ReadFile(Path("frame.bmp")).size());
}

TEST_F(SnapshotTest, NoImageWritesNothingAndLeavesAnExistingFileAlone) {
    {
        // The block closes the stream, so the text is on disk before the first save.
        std::ofstream old(Path("kept.bmp"), std::ios::binary);
        old << "host's file";
    }
    BSTR name = Name(Path("kept.bmp"));

    SaveDisplayImage(nullptr, name);  // no display control

    auto failing = DisplayWithImage(4, 2);
    // The control still has a complete image; only its result code says that there is none to use.
    failing->Result = E_FAIL;
    SaveDisplayImage(failing.Get(), name);

    auto noBuffer = DisplayWithImage(4, 2);
    // The reverse case: the call succeeds but hands out no buffer.
    noBuffer->GiveBuffer = false;
    SaveDisplayImage(noBuffer.Get(), name);

    auto sizeZero = DisplayWithImage(4, 2);
    sizeZero->Header.biSizeImage = 0;
    SaveDisplayImage(sizeZero.Get(), name);
    EXPECT_TRUE(WasFreed(sizeZero->Handed));  // a buffer given with size 0 is still released

    SysFreeString(name);
    // One check after all four calls is enough, since any of them writing to the name would have
    // changed the text.
    std::ifstream in(Path("kept.bmp"));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ("host's file", text);
}

TEST_F(SnapshotTest, AFileThatCannotBeWrittenIsAnInternalFailureAfterTheBufferIsFreed) {
    struct TCase {
        const char* What;
        std::string Name;
    };
    const TCase cases[] = {
        {"empty name", ""},
        {"missing folder", Path("no-such-folder/frame.bmp")},
        {"a folder", dir_},
    };
    for (const TCase& c : cases) {
        auto display = DisplayWithImage(16, 16);
        BSTR name = c.Name.empty() ? SysAllocString(u"") : Name(c.Name);
        // The name is freed after this line and not inside it, because the throw would skip a
        // release that follows the call.
        EXPECT_THROW(SaveDisplayImage(display.Get(), name), EInternalFailure) << c.What;
        SysFreeString(name);
        EXPECT_TRUE(WasFreed(display->Handed)) << c.What;
    }
    EXPECT_FALSE(Exists(Path("no-such-folder")));
}

TEST_F(SnapshotTest, ANameWithANulWithinItsLengthIsRefusedAndNothingIsWritten) {
    auto display = DisplayWithImage(2, 2);
    const std::string path = Path("nul.bmp");
    // The NUL sits between a usable path and more text. Code that treats the name as a C string
    // would stop there and create nul.bmp.
    const std::u16string wide = std::u16string(path.begin(), path.end()) + u'\0' + u"/evil";
    // SysAllocString would itself stop at the NUL; the variant with a length keeps the whole text.
    BSTR name = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    EXPECT_THROW(SaveDisplayImage(display.Get(), name), EInternalFailure);
    SysFreeString(name);
    EXPECT_FALSE(Exists(path)) << "the part before the NUL was written";
    // TearDown does not know this name, and a file left here would keep the folder from being
    // removed.
    unlink(path.c_str());
}

TEST_F(SnapshotTest, ANullNameIsLikeAnEmptyOne) {
    auto display = DisplayWithImage(2, 2);
    EXPECT_THROW(SaveDisplayImage(display.Get(), nullptr), EInternalFailure);
    // The buffer was handed out and freed although the name is unusable, so the image is fetched
    // before the name is refused.
    EXPECT_TRUE(WasFreed(display->Handed));
}

}  // namespace
