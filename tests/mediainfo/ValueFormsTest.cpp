// SPDX-License-Identifier: LGPL-2.1-or-later
// The value forms of the report: ratios, file sizes, flags and the file name of a path.
#include "MediaInfoTesting.h"
#include "mediainfo/DecimalSeparator.h"
#include "mediainfo/MediaInfoReport.h"

#include <CommaLocale.h>
#include <locale.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

struct TRatioCase {
    UINT32 Numerator, Denominator;
    const char* Text;
};

TEST(ValueFormsTest, RatiosInTheGeneralFormWithFourDigits) {
    const TRatioCase cases[] = {
        {30000, 1001, "29.97"},
        {25, 1, "25"},
        {24000, 1001, "23.98"},
        {16, 11, "1.455"},
        {5, 10000, "0.0005"},
        {1000, 1, "1000"},
        {123456, 1, "1.235E05"},
        {1234, 100000000, "1.234E-05"},
        {99997, 10, "1E04"},
        {0, 7, "0"},
        {1, 1, "1"},
        {2, 3, "0.6667"},
        {12345, 10000, "1.235"},        // a fifth digit of 5 rounds up as written
        {1, 10000, "0.0001"},           // the smallest fixed value
        {99995, 1000000000, "0.0001"},  // rounds up into the fixed range
        {9999, 100000000, "9.999E-05"},
        {1, 100000, "1E-05"},
        {99994, 10, "9999"},
        {10000, 1, "1E04"},
        {4294967295u, 1, "4.295E09"},
        {1, 4294967295u, "2.328E-10"},
        {4, 3, "1.333"},
        {40, 33, "1.212"},
    };
    for (const TRatioCase& c : cases)
        EXPECT_EQ(c.Text, RatioText(c.Numerator, c.Denominator, 0.0)) << c.Numerator << "/" << c.Denominator;
}

// A zero denominator is a ratio not stored: the value given for a missing one, never INF or NAN.
TEST(ValueFormsTest, ZeroDenominatorsWriteTheValueForAMissingRatio) {
    EXPECT_EQ("0", RatioText(0, 0, 0.0));
    EXPECT_EQ("1", RatioText(0, 0, 1.0));
    EXPECT_EQ("1", RatioText(30, 0, 1.0));
    EXPECT_EQ("0", RatioText(30, 0, 0.0));
}

// The separator is the one taken from the thread's locale, not the current one: after the locale
// has changed, the values keep it, whichever point printf would now write.
TEST(ValueFormsTest, TheSeparatorTakenIsKeptWhateverTheLocaleBecomes) {
    TCommaLocale made;
    ASSERT_FALSE(made.Directory().empty()) << "localedef could not compile the test's comma locale";
    setenv("LOCPATH", made.Directory().c_str(), 1);
    locale_t comma = newlocale(LC_NUMERIC_MASK, TCommaLocale::kName, static_cast<locale_t>(0));
    unsetenv("LOCPATH");
    ASSERT_NE(comma, static_cast<locale_t>(0));
    const struct {
        locale_t taken, after;
        const char *ratio, *scientific, *size;
    } cases[] = {
        {comma, LC_GLOBAL_LOCALE, "29,97", "1,235E05", "1,00 MB"},
        {LC_GLOBAL_LOCALE, comma, "29.97", "1.235E05", "1.00 MB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ratio);
        uselocale(c.taken);
        TakeDecimalSeparator();
        uselocale(c.after);
        EXPECT_EQ(c.ratio, RatioText(30000, 1001, 0.0));
        EXPECT_EQ(c.scientific, RatioText(123456, 1, 0.0));
        EXPECT_EQ(c.size, FileSizeText(1048577));
    }
    uselocale(LC_GLOBAL_LOCALE);
    TakeDecimalSeparator();
    freelocale(comma);
}

struct TSizeCase {
    UINT64 Size;
    const char* Text;
};

const TSizeCase kSizes[] = {
    {0, "0 Byte"},
    {1, "1 Byte"},
    {1024, "1024 Byte"},
    {1025, "1 KB"},
    {1536, "2 KB"},  // a half to the even neighbour
    {2560, "2 KB"},
    {2561, "3 KB"},
    {3584, "4 KB"},
    {1048576, "1024 KB"},
    {1048577, "1.00 MB"},
    {1073741824ull, "1024.00 MB"},
    {1073741825ull, "1.00 GB"},
    {5368709120ull, "5.00 GB"},
    {1099511627776ull, "1024.00 GB"},
    {1099511627777ull, "1.00 TB"},
    {3ull * 1099511627776ull / 2, "1.50 TB"},
};

TEST(ValueFormsTest, FileSizeTexts) {
    for (const TSizeCase& c : kSizes) EXPECT_EQ(c.Text, FileSizeText(c.Size)) << c.Size;
}

// Sparse files of the table's sizes, looked up by name as the report does.
TEST(ValueFormsTest, FileSizesOfRealFilesFoundByName) {
    char dir[] = "/tmp/tq-sizes-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    for (const TSizeCase& c : kSizes) {
        const std::string name = std::string(dir) + "/f" + std::to_string(c.Size);
        FILE* f = std::fopen(name.c_str(), "wb");
        ASSERT_NE(nullptr, f);
        std::fclose(f);
        if (truncate(name.c_str(), static_cast<off_t>(c.Size)) != 0) {
            unlink(name.c_str());
            continue;  // a file system without room for the sparse size
        }
        EXPECT_EQ(c.Text, FormatFileSize(name)) << c.Size;
        unlink(name.c_str());
    }
    EXPECT_EQ("0 Byte", FormatFileSize(std::string(dir) + "/missing.mp4"));
    EXPECT_EQ("0 Byte", FormatFileSize("not a path at all"));
    rmdir(dir);
}

TEST(ValueFormsTest, BoolTexts) {
    EXPECT_EQ("True", BoolToText(TRUE));
    EXPECT_EQ("True", BoolToText(-1));
    EXPECT_EQ("False", BoolToText(FALSE));
}

}  // namespace
