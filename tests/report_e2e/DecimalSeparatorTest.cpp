// SPDX-License-Identifier: LGPL-2.1-or-later
// The report's decimal separator is that of the locale of the thread that loaded the library, taken
// at load: a report made after the host switched its locale, by setlocale or by uselocale, keeps
// it. Each case loads the library into a fresh child process, on a thread in the chosen locale.
#include "ChildTest.h"
#include "CommaLocale.h"
#include "ReportE2eHost.h"

#include <locale.h>
#include <sys/stat.h>

#include <cmath>

namespace {

using namespace std::chrono_literals;

constexpr int32_t kTrue = -1;
constexpr int kFileSizeSlot = 12;

enum class TSwitch { Setlocale, Uselocale };

struct TSeparatorCase {
    const char* what;
    bool loadedUnderComma;  // else under the C locale
    TSwitch how;            // how the loading thread takes its locale, and later switches to the other
    const char* separator;  // the one every report shows
};

const TSeparatorCase kCases[] = {
    {"CommaAtLoadThenSetlocaleC", true, TSwitch::Setlocale, ","},
    {"CommaAtLoadThenUselocaleC", true, TSwitch::Uselocale, ","},
    {"PointAtLoadThenSetlocaleComma", false, TSwitch::Setlocale, "."},
    {"PointAtLoadThenUselocaleComma", false, TSwitch::Uselocale, "."},
};

void PrintTo(const TSeparatorCase& c, std::ostream* os) { *os << c.what; }

// Gives the calling thread the comma locale or the C locale, the way the case says.
void UseLocale(TSwitch how, bool comma) {
    const char* name = comma ? TCommaLocale::kName : "C";
    if (how == TSwitch::Setlocale) {
        ASSERT_NE(setlocale(LC_NUMERIC, name), nullptr) << name;
        return;
    }
    locale_t locale = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(0));
    ASSERT_NE(locale, static_cast<locale_t>(0)) << name;
    uselocale(locale);  // kept for the rest of the child's life
}

// "FileSize : " and the size of a file above 1 MiB in hundredths of a MiB, with the separator.
std::string SizeLine(const std::string& path, const char* separator) {
    struct stat st {};
    EXPECT_EQ(0, stat(path.c_str(), &st)) << path;
    EXPECT_GT(st.st_size, 1048576) << "the fixture must be above 1 MiB to show a separator";
    const long long hundredths = std::llround(static_cast<double>(st.st_size) * 100.0 / 1048576.0);
    const std::string cents = std::to_string(100 + hundredths % 100).substr(1);
    return "FileSize : " + std::to_string(hundredths / 100) + separator + cents + " MB";
}

std::string CaseName(const ::testing::TestParamInfo<TSeparatorCase>& info) { return info.param.what; }

class DecimalSeparatorChild : public ::testing::TestWithParam<TSeparatorCase> {};

TEST_P(DecimalSeparatorChild, DISABLED_ReportAfterTheSwitch) {
    const TSeparatorCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(UseLocale(c.how, c.loadedUnderComma));
    const std::string localeBefore = setlocale(LC_ALL, nullptr);
    const locale_t threadLocaleBefore = uselocale(static_cast<locale_t>(0));
    const TarquenLibrary& t = Tarquen();  // the first load of the process, on this thread
    EXPECT_EQ(localeBefore, setlocale(LC_ALL, nullptr)) << "the load changed the process's locale";
    EXPECT_EQ(threadLocaleBefore, uselocale(static_cast<locale_t>(0))) << "the load changed the thread's locale";
    ASSERT_NO_FATAL_FAILURE(UseLocale(c.how, !c.loadedUnderComma));

    ASSERT_EQ(kTrue, t.Init(0, 0));
    t.SetMsgBoxTextLang(1);
    const std::string path = FixturePath("float32.wav");
    const std::u16string wide = Wide(path);
    ASSERT_EQ(kTrue, t.MediaLoad(0, wide.c_str(), 0));
    THostSlots slots;
    EXPECT_EQ(kTrue, t.GetMediaInfo(slots.Get()));
    EXPECT_EQ(SizeLine(path, c.separator), slots.Text(kFileSizeSlot));
    EXPECT_EQ(kTrue, t.Free());
}

INSTANTIATE_TEST_SUITE_P(Cases, DecimalSeparatorChild, ::testing::ValuesIn(kCases), CaseName);

class ReportDecimalSeparator : public ::testing::TestWithParam<TSeparatorCase> {};

TEST_P(ReportDecimalSeparator, IsTheOneTakenAtLoad) {
    const TCommaLocale comma;
    ASSERT_FALSE(comma.Directory().empty()) << "localedef could not compile the test's comma locale";
    const std::string child =
        std::string("Cases/DecimalSeparatorChild.DISABLED_ReportAfterTheSwitch/") + GetParam().what;
    EXPECT_CHILD_PASSES(child, 60s, {"LOCPATH=" + comma.Directory()});
}

INSTANTIATE_TEST_SUITE_P(Cases, ReportDecimalSeparator, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
