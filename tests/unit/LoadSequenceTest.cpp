// SPDX-License-Identifier: LGPL-2.1-or-later
// The library's load and unload sequences run in this process on the test's thread, over the
// library's own compiled resources registered under this executable's module handle: the labels
// and their language, the ole32 procedures, the COM apartment and the trimming timer's end.
#include "CodePageScope.h"
#include "HrAssert.h"
#include "api/LibraryMain.h"
#include "api/Ole32Lookup.h"
#include "mediainfo/MessageTexts.h"

#include <LibraryModule.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <tq_loader.h>

// Drives the library's DllMain as a loader would, attaching before each test and detaching after
// it, and checks the process-wide state this leaves. The fixture registers the compiled resources
// under the executable's own handle first, because the labels are loaded from them. Tests then
// read globals such as MessageText, Ole32Module and TrimTimerId, or reload the labels in another
// language. Some detach early to see what the unload undoes, which the fixture allows for.
extern "C" const unsigned char tq_resource_data[];
// Only the address matters: its distance from tq_resource_data is the size of the resources.
extern "C" const unsigned char tq_resource_data_end[];

namespace {

struct TLabel {
    // A pointer to member, so that one loop can check every row against the global MessageText.
    std::string TMessageText2::*Field;
    const char* Name;
    const char* English;
    const char* ChineseUtf8;
    const char* Chinese936;
};

// In the order of the record's fields.
const TLabel kLabels[] = {
    {&TMessageText2::FrameRateText, "FrameRateText", "Framerate per(fps): ", u8"帧速率(每秒): ",
     "\xd6\xa1\xcb\xd9\xc2\xca\x28\xc3\xbf\xc3\xeb\x29\x3a\x20"},
    {&TMessageText2::FileNameText, "FileNameText", "FileName: ", u8"文件名: ", "\xce\xc4\xbc\xfe\xc3\xfb\x3a\x20"},
    {&TMessageText2::FrameSizeText, "FrameSizeText", "w x h: ", u8"宽x高: ", "\xbf\xed\x78\xb8\xdf\x3a\x20"},
    {&TMessageText2::FormatText, "FormatText", "Format: ", u8"格 式: ", "\xb8\xf1\x20\xca\xbd\x3a\x20"},
    {&TMessageText2::ChannelsText, "ChannelsText", "Channels: ", u8"声 道: ", "\xc9\xf9\x20\xb5\xc0\x3a\x20"},
    {&TMessageText2::FormatTagText, "FormatTagText", "FormatTag: ", u8"格式标签: ",
     "\xb8\xf1\xca\xbd\xb1\xea\xc7\xa9\x3a\x20"},
    {&TMessageText2::DurationText, "DurationText", "Duration: ", u8"总时间: ", "\xd7\xdc\xca\xb1\xbc\xe4\x3a\x20"},
    {&TMessageText2::SamplesPerSecText, "SamplesPerSecText", "SamplesPerSec: ", u8"采样率: ",
     "\xb2\xc9\xd1\xf9\xc2\xca\x3a\x20"},
    {&TMessageText2::BitsPerSampleText, "BitsPerSampleText", "BitsPerSample: ", u8"位 率: ",
     "\xce\xbb\x20\xc2\xca\x3a\x20"},
    {&TMessageText2::AspectRatioText, "AspectRatioText", "Aspect Ratio: ", u8"高宽比: ",
     "\xb8\xdf\xbf\xed\xb1\xc8\x3a\x20"},
    {&TMessageText2::AudioInfoText, "AudioInfoText", "Audio Info: ", u8"音频信息: ",
     "\xd2\xf4\xc6\xb5\xd0\xc5\xcf\xa2\x3a\x20"},
    {&TMessageText2::VideoInfoText, "VideoInfoText", "Video Info: ", u8"视频信息: ",
     "\xca\xd3\xc6\xb5\xd0\xc5\xcf\xa2\x3a\x20"},
    {&TMessageText2::FileSizeText, "FileSizeText", "FileSize : ", u8"文件大小: ",
     "\xce\xc4\xbc\xfe\xb4\xf3\xd0\xa1\x3a\x20"},
    {&TMessageText2::CompressedText, "CompressedText", "Compressed: ", u8"压缩: ", "\xd1\xb9\xcb\xf5\x3a\x20"},
};

enum TLanguage { English, ChineseUtf8, Chinese936, Empty };

// Compares every label in the table with one language's column; Empty expects each of them to be
// an empty string.
void ExpectLabels(TLanguage language) {
    for (const auto& label : kLabels) {
        const char* expected = language == English       ? label.English
                               : language == ChineseUtf8 ? label.ChineseUtf8
                               : language == Chinese936  ? label.Chinese936
                                                         : "";
        EXPECT_EQ(MessageText.*label.Field, expected) << label.Name;
    }
}

// Uses the load address of the module that contains this very function as the module handle, and
// null when dladdr finds none.
HINSTANCE ThisExecutable() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&ThisExecutable), &info) == 0) return nullptr;
    return static_cast<HINSTANCE>(info.dli_fbase);
}

class LoadSequence : public testing::Test {
protected:
    void SetUp() override {
        FModule = ThisExecutable();
        ASSERT_NE(FModule, nullptr);
        // Has to come before the attach, which already loads labels from these resources.
        TqRegisterModuleResources(FModule, tq_resource_data,
                                  static_cast<SIZE_T>(tq_resource_data_end - tq_resource_data));
        DllMain(FModule, DLL_PROCESS_ATTACH, nullptr);
        FAttached = true;
    }
    void TearDown() override {
        // Detaches while the resources are still registered, the reverse of SetUp. TearDown also
        // runs when SetUp stopped at its assertion; FAttached is then false and no detach is sent.
        Detach();
        TqUnregisterModuleResources(FModule);
    }
    // The flag lets a test detach by itself without TearDown sending a second detach for the same
    // attach.
    void Detach() {
        if (FAttached) DllMain(FModule, DLL_PROCESS_DETACH, nullptr);
        FAttached = false;
    }

    HINSTANCE FModule = nullptr;
    bool FAttached = false;
};

TEST_F(LoadSequence, SelectsTheEnglishLabelsAndKeepsTheModuleHandle) {
    EXPECT_EQ(LibraryInstance(), FModule);
    ExpectLabels(English);
}

// Language 0 is Chinese and 1 is English. The labels are converted when they are loaded, so the
// code page has to be set before LoadMessageTexts and a later change would not alter them.
TEST_F(LoadSequence, ChineseLabelsArriveInTheProcessCodePage) {
    for (UINT codePage : {65001u, 936u}) {
        SCOPED_TRACE(codePage);
        TCodePageScope scope(codePage);
        LoadMessageTexts(0);
        ExpectLabels(codePage == 936 ? Chinese936 : ChineseUtf8);
        LoadMessageTexts(2);  // not a language: the labels stay
        LoadMessageTexts(-1);
        ExpectLabels(codePage == 936 ? Chinese936 : ChineseUtf8);
        LoadMessageTexts(1);
        ExpectLabels(English);
    }
}

TEST_F(LoadSequence, ChineseLabelsUnderACodePageWithoutThemCarryItsReplacements) {
    TCodePageScope scope(1252);
    LoadMessageTexts(0);
    EXPECT_EQ(MessageText.DurationText, "???: ");
    EXPECT_EQ(MessageText.FrameRateText,
              "???"
              "("
              "??"
              "): ");  // split: no trigraphs
}

// Identifier 212 is present and shows that the lookup works, so the empty results for 115 and 0
// mean missing entries and not missing resources.
TEST_F(LoadSequence, AStringThatIsNotInTheTableIsEmpty) {
    EXPECT_EQ(LoadStringResource(212), "Duration: ");
    EXPECT_EQ(LoadStringResource(115), "");
    EXPECT_EQ(LoadStringResource(0), "");
}

TEST_F(LoadSequence, FindsTheSevenOle32Procedures) {
    EXPECT_EQ(Ole32Module, GetModuleHandleA("ole32.dll"));
    ASSERT_NE(Ole32Module, nullptr);
    EXPECT_NE(pCoInitializeEx, nullptr);
    EXPECT_NE(pCoUninitialize, nullptr);
    EXPECT_NE(pOleInitialize, nullptr);
    EXPECT_NE(pOleUninitialize, nullptr);
    ASSERT_NE(pIsEqualGUID, nullptr);
    ASSERT_NE(pCoTaskMemFree, nullptr);
    ASSERT_NE(pCoTaskMemAlloc, nullptr);
    // Calls through the pointers show that they lead to working procedures, not just to some
    // address.
    EXPECT_TRUE(pIsEqualGUID(IID_IUnknown, IID_IUnknown));
    EXPECT_FALSE(pIsEqualGUID(IID_IUnknown, GUID_NULL));
    void* memory = pCoTaskMemAlloc(64);
    ASSERT_NE(memory, nullptr);
    pCoTaskMemFree(memory);
}

// The loading thread is in a single-threaded apartment until unload leaves it.
TEST_F(LoadSequence, TheLoadingThreadIsInASingleThreadedApartmentUntilUnload) {
    // The mode conflict proves the apartment is single-threaded. A failed CoInitializeEx adds no
    // reference, so no CoUninitialize follows it.
    EXPECT_HR(RPC_E_CHANGED_MODE, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    // S_FALSE means the thread was already initialised this way, yet it still counts. Without the
    // matching CoUninitialize the detach would not release the last reference and the thread would
    // stay in the apartment.
    EXPECT_HR(S_FALSE, CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
    CoUninitialize();
    Detach();
    // S_OK, not S_FALSE or a mode conflict, shows that the unload gave up the last reference.
    EXPECT_HR(S_OK, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    CoUninitialize();
}

TEST_F(LoadSequence, UnloadEmptiesTheLabelsAndStopsTheTimerItStarted) {
    ASSERT_NE(TrimTimerId, 0u);
    // Copied before the detach, so the check below uses the id that was started whatever the
    // unload does to the global.
    const UINT_PTR timer = TrimTimerId;
    Detach();
    ExpectLabels(Empty);
    // KillTimer returns false for a timer that no longer exists; true would mean it was still
    // running after the unload.
    EXPECT_FALSE(KillTimer(nullptr, timer)) << "the unload should have stopped this very timer";
}

}  // namespace
