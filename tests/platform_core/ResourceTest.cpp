// SPDX-License-Identifier: LGPL-2.1-or-later
// Resources of a module from a compiled resource file, and the string table.
#include "CoreTestSupport.h"

#include <tq_loader.h>
#include <tq_testing.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Checks finding, loading and converting resources against a .res image that the resource compiler
// makes from this script at run time. The Resources fixture compiles it once for the suite,
// registers the bytes under a made-up module handle before each test and unregisters them
// afterwards. The bytes stay in res_ until the suite ends, so they outlive each registration. The
// last case stands apart from the fixture and registers the library's own resource file under the
// same handle.
const char kScript[] = R"(
STRINGTABLE
BEGIN
  15 "fifteen"
  16 "sixteen"
  104 "帧速率(每秒): "
  112 "总时间: "
  204 "Framerate per(fps): "
  212 "Duration: "
  213 "FileSize : "
END
20082 RCDATA { "dialog-ish" }
MYDATA RCDATA { "named" }
MYNAME MYTYPE { "typed" }
)";

// Compiles kScript with the resource compiler and returns the .res bytes.
std::string CompiledResources() {
    coretest::TempDir dir;
    // The temporary stream closes at the end of this statement, so the script is fully written
    // before the compiler reads it.
    std::ofstream(dir.File("test.rc")) << kScript;
    // Relative names: llvm-rc takes a leading '/' for an option.
    const std::string command =
        "cd '" + dir.path() + "' && /usr/bin/llvm-rc -no-preprocess -c 65001 -fo test.res test.rc >/dev/null 2>&1";
    // ASSERT macros work only in functions returning void, so a failed compile is just recorded
    // here. SetUp then stops the test if the bytes are too few.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(dir.File("test.res"), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A module handle of our own for the registered data.
int moduleTag;
// The address of a variable is unique within the process, so it cannot be the handle of a loaded
// module. The integer behind it is not used.
HMODULE FakeModule() { return reinterpret_cast<HMODULE>(&moduleTag); }

class Resources : public testing::Test {
protected:
    static void SetUpTestSuite() { res_ = new std::string(CompiledResources()); }
    static void TearDownTestSuite() { delete res_; }
    void SetUp() override {
        // A .res file opens with an empty entry of 32 bytes, so anything useful must be longer. If
        // this fails the test body is skipped, but TearDown still runs.
        ASSERT_GT(res_->size(), 32u);
        TqRegisterModuleResources(FakeModule(), res_->data(), res_->size());
    }
    void TearDown() override {
        // May be the second unregistering in a row, since one test already does it in its body.
        TqUnregisterModuleResources(FakeModule());
        // Drops the code page override, so the next test does not inherit it.
        TqTestSetCodePage(0);
    }
    static std::string* res_;
};
std::string* Resources::res_ = nullptr;

// The data has no terminator, so the length has to come from SizeofResource. A null pointer gives
// an empty string, which then fails the caller's comparison.
std::string DataOf(HRSRC res) {
    HGLOBAL loaded = LoadResource(FakeModule(), res);
    EXPECT_NE(loaded, nullptr);
    const char* data = static_cast<const char*>(LockResource(loaded));
    return data ? std::string(data, SizeofResource(FakeModule(), res)) : std::string();
}

TEST_F(Resources, FoundByOrdinalOrName) {
    // An ordinal can also be written as text after "#", and names match without regard to case:
    // "mydata" of type "#10" is the entry MYDATA of type 10.
    const struct {
        LPCWSTR name;
        LPCWSTR type;
        const char* data;
    } cases[] = {
        {MAKEINTRESOURCEW(20082), MAKEINTRESOURCEW(10), "dialog-ish"},
        {u"#20082", MAKEINTRESOURCEW(10), "dialog-ish"},
        {u"MYDATA", MAKEINTRESOURCEW(10), "named"},
        {u"mydata", u"#10", "named"},
        {u"MYNAME", u"MYTYPE", "typed"},
        {u"myname", u"MyType", "typed"},
    };
    for (const auto& c : cases) {
        HRSRC res = FindResourceW(FakeModule(), c.name, c.type);
        ASSERT_NE(res, nullptr) << c.data;
        EXPECT_EQ(DataOf(res), c.data);
    }
}

TEST_F(Resources, MissingResourcesAndStaleHandles) {
    SetLastError(0);
    // Type 10 exists but has no entry 1, so the name is reported missing. In the bitmap look-up
    // below the module has no such type at all, so the type is.
    EXPECT_EQ(FindResourceW(FakeModule(), MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(10)), nullptr);
    EXPECT_LAST_ERROR(ERROR_RESOURCE_NAME_NOT_FOUND);
    SetLastError(0);
    EXPECT_EQ(FindResourceW(FakeModule(), MAKEINTRESOURCEW(20082), RT_BITMAP), nullptr);
    EXPECT_LAST_ERROR(ERROR_RESOURCE_TYPE_NOT_FOUND);
    int other = 0;
    EXPECT_EQ(FindResourceW(reinterpret_cast<HMODULE>(&other), MAKEINTRESOURCEW(20082), MAKEINTRESOURCEW(10)), nullptr);

    // Taken while the module is registered, so the later calls see a handle that was once valid.
    HRSRC res = FindResourceW(FakeModule(), MAKEINTRESOURCEW(20082), MAKEINTRESOURCEW(10));
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(LoadResource(reinterpret_cast<HMODULE>(&other), res), nullptr);  // not that module's
    TqUnregisterModuleResources(FakeModule());
    EXPECT_EQ(LoadResource(FakeModule(), res), nullptr);
    EXPECT_EQ(SizeofResource(FakeModule(), res), 0u);
    EXPECT_EQ(FindResourceW(FakeModule(), MAKEINTRESOURCEW(20082), MAKEINTRESOURCEW(10)), nullptr);
}

TEST_F(Resources, TruncatedFilesKeepTheWholeEntriesBeforeTheCut) {
    // Tries each length from nothing to the whole file. Registering the same handle again replaces
    // the earlier data.
    for (size_t cut = 0; cut <= res_->size(); ++cut) {
        TqRegisterModuleResources(FakeModule(), res_->data(), cut);
        char buffer[64];
        // The result is not compared, since the string may or may not lie before the cut.
        LoadStringA(FakeModule(), 212, buffer, sizeof buffer);
        HRSRC res = FindResourceW(FakeModule(), u"MYNAME", u"MYTYPE");
        // Not finding the entry is fine for a short file, but a found one must be complete: a cut
        // inside "typed" must not yield "typ".
        if (res) {
            EXPECT_EQ(DataOf(res), "typed") << cut;
        }
    }
    TqRegisterModuleResources(FakeModule(), res_->data(), res_->size());
    EXPECT_NE(FindResourceW(FakeModule(), u"MYNAME", u"MYTYPE"), nullptr);
    // Null data counts as no resources whatever the size says, and it also displaces the
    // registration made just before.
    TqRegisterModuleResources(FakeModule(), nullptr, 100);
    EXPECT_EQ(FindResourceW(FakeModule(), u"MYNAME", u"MYTYPE"), nullptr);
}

TEST_F(Resources, LoadStringAConvertsToTheProcessCodePage) {
    // Strings are stored in blocks of 16, numbered id / 16 + 1: 15 falls in block 1, 16 in block
    // 2, and 999 in block 63, which the script does not have. With room for 4 bytes, 3 are left
    // for text: code page 936 fits one two-byte character, UTF-8 one of three bytes.
    const struct {
        UINT codePage;
        UINT id;
        int bufferMax;
        std::string text;
    } cases[] = {
        {65001, 212, 1024, "Duration: "},
        {65001, 213, 1024, "FileSize : "},
        {65001, 204, 1024, "Framerate per(fps): "},
        {65001, 15, 1024, "fifteen"},  // last of block 1
        {65001, 16, 1024, "sixteen"},  // first of block 2
        {936, 112, 1024, "\xD7\xDC\xCA\xB1\xBC\xE4: "},
        {936, 104, 1024, "\xD6\xA1\xCB\xD9\xC2\xCA(\xC3\xBF\xC3\xEB): "},
        {65001, 112, 1024, "\xE6\x80\xBB\xE6\x97\xB6\xE9\x97\xB4: "},
        {1252, 112, 1024, "???: "},
        {65001, 204, 10, "Framerate"},  // cut to bufferMax - 1 bytes
        {936, 112, 4, "\xD7\xDC"},      // never half a character
        {65001, 112, 4, "\xE6\x80\xBB"},
        {65001, 212, 1, ""},
        {65001, 999, 1024, ""},  // missing
        {65001, 14, 1024, ""},   // missing within a present block
    };
    for (const auto& c : cases) {
        TqTestSetCodePage(c.codePage);
        char buffer[1024];
        // The filler makes a missing terminator or a wrong length show up in the text comparison.
        std::memset(buffer, 'Z', sizeof buffer);
        const int n = LoadStringA(FakeModule(), c.id, buffer, c.bufferMax);
        // The result counts bytes in the target code page, without the terminator.
        EXPECT_EQ(n, static_cast<int>(c.text.size())) << c.id << " cp " << c.codePage;
        EXPECT_EQ(std::string(buffer), c.text) << c.id << " cp " << c.codePage;
    }
    char untouched = 'Z';
    EXPECT_EQ(LoadStringA(FakeModule(), 212, &untouched, 0), 0);
}

TEST_F(Resources, LoadStringWCopiesOrPointsIntoTheModule) {
    char16_t buffer[64];
    // Counted in UTF-16 units: three Chinese characters, the colon and the space.
    EXPECT_EQ(LoadStringW(FakeModule(), 112, buffer, 64), 5);
    EXPECT_EQ(std::u16string(buffer), u"总时间: ");
    EXPECT_EQ(LoadStringW(FakeModule(), 112, buffer, 3), 2);
    EXPECT_EQ(std::u16string(buffer), u"总时");
    const char16_t* direct = nullptr;
    // With size 0 the buffer argument is instead the address of a pointer, which receives the
    // place of the string inside the module data. That text is not terminated, so the returned
    // length 10 must go with it.
    EXPECT_EQ(LoadStringW(FakeModule(), 212, reinterpret_cast<LPWSTR>(&direct), 0), 10);
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(std::u16string(direct, 10), u"Duration: ");
    EXPECT_EQ(LoadStringW(FakeModule(), 999, buffer, 64), 0);
    // A missing string clears the text left by the calls before.
    EXPECT_EQ(buffer[0], 0);
}

// The library's own resource file, as the build compiles it, beside the platform library's
// folder: its string table, dialog, bitmap and version block are all found.
TEST(LibraryResources, LabelsDialogBitmapAndVersion) {
    const char* platform = std::getenv("TQ_PLATFORM_LIBRARY");
    if (!platform) GTEST_SKIP() << "TQ_PLATFORM_LIBRARY not set";
    std::string path = platform;
    // Cuts the path twice, first the file name and then its folder: /a/lib/x.so becomes /a/lib,
    // then /a, and the file is /a/resources/tarquen.res.
    path = path.substr(0, path.find_last_of('/'));
    path = path.substr(0, path.find_last_of('/')) + "/resources/tarquen.res";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    const std::string res((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TqRegisterModuleResources(FakeModule(), res.data(), res.size());

    const struct {
        UINT codePage;
        UINT id;
        std::string text;
    } labels[] = {
        {65001, 212, "Duration: "},   {65001, 213, "FileSize : "}, {65001, 204, "Framerate per(fps): "},
        {65001, 201, "Audio Info: "}, {65001, 214, "FormatTag: "}, {936, 112, "\xD7\xDC\xCA\xB1\xBC\xE4: "},
        {1252, 112, "???: "},
    };
    for (const auto& c : labels) {
        TqTestSetCodePage(c.codePage);
        char buffer[1024];
        EXPECT_EQ(LoadStringA(FakeModule(), c.id, buffer, sizeof buffer), static_cast<int>(c.text.size())) << c.id;
        EXPECT_EQ(std::string(buffer), c.text) << c.id;
    }
    TqTestSetCodePage(0);
    for (const auto& type : {RT_DIALOG, RT_BITMAP, RT_VERSION}) {
        // The RT_ constants are small numbers held in pointers, so comparing with == compares
        // those numbers and not text.
        LPCWSTR name = type == RT_DIALOG   ? MAKEINTRESOURCEW(20082)
                       : type == RT_BITMAP ? MAKEINTRESOURCEW(20081)
                                           : MAKEINTRESOURCEW(1);
        HRSRC found = FindResourceW(FakeModule(), name, type);
        ASSERT_NE(found, nullptr) << reinterpret_cast<uintptr_t>(type);
        EXPECT_GT(SizeofResource(FakeModule(), found), 16u);
        EXPECT_NE(LockResource(LoadResource(FakeModule(), found)), nullptr);
    }
    // There is no fixture to clean up here, and the registration has to end before the local res
    // is destroyed.
    TqUnregisterModuleResources(FakeModule());
}

}  // namespace
