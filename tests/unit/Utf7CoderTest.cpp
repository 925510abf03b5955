// SPDX-License-Identifier: LGPL-2.1-or-later
// The UTF-7 coder: the encoding and decoding tables, a round trip over random UTF-16 and the
// behaviour of a full target.
#include "text/TextConvert.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// One row of the encoding table. Utf7 is compared byte for byte, so a row also fixes whether a run
// ends with its '-'.
struct TEncodeCase {
    TqWideString Wide;
    std::string Utf7;
};

class WideToUtf7Cases : public testing::TestWithParam<TEncodeCase> {};

TEST_P(WideToUtf7Cases, EncodesWithOptionalCharactersDirect) {
    EXPECT_EQ(WideToUtf7(GetParam().Wide), GetParam().Utf7);
}

// U+00A3 is 00000000 10100011; cut in sixes and padded with two zero bits it gives 0, 10, 12,
// which is "AKM". Before '1' the run needs a '-', since '1' is itself a base64 digit, while a
// space or the end of the text closes it unaided. In "+AKM--" the first '-' closes the run and the
// second is the text's own. Three units make 48 bits, exactly eight digits, so "+ZeVnLIqe" has no
// padding.
INSTANTIATE_TEST_SUITE_P(
    Table, WideToUtf7Cases,
    testing::Values(TEncodeCase{TQ_WIDE(""), ""}, TEncodeCase{TQ_WIDE("A+B"), "A+-B"},
                    TEncodeCase{TQ_WIDE("\u00A31"), "+AKM-1"}, TEncodeCase{TQ_WIDE("\u00A3 "), "+AKM "},
                    TEncodeCase{TQ_WIDE("\u00A3"), "+AKM"}, TEncodeCase{TQ_WIDE("\u00A3-"), "+AKM--"},
                    TEncodeCase{TQ_WIDE("\u65E5\u672C\u8A9E"), "+ZeVnLIqe"}, TEncodeCase{TQ_WIDE("!\"#"), "!\"#"},
                    TEncodeCase{TqWideString(1, TQ_WIDE('\0')), "+AAA"},
                    TEncodeCase{TQ_WIDE("\xD83D\xDE00"), "+2D3eAA"},
                    // A run closed by '/' needs the closing sign, by '.' it does not.
                    TEncodeCase{TQ_WIDE("\u00A3/"), "+AKM-/"}, TEncodeCase{TQ_WIDE("\u00A3."), "+AKM."},
                    // Backslash, tilde and control codes other than TAB, CR, LF are encoded.
                    TEncodeCase{TQ_WIDE("\\~"), "+AFwAfg"}, TEncodeCase{TQ_WIDE("a\tb\r\n"), "a\tb\r\n"},
                    TEncodeCase{TQ_WIDE("\x01"), "+AAE"}, TEncodeCase{TQ_WIDE("a+\u00A3"), "a+-+AKM"}));

TEST(EncodeUtf7, StrictEncodesOptionalCharactersAndAlwaysCloseEndsEveryRun) {
    // The two switches are tested apart. With DirectOptional off, "!\"#" goes into a run of 48
    // bits, eight digits; AlwaysClose adds the '-' even at the end of the text or before a space,
    // where WideToUtf7 leaves it out.
    struct {
        TqWideString Wide;
        bool DirectOptional, AlwaysClose;
        std::string Utf7;
    } cases[] = {
        {TQ_WIDE("!\"#"), false, false, "+ACEAIgAj"},
        {TQ_WIDE("!\"#"), false, true, "+ACEAIgAj-"},
        {TQ_WIDE("\u00A3 "), true, true, "+AKM- "},
        {TQ_WIDE("\u00A3"), true, true, "+AKM-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Utf7);
        std::string out(64, '\0');
        // EncodeUtf7 moves both cursors: source must end at the end of the input, and target marks
        // where the output stops inside the larger buffer.
        const TqWideChar* source = c.Wide.data();
        char* target = out.data();
        EXPECT_EQ(EncodeUtf7(source, c.Wide.data() + c.Wide.size(), target, out.data() + out.size(), c.DirectOptional,
                             c.AlwaysClose),
                  usOk);
        EXPECT_EQ(source, c.Wide.data() + c.Wide.size());
        EXPECT_EQ(std::string(out.data(), target), c.Utf7);
    }
}

struct TDecodeCase {
    std::string Utf7;
    TqWideString Wide;
    TUtf7Status Status;
};

class DecodeUtf7Cases : public testing::TestWithParam<TDecodeCase> {};

TEST_P(DecodeUtf7Cases, DecodesWithStatus) {
    const std::string& in = GetParam().Utf7;
    // No byte yields more than one unit, so in.size() units are enough even for malformed input;
    // the four more are slack.
    TqWideString out(in.size() + 4, TQ_WIDE('\0'));
    const char* source = in.data();
    TqWideChar* target = out.data();
    EXPECT_EQ(DecodeUtf7(source, in.data() + in.size(), target, out.data() + out.size()), GetParam().Status);
    // All input must be consumed for usBadInput too, because that status reports damage and does
    // not mean an early stop.
    EXPECT_EQ(source, in.data() + in.size());
    EXPECT_EQ(TqWideString(out.data(), target), GetParam().Wide);
    EXPECT_EQ(Utf7ToWide(in), GetParam().Wide);  // the status is dropped, the units are kept
}

// "+AKN" differs from "+AKM" only in its last digit, 13 instead of 12: the two bits left after the
// 16 of the unit are 01 and not zero, so the unit is kept but the status is usBadInput. "+AA-"
// carries 12 bits, too few for a unit, and gives nothing. A byte above 127 becomes the unit of the
// same value and is reported as well.
INSTANTIATE_TEST_SUITE_P(
    Table, DecodeUtf7Cases,
    testing::Values(TDecodeCase{"+-", TQ_WIDE("+"), usOk}, TDecodeCase{"+AKM-1", TQ_WIDE("\u00A31"), usOk},
                    TDecodeCase{"+AKM", TQ_WIDE("\u00A3"), usOk}, TDecodeCase{"+AKN", TQ_WIDE("\u00A3"), usBadInput},
                    TDecodeCase{"+", TQ_WIDE(""), usBadInput}, TDecodeCase{"+ ", TQ_WIDE(" "), usBadInput},
                    TDecodeCase{"+AA-", TQ_WIDE(""), usBadInput}, TDecodeCase{"\xE9", TQ_WIDE("\u00E9"), usBadInput},
                    TDecodeCase{"+-+-", TQ_WIDE("++"), usOk}, TDecodeCase{"", TQ_WIDE(""), usOk},
                    TDecodeCase{"+ZeVnLIqe", TQ_WIDE("\u65E5\u672C\u8A9E"), usOk},
                    TDecodeCase{"+2D3eAA-x", TQ_WIDE("\xD83D\xDE00x"), usOk},
                    // A malformed run does not stop the decoder: what follows is still decoded.
                    TDecodeCase{"+AA-ok", TQ_WIDE("ok"), usBadInput},
                    TDecodeCase{"+\xE9", TQ_WIDE("\u00E9"), usBadInput},
                    // A '-' outside a run is an ordinary character.
                    TDecodeCase{"a-b", TQ_WIDE("a-b"), usOk}));

// Random UTF-16 with what the coder must treat specially: '+', '-', digits after runs, optional
// and space characters, controls, and lone or paired surrogate halves.
TqWideString RandomWide(std::mt19937& rng) {
    // The array also holds the literal's terminating zero, and pick can reach it: 13 written
    // characters plus the terminator give indexes 0 to 13.
    static const TqWideChar special[] = TQ_WIDE("+-A/.~\\ \t!\"\x00\x7F");
    std::uniform_int_distribution<int> length(0, 24), kind(0, 4), any(0, 0xFFFF), surrogate(0xD800, 0xDFFF),
        ascii(0, 127), pick(0, static_cast<int>(sizeof(special) / sizeof(special[0])) - 1);
    TqWideString s(static_cast<size_t>(length(rng)), TQ_WIDE('\0'));
    for (TqWideChar& u : s) {
        // Kinds 3 and 4 both fall to the default, so about two units in five are plain ASCII. That
        // makes runs start and stop often, which is where the closing rule matters.
        switch (kind(rng)) {
            case 0: u = static_cast<TqWideChar>(any(rng)); break;
            case 1: u = static_cast<TqWideChar>(surrogate(rng)); break;
            case 2: u = special[pick(rng)]; break;
            default: u = static_cast<TqWideChar>(ascii(rng)); break;
        }
    }
    return s;
}

TEST(Utf7RoundTrip, RandomWideTextSurvivesEveryEncoderChoice) {
    // A fixed seed repeats the same sequence on each run, so a failing case number can be found
    // again with the same standard library.
    std::mt19937 rng(20260101);
    for (int i = 0; i < 5000; ++i) {
        const TqWideString wide = RandomWide(rng);
        for (int choice = 0; choice < 4; ++choice) {
            // Bit 0 and bit 1 of choice are the two switches, so 0 to 3 cover all their
            // combinations.
            const bool directOptional = choice & 1, alwaysClose = choice & 2;
            // The worst case is a run of a single unit: '+', three digits and '-', five bytes.
            // Longer runs cost less per unit, and a literal '+' takes two bytes.
            std::string utf7(wide.size() * 5 + 1, '\0');
            const TqWideChar* source = wide.data();
            char* target = utf7.data();
            ASSERT_EQ(EncodeUtf7(source, wide.data() + wide.size(), target, utf7.data() + utf7.size(), directOptional,
                                 alwaysClose),
                      usOk);
            utf7.resize(static_cast<size_t>(target - utf7.data()));
            for (char c : utf7) ASSERT_LT(static_cast<unsigned char>(c), 128u) << "UTF-7 is 7-bit";

            // The decoder never gives more units than it reads bytes, so the encoded length is
            // room enough.
            TqWideString back(utf7.size(), TQ_WIDE('\0'));
            const char* in = utf7.data();
            TqWideChar* out = back.data();
            ASSERT_EQ(DecodeUtf7(in, utf7.data() + utf7.size(), out, back.data() + back.size()), usOk) << utf7;
            back.resize(static_cast<size_t>(out - back.data()));
            // Lone surrogate halves must come back unchanged as well, because UTF-7 carries 16-bit
            // units and not code points.
            ASSERT_EQ(back, wide) << "case " << i << " choice " << choice << ": " << utf7;
        }
        ASSERT_EQ(Utf7ToWide(WideToUtf7(wide)), wide);
    }
}

// A target one byte short of the encoding: the coder reports the full target and writes nothing
// past its end.
TEST(EncodeUtf7, StopsAtAFullTargetWithoutWritingPastIt) {
    for (const TqWideString& wide : {TqWideString(TQ_WIDE("A+B")), TqWideString(TQ_WIDE("\u65E5\u672C\u8A9E")),
                                     TqWideString(TQ_WIDE("\u00A3-")), TqWideString(TQ_WIDE("x"))}) {
        const std::string full = WideToUtf7(wide);
        // Each size from nothing up to one byte short is tried, so the target runs out at every
        // point: before the '+', inside the digits and before a closing '-'.
        for (size_t room = 0; room < full.size(); ++room) {
            SCOPED_TRACE(full + " in " + std::to_string(room));
            // Eight guard bytes lie past the room handed to the coder; the last loop checks that
            // they still hold '#'.
            std::vector<char> buffer(room + 8, '#');
            const TqWideChar* source = wide.data();
            char* target = buffer.data();
            // The switches must be those WideToUtf7 works with, optional characters direct and no
            // forced close, or the output would not be a prefix of full.
            EXPECT_EQ(EncodeUtf7(source, wide.data() + wide.size(), target, buffer.data() + room, true, false),
                      usOutputFull);
            // The encoder may stop before the last free byte, so only the upper bound is checked
            // here, and the prefix check takes its length from target.
            EXPECT_LE(target, buffer.data() + room);
            EXPECT_EQ(std::string(buffer.data(), target), full.substr(0, static_cast<size_t>(target - buffer.data())));
            for (size_t k = room; k < buffer.size(); ++k) EXPECT_EQ(buffer[k], '#');
        }
    }
}

TEST(DecodeUtf7, StopsAtAFullTargetWithoutWritingPastIt) {
    for (const std::string& utf7 :
         {std::string("+AKM-1"), std::string("+ZeVnLIqe"), std::string("+-+-"), std::string("ab")}) {
        const TqWideString full = Utf7ToWide(utf7);
        for (size_t room = 0; room < full.size(); ++room) {
            SCOPED_TRACE(utf7 + " in " + std::to_string(room));
            std::vector<TqWideChar> buffer(room + 4, TQ_WIDE('#'));
            const char* source = utf7.data();
            TqWideChar* target = buffer.data();
            EXPECT_EQ(DecodeUtf7(source, utf7.data() + utf7.size(), target, buffer.data() + room), usOutputFull);
            // Unlike the encoder's test, this one wants the room used up: the decoder writes
            // single units, so it has no reason to leave a free one.
            EXPECT_EQ(target, buffer.data() + room);
            EXPECT_EQ(TqWideString(buffer.data(), target), full.substr(0, room));
            for (size_t k = room; k < buffer.size(); ++k) EXPECT_EQ(buffer[k], TQ_WIDE('#'));
        }
    }
}

}  // namespace
