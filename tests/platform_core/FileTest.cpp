// SPDX-License-Identifier: LGPL-2.1-or-later
// File search and file creation.
#include "CoreTestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <tq_testing.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// The high half is widened before the shift, since moving a 32-bit value by 32 is undefined. High
// 1 and low 0 give 0x100000000.
uint64_t SizeOf(const WIN32_FIND_DATAA& data) {
    return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// A sparse file of `size` bytes: only its length is stored.
bool MakeSparse(const std::string& path, uint64_t size) {
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0) return false;
    // The outcome is kept so that the descriptor is closed on success and on failure alike.
    const bool ok = ftruncate(fd, static_cast<off_t>(size)) == 0;
    close(fd);
    return ok;
}

// The sizes sit on both sides of the 32-bit limit: 0xFFFFFFFF must come back with a high half of
// 0, 0x100000000 as 1 and 0, and the five GiB file as 1 and 0x40000007. Mixing up or dropping a
// half breaks at least one of them.
TEST(FindFirstFile, SizesNamesAndAttributes) {
    coretest::TempDir dir;
    const struct {
        const char* name;
        uint64_t size;
    } cases[] = {
        {"empty.mp4", 0},
        {"small.bin", 1234},
        {"four_gib.bin", 0x100000000ull},  // just past 32 bits
        {"five_gib.bin", 5ull * 1024 * 1024 * 1024 + 7},
        {"below.bin", 0xFFFFFFFFull},
    };
    for (const auto& c : cases) {
        const std::string path = dir.File(c.name);
        ASSERT_TRUE(MakeSparse(path, c.size)) << path;
        WIN32_FIND_DATAA data;
        HANDLE find = FindFirstFileA(path.c_str(), &data);
        ASSERT_NE(find, INVALID_HANDLE_VALUE) << path;
        EXPECT_EQ(SizeOf(data), c.size) << c.name;
        // The search reports the bare entry name, not the path it was given.
        EXPECT_STREQ(data.cFileName, c.name);
        EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
        EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
        EXPECT_TRUE(FindClose(find));
        EXPECT_FALSE(FindClose(find));  // a search ends once
    }
}

TEST(FindFirstFile, DirectoriesAreFoundToo) {
    coretest::TempDir dir;
    const std::string sub = dir.File("a_directory.mp4");
    ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
    // A trailing slash must find the same directory, and must not show up in the reported name.
    for (const std::string& name : {sub, sub + "/"}) {
        WIN32_FIND_DATAA data;
        HANDLE find = FindFirstFileA(name.c_str(), &data);
        ASSERT_NE(find, INVALID_HANDLE_VALUE) << name;
        EXPECT_NE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
        EXPECT_STREQ(data.cFileName, "a_directory.mp4");
        // A search handle may also be closed with CloseHandle, not just with FindClose.
        EXPECT_TRUE(CloseHandle(find));
    }
}

// Two errors are told apart: the folder exists but the entry does not, or the folder itself is
// missing. The empty name counts as the second.
TEST(FindFirstFile, MissingEntries) {
    coretest::TempDir dir;
    const struct {
        std::string name;
        DWORD error;
    } cases[] = {
        {dir.File("absent.mp4"), ERROR_FILE_NOT_FOUND},
        {dir.File("no_folder/absent.mp4"), ERROR_PATH_NOT_FOUND},
        {"", ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        WIN32_FIND_DATAA data;
        SetLastError(0);
        EXPECT_EQ(FindFirstFileA(c.name.c_str(), &data), INVALID_HANDLE_VALUE) << c.name;
        EXPECT_LAST_ERROR(c.error) << c.name;
    }
}

TEST(FindFirstFile, NamesAreInTheProcessCodePage) {
    coretest::TempDir dir;
    const std::string utf8Name = "\xE6\x80\xBB.mp4";  // 总.mp4 as the file system stores it
    std::ofstream(dir.File(utf8Name)) << "xyz";
    // From here the path is read as code page 936, in which D7 DC is the character that the disk
    // holds as E6 80 BB.
    TqTestSetCodePage(936);
    const std::string gbkPath = dir.path() + "/\xD7\xDC.mp4";
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(gbkPath.c_str(), &data);
    // Reset before the first ASSERT, because a failed one returns at once and would leave 936 set
    // for later tests.
    TqTestSetCodePage(0);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(SizeOf(data), 3u);
    EXPECT_STREQ(data.cFileName, "\xD7\xDC.mp4");
    FindClose(find);
}

// Every entry a search hands out, as "name size" (a directory as "name/"), in order; the last
// error after the search is in *error (ERROR_NO_MORE_FILES after a search that found something).
std::vector<std::string> Found(const std::string& pattern, DWORD* error) {
    std::vector<std::string> found;
    WIN32_FIND_DATAA data;
    // Cleared so that the reported error can only come from this search.
    SetLastError(0);
    HANDLE find = FindFirstFileA(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) {
        *error = GetLastError();
        return found;
    }
    // The first entry arrives with FindFirstFileA itself, so it is recorded before the search is
    // asked for another.
    do {
        const bool directory = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        found.push_back(std::string(data.cFileName) + (directory ? "/" : " " + std::to_string(SizeOf(data))));
    } while (FindNextFileA(find, &data));
    *error = GetLastError();
    // Closed only after the error has been stored, because this call might change it.
    EXPECT_TRUE(FindClose(find));
    return found;
}

// Results are compared in order, which is the byte order of the names on disk. So clip.MP4 comes
// before clip.mp4, and names that start with a non-ASCII character come last, even where they are
// shown with a '?'.
TEST(FindFirstFile, WildcardsInTheLastComponentMatchCharacterByCharacter) {
    coretest::TempDir dir;
    // Each file holds its own name, so its size is the length of its UTF-8 name.
    for (const char* name : {"c.mp4", "clap.mp4", "clip.mp4", "clip.MP4", "clip.mp4.bak", "a b.txt",
                             "\xE6\x80\xBB.mp4",              // 总.mp4
                             "\xE6\x80\xBB\xE8\xA7\x88.mp4",  // 总览.mp4
                             "\xE3\x80\x9C.txt"}) {           // 〜.txt (U+301C)
        std::ofstream(dir.File(name)) << name;
    }
    ASSERT_EQ(mkdir(dir.File("sub").c_str(), 0755), 0);
    using Names = std::vector<std::string>;
    const struct {
        UINT codePage;
        std::string pattern;  // in the code page, below the test's folder
        // The size tells which file is meant when its name is shown differently. Under 936 the
        // name D7 DC .mp4 is 6 bytes long, yet the entry says 7, the length of the UTF-8 name
        // written into the file. The longer ideograph name has 3 + 3 + 4 = 10.
        Names found;
        DWORD error;
    } cases[] = {
        {28591, "clip.mp4", {"clip.mp4 8"}, ERROR_NO_MORE_FILES},  // no wildcard: that one entry
        {28591, "cl?p.mp4", {"clap.mp4 8", "clip.mp4 8"}, ERROR_NO_MORE_FILES},
        {28591, "c*.mp4", {"c.mp4 5", "clap.mp4 8", "clip.mp4 8"}, ERROR_NO_MORE_FILES},  // '*' takes none too
        {28591, "*.MP4", {"clip.MP4 8"}, ERROR_NO_MORE_FILES},                            // case counts
        {28591, "clip.mp4*", {"clip.mp4 8", "clip.mp4.bak 12"}, ERROR_NO_MORE_FILES},
        {28591, "*p4", {"c.mp4 5", "clap.mp4 8", "clip.mp4 8", "?.mp4 7", "??.mp4 10"}, ERROR_NO_MORE_FILES},
        {28591, "*l*p.*4", {"clap.mp4 8", "clip.MP4 8", "clip.mp4 8"}, ERROR_NO_MORE_FILES},
        {28591, "? ?.*", {"a b.txt 7"}, ERROR_NO_MORE_FILES},
        {28591, "s?b", {"sub/"}, ERROR_NO_MORE_FILES},
        // A character the code page lacks is one '?' however many bytes it takes on disk.
        {28591, "?.mp4", {"c.mp4 5", "?.mp4 7"}, ERROR_NO_MORE_FILES},
        {28591, "??.mp4", {"??.mp4 10"}, ERROR_NO_MORE_FILES},
        {28591, "???.mp4", {}, ERROR_FILE_NOT_FOUND},
        // Double-byte characters are one character each, and the names come back in the code page.
        {936, "?.mp4", {"c.mp4 5", "\xD7\xDC.mp4 7"}, ERROR_NO_MORE_FILES},
        {936, "\xD7\xDC?.mp4", {"\xD7\xDC\xC0\xC0.mp4 10"}, ERROR_NO_MORE_FILES},
        // Code page 932 reads its wave dash back as U+FF5E: the name is matched as the code page shows it.
        {932, "\x81\x60*", {"\x81\x60.txt 7"}, ERROR_NO_MORE_FILES},
        {65001, "\xE6\x80\xBB*", {"\xE6\x80\xBB.mp4 7", "\xE6\x80\xBB\xE8\xA7\x88.mp4 10"}, ERROR_NO_MORE_FILES},
        {28591,
         "*",
         {"./", "../", "a b.txt 7", "c.mp4 5", "clap.mp4 8", "clip.MP4 8", "clip.mp4 8", "clip.mp4.bak 12", "sub/",
          "?.txt 7", "?.mp4 7", "??.mp4 10"},
         ERROR_NO_MORE_FILES},
        {28591, "x*", {}, ERROR_FILE_NOT_FOUND},
        {28591, "no_folder/*.mp4", {}, ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        // Also labels failures raised inside Found, which doesn't know the row it runs for.
        SCOPED_TRACE(std::to_string(c.codePage) + " " + c.pattern);
        // Stays set for the whole search, since the pattern is read in this code page and the
        // names are returned in it. It is reset before the checks.
        TqTestSetCodePage(c.codePage);
        DWORD error = 0;
        const Names found = Found(dir.File(c.pattern), &error);
        TqTestSetCodePage(0);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(error, c.error);
    }
}

TEST(FindNextFile, RefusesWhatIsNoSearch) {
    coretest::TempDir dir;
    std::ofstream(dir.File("a.mp4")) << "a";
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(dir.File("*.mp4").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    SetLastError(0);
    // A null output is refused, but the search survives it: closing it below still succeeds.
    EXPECT_FALSE(FindNextFileA(find, nullptr));
    EXPECT_LAST_ERROR(ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(FindClose(find));
    // A live handle of another kind. Together with the search closed just above, null and the
    // invalid value, it must be turned down as no search.
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    for (HANDLE handle : {find, event, static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE}) {
        SetLastError(0);
        EXPECT_FALSE(FindNextFileA(handle, &data));
        EXPECT_LAST_ERROR(ERROR_INVALID_HANDLE);
    }
    CloseHandle(event);
}

// Opens a file that already has content, writes one large block and reads it back through the
// standard library, so the check doesn't depend on the calls under test.
TEST(CreateFile, CreatesTruncatesAndWritesEveryByte) {
    coretest::TempDir dir;
    const std::string path = dir.File("snap.bmp");
    std::ofstream(path) << "old content that is longer";
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    std::string payload(100000, 'x');
    payload[0] = 'B';
    DWORD written = 0;
    // One call has to deliver all 100000 bytes and report that number; the caller is not expected
    // to loop.
    EXPECT_TRUE(WriteFile(file, payload.data(), static_cast<DWORD>(payload.size()), &written, nullptr));
    EXPECT_EQ(written, payload.size());
    EXPECT_TRUE(CloseHandle(file));
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first argument keep this line from being parsed as a
    // function declaration.
    std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(back, payload);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // Only the owner's read and write bits are checked, because the others depend on the process's
    // umask.
    EXPECT_EQ(st.st_mode & 0600, 0600u);

    SetLastError(0);
    EXPECT_FALSE(WriteFile(file, "x", 1, &written, nullptr));  // closed
    EXPECT_LAST_ERROR(ERROR_INVALID_HANDLE);
    // The count still held 100000 from the first write, so a failed write must set it to 0 itself.
    EXPECT_EQ(written, 0u);
}

TEST(CreateFile, FailuresAreMapped) {
    coretest::TempDir dir;
    const std::string locked = dir.File("locked");
    // Mode 0500 lets the owner enter and list the folder but not create anything in it.
    ASSERT_EQ(mkdir(locked.c_str(), 0500), 0);
    const bool root = geteuid() == 0;  // root writes anywhere
    const struct {
        std::string name;
        // The same path can fail differently by disposition: an existing directory gives access
        // denied with CREATE_ALWAYS, but file exists with CREATE_NEW. A value that is no known
        // disposition is an invalid parameter.
        DWORD disposition;
        DWORD error;
        bool skipAsRoot;
    } cases[] = {
        {"", CREATE_ALWAYS, ERROR_PATH_NOT_FOUND, false},
        {dir.File("no_folder/snap.bmp"), CREATE_ALWAYS, ERROR_PATH_NOT_FOUND, false},
        {dir.File("absent.bmp"), OPEN_EXISTING, ERROR_FILE_NOT_FOUND, false},
        {dir.path(), CREATE_ALWAYS, ERROR_ACCESS_DENIED, false},  // a directory
        {locked + "/snap.bmp", CREATE_ALWAYS, ERROR_ACCESS_DENIED, true},
        {dir.path(), CREATE_NEW, ERROR_FILE_EXISTS, false},
        {dir.File("x.bmp"), 99, ERROR_INVALID_PARAMETER, false},
    };
    for (const auto& c : cases) {
        // Permission bits don't stop root, so the locked folder would accept the file and the row
        // would fail.
        if (c.skipAsRoot && root) continue;
        SetLastError(0);
        // Each row must fail, so there is no handle to close.
        EXPECT_EQ(CreateFileA(c.name.c_str(), GENERIC_WRITE, 0, nullptr, c.disposition, 0, nullptr),
                  INVALID_HANDLE_VALUE)
            << c.name;
        EXPECT_LAST_ERROR(c.error) << c.name;
    }
}

}  // namespace
