// SPDX-License-Identifier: LGPL-2.1-or-later
// Real media through the exports: test files of other projects, from their Debian source packages
// (fetch-corpus.sh, into TQ_CORPUS, with their origins in its MANIFEST), played one after
// the other by one player in one process. Each plays and its position moves, or it ends or is
// refused in a way the host sees, within its bound; its report has no NAN and says what plays;
// a seek lands where the medium can seek.
#include "../reliability/ReliabilityTest.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>

using namespace std::chrono_literals;

namespace {

enum class Outcome {
    Plays,    // plays, its position moves
    Brief,    // plays for less than a tenth of a second, to its end
    Ends,     // its streams do not decode: the session closes, "EMPTY..."
    Refused,  // the open fails: "OPENING..." with no length
};

struct CorpusCase {
    const char* file;
    Outcome outcome;
    std::vector<std::u16string> lines;  // report lines it must show
};

const CorpusCase kCases[] = {
    {"mutagen-truncated-64bit.mp4", Outcome::Ends, {}},
    {"mutagen-adif.aac", Outcome::Ends, {}},
    {"taglib-garbage.mp3", Outcome::Ends, {}},
    // Xing header of 5,387 s on 5 s of sound, which GStreamer does not believe: length 0, and the
    // position is the clock's.
    {"taglib-mpeg2.mp3", Outcome::Plays, {u"Channels: 1", u"SamplesPerSec: 22050 Hz"}},
    // Speex beside a stream of no known codec.
    {"mutagen-multiplexed.spx", Outcome::Plays, {u"Channels: 2"}},
    // A synthesizer's stream: it cannot seek, and says so.
    {"mutagen-sample.mid", Outcome::Plays, {}},
    {"mutagen-example.opus", Outcome::Plays, {u"SamplesPerSec: 48000 Hz", u"Format: Opus audio codec"}},
    {"mutagen-click.mpc", Outcome::Brief, {u"Compressed: True"}},
    {"mutagen-silence-44-s.flac", Outcome::Plays, {u"SamplesPerSec: 44100 Hz", u"BitsPerSample: 16 Bits"}},
    // HE-AAC v2: 22,050 Hz mono at its core, 44,100 Hz stereo as it plays.
    {"pymediainfo-aac_he_v2.aac", Outcome::Plays, {u"SamplesPerSec: 44100 Hz", u"Channels: 2"}},
    {"taglib-alaw.wav", Outcome::Plays, {u"BitsPerSample: 8 Bits", u"Compressed: True"}},
    {"taglib-uint8we.wav", Outcome::Plays, {u"BitsPerSample: 8 Bits", u"Compressed: False"}},
    {"taglib-mac-399.ape", Outcome::Plays, {}},
    // Video without a pixel aspect ratio: square pixels.
    {"libextractor-riff_flame.avi", Outcome::Plays, {u"Aspect Ratio: 1"}},
    {"libextractor-gstreamer_barsandtone.flv", Outcome::Plays, {u"Aspect Ratio: 1"}},
    {"libextractor-gstreamer_sample_sorenson.mov", Outcome::Plays, {u"Aspect Ratio: 1"}},
    // Read to their end, they come to nothing: refused at once, not after the 10 s bound.
    {"taglib-mac-390-hdr.ape", Outcome::Refused, {}},
    {"mutagen-5644800-2ch-s01-silence.dff", Outcome::Refused, {}},
};

// What a host waits for at most: the end of a medium that does not decode or lasts a moment, and
// a refusal. The end waits for the audio server to play out what it was given, which a machine
// busy with the other suites stretches past 3 s; a medium that never ends still fails. A refusal
// comes in 0.35 s on an idle machine; a busy one delays it (the stall watch does not count the
// time the process waited for a processor), but it stays well under the 10 s bound of a source
// that does not answer.
constexpr auto kEndBound = 10s;
constexpr auto kRefusalBound = 5s;

std::string CorpusDir() {
    const char* dir = std::getenv("TQ_CORPUS");
    return dir ? dir : "";
}

}  // namespace

class CorpusFiles : public ReliabilityTest {
protected:
    void SetUp() override {
        expectGstErrors_ = true;
        ReliabilityTest::SetUp();
    }

    // The report's lines, as text.
    std::vector<std::u16string> Report() {
        BSTR slots[14] = {};
        EXPECT_EQ(-1, Tarquen().GetMediaInfo(reinterpret_cast<char16_t**>(slots)));
        std::vector<std::u16string> lines;
        for (BSTR& slot : slots) {
            if (slot) lines.emplace_back(slot);
            SysFreeString(slot);
        }
        return lines;
    }

    void CheckReport(const CorpusCase& c) {
        const std::vector<std::u16string> lines = Report();
        const std::set<std::u16string> shown(lines.begin(), lines.end());
        for (const std::u16string& line : lines) {
            EXPECT_EQ(std::u16string::npos, line.find(u"NAN")) << std::string(line.begin(), line.end());
            EXPECT_EQ(std::u16string::npos, line.find(u"INF")) << std::string(line.begin(), line.end());
        }
        for (const std::u16string& want : c.lines)
            EXPECT_TRUE(shown.count(want)) << "the report lacks " << std::string(want.begin(), want.end());
        const uint32_t channels = Tarquen().GetSoundChannels();
        for (const std::u16string& line : lines) {
            if (line.rfind(u"Channels: ", 0) != 0 || channels == 0) continue;
            EXPECT_EQ(u"Channels: " + Wide(std::to_string(channels)), line)
                << "the report and Tarquen_GetSoundChannels disagree";
        }
    }

    void CheckPlays() {
        ASSERT_TRUE(WaitForState(2, 2s)) << "state " << int(Tarquen().GetState());
        const int64_t start = Tarquen().GetPos();
        EXPECT_TRUE(WaitFor([&] { return Tarquen().GetPos() > start + 2000000; }, 2s))
            << "the position stays at " << start;
        const uint64_t length = Tarquen().GetLength();
        if (Tarquen().GetState() != 2 || length < 20000000) return;
        const int64_t before = Tarquen().GetPos();
        EXPECT_EQ(-1, Tarquen().SetPosition(length / 2));
        if (Tarquen().GetMaxPlayRate() > 1.0f) {
            // A medium that seeks lands on the target.
            EXPECT_TRUE(WaitFor([&] { return Tarquen().GetPos() >= int64_t(length / 2); }, 2s))
                << "the seek to " << length / 2 << " stays at " << Tarquen().GetPos();
        } else {
            // One that cannot seek says so (its rate range is 1.0 alone) and plays on from where it is.
            EXPECT_EQ(1.0f, Tarquen().GetMinPlayRate());
            EXPECT_TRUE(WaitFor([&] { return Tarquen().GetPos() > before; }, 2s));
        }
    }
};

TEST_F(CorpusFiles, EachPlaysOrEndsOrIsRefusedVisibly) {
    const std::string dir = CorpusDir();
    ASSERT_FALSE(dir.empty()) << "TQ_CORPUS names no folder";
    std::ifstream manifest(dir + "/MANIFEST");
    ASSERT_TRUE(manifest.good()) << "no corpus in " << dir
                                 << ": tests/corpus/fetch-corpus.sh could not read Debian's archive";
    for (const CorpusCase& c : kCases) {
        SCOPED_TRACE(c.file);
        const auto loadStart = std::chrono::steady_clock::now();
        EXPECT_EQ(-1, Load(dir + "/" + c.file));
        const auto loaded = std::chrono::steady_clock::now() - loadStart;
        switch (c.outcome) {
            case Outcome::Plays: CheckPlays(); break;
            case Outcome::Brief:
            case Outcome::Ends: EXPECT_TRUE(WaitForState(0, kEndBound)) << "state " << int(Tarquen().GetState()); break;
            case Outcome::Refused:
                EXPECT_LT(loaded, kRefusalBound);
                EXPECT_EQ(4, Tarquen().GetState());
                EXPECT_EQ(0u, Tarquen().GetLength());
                break;
        }
        CheckReport(c);
        if (HasFatalFailure()) return;
    }
}

// The end of the data is the end of the medium, whatever the header claimed.
TEST_F(CorpusFiles, AStreamShorterThanItsHeaderEndsWithItsData) {
    const std::string dir = CorpusDir();
    ASSERT_TRUE(std::ifstream(dir + "/MANIFEST").good()) << "no corpus in " << dir;
    EXPECT_EQ(-1, Load(dir + "/taglib-mpeg2.mp3"));
    ASSERT_TRUE(WaitForState(2, 2s));
    int64_t reached = 0;
    EXPECT_TRUE(WaitFor(
        [&] {
            reached = std::max(reached, Tarquen().GetPos());
            return Tarquen().GetState() == 0;
        },
        10s))
        << "still playing at " << Tarquen().GetPos();
    EXPECT_GT(reached, 40000000) << "it ended before its 5 s of sound";
}
