// File search and file creation.
#include "CoreTestSupport.h"

#include <tq_testing.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace {

uint64_t SizeOf(const WIN32_FIND_DATAA& data) {
    return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// A sparse file of `size` bytes: only its length is stored.
bool MakeSparse(const std::string& path, uint64_t size) {
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0) return false;
    const bool ok = ftruncate(fd, static_cast<off_t>(size)) == 0;
    close(fd);
    return ok;
}

TEST(FindFirstFile, SizesNamesAndAttributes) {
    coretest::TempDir dir;
    const struct {
        const char* name;
        uint64_t size;
    } cases[] = {
        {"empty.mp4", 0},
        {"small.bin", 1234},
        {"four_gib.bin", 0x100000000ull},          // just past 32 bits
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
    for (const std::string& name : {sub, sub + "/"}) {
        WIN32_FIND_DATAA data;
        HANDLE find = FindFirstFileA(name.c_str(), &data);
        ASSERT_NE(find, INVALID_HANDLE_VALUE) << name;
        EXPECT_NE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
        EXPECT_STREQ(data.cFileName, "a_directory.mp4");
        EXPECT_TRUE(CloseHandle(find));
    }
}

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
    TqTestSetCodePage(936);
    const std::string gbkPath = dir.path() + "/\xD7\xDC.mp4";
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(gbkPath.c_str(), &data);
    TqTestSetCodePage(0);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(SizeOf(data), 3u);
    EXPECT_STREQ(data.cFileName, "\xD7\xDC.mp4");
    FindClose(find);
}

TEST(CreateFile, CreatesTruncatesAndWritesEveryByte) {
    coretest::TempDir dir;
    const std::string path = dir.File("snap.bmp");
    std::ofstream(path) << "old content that is longer";
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    std::string payload(100000, 'x');
    payload[0] = 'B';
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, payload.data(), static_cast<DWORD>(payload.size()), &written, nullptr));
    EXPECT_EQ(written, payload.size());
    EXPECT_TRUE(CloseHandle(file));
    std::ifstream in(path, std::ios::binary);
    std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(back, payload);
    struct stat st{};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0600, 0600u);

    SetLastError(0);
    EXPECT_FALSE(WriteFile(file, "x", 1, &written, nullptr));  // closed
    EXPECT_LAST_ERROR(ERROR_INVALID_HANDLE);
    EXPECT_EQ(written, 0u);
}

TEST(CreateFile, FailuresAreMapped) {
    coretest::TempDir dir;
    const std::string locked = dir.File("locked");
    ASSERT_EQ(mkdir(locked.c_str(), 0500), 0);
    const bool root = geteuid() == 0;  // root writes anywhere
    const struct {
        std::string name;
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
        if (c.skipAsRoot && root) continue;
        SetLastError(0);
        EXPECT_EQ(CreateFileA(c.name.c_str(), GENERIC_WRITE, 0, nullptr, c.disposition, 0, nullptr),
                  INVALID_HANDLE_VALUE)
            << c.name;
        EXPECT_LAST_ERROR(c.error) << c.name;
    }
}

}  // namespace
