// SPDX-License-Identifier: LGPL-2.1-or-later
// The end-to-end cases of Tarquen.dll through its 24 exports, from a Windows host, on the generated
// media fixtures. One case a process:
//   tq_dll_e2e_host.exe PATH_OF_Tarquen.dll FIXTURES_FOLDER WORK_FOLDER CASE
// WORK_FOLDER receives the snapshots and holds "level", which the null sink's monitor writes
// (windows/e2e/sink_level.py). Prints one line per check and closes with "N passed, N failed";
// exits 0 when nothing failed, 1 when something did, 77 when the case is skipped. A case (or a
// report slot) that meets a known gap of Wine's media framework is skipped under Wine, naming the
// proof of the gap, unless TQ_WINE_GAPS=run.
#include "DllE2eHost.h"
#include "DllE2eLifeCases.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace tqdll {

namespace {

// Drives Tarquen.dll the way a host program would and checks its answers, states, captions,
// positions, report texts and images. wmain looks the case's name up in two tables, builds one
// THost from the given paths, runs the case on it and turns the number of failed checks into the
// exit code. Many cases go through Plays first and return early when it fails, since their later
// checks need a playing medium. The host's caption list builds up over a case, so a case clears it
// before the step whose captions it compares. Positions and lengths are in 100-ns units.
constexpr int64_t kSecond = 10000000;  // 100-ns units

// The export writes a length-prefixed text: its length in byte 0, the characters from byte 1. So
// 256 bytes hold the longest one, 1 + 255. The 0xAB filling makes a call that writes nothing come
// back as 171 odd characters instead of an empty text. The cases use selector 0 for the position
// and 1 for the duration.
std::string TimeText(const TTarquen& tq, int32_t selector) {
    uint8_t buffer[256];
    std::memset(buffer, 0xAB, sizeof buffer);
    tq.GetTime(buffer, selector);
    return std::string(reinterpret_cast<char*>(buffer + 1), buffer[0]);
}

// The fraction of a second is cut, not rounded: 19,999,999 ticks give 00:00:01, and 36,610,000,000
// ticks (3661 s) give 01:01:01.
std::string HhMmSs(int64_t ticks) {
    const int64_t s = ticks / kSecond;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", int(s / 3600), int(s / 60 % 60), int(s % 60));
    return text;
}

std::string Joined(const std::vector<std::string>& captions) {
    std::string out;
    for (const std::string& c : captions) out += (out.empty() ? "" : ", ") + c;
    return out;
}

std::string SizeText(std::pair<int, int> size) {
    return std::to_string(size.first) + "x" + std::to_string(size.second);
}

// A skip under Wine names its proof, then the gap (WineGap.NAME: THE GAP): the test WineGap.NAME is
// a program of windows/tests/gaps that shows the gap with the media framework alone (the configure
// fails when a named proof is not there). True, printed, when `what` is skipped: under Wine, unless
// TQ_WINE_GAPS=run (to see whether a newer Wine closed the gap). A skip that names no proof is a
// failed check, and `what` runs.
bool SkippedUnderWine(const char* wineGap, const std::string& what) {
    // A null gap means that the case or slot has to hold under Wine as well. On real Windows
    // nothing is skipped, whatever gap is named.
    if (!wineGap || !UnderWine()) return false;
    if (std::strncmp(wineGap, "WineGap.", 8) != 0) {
        // This failed check is enough to make the process exit with 1, even when all that then
        // runs passes.
        Check(false, what + " is skipped under Wine without naming its proof", wineGap);
        return false;
    }
    // Just the exact value "run" turns the skips off; an unset variable or any other text, "RUN"
    // included, keeps them.
    const char* gaps = std::getenv("TQ_WINE_GAPS");
    if (gaps && std::strcmp(gaps, "run") == 0) return false;
    std::printf("SKIPPED: %s under Wine: %s\n", what.c_str(), wineGap);
    return true;
}

// The playing state and, with it, the owner's caption.
bool Plays(THost& host, const char* fixture) {
    // A load answers -1 for a missing file too (CaptionsInOrder checks that), so this answer does
    // not show that the medium opened. The wait for the playing state does.
    if (!Check(host.Load(fixture) == -1, std::string("Tarquen_MediaLoad of ") + fixture)) return false;
    // Opening a video under Wine on a loaded machine takes seconds.
    const bool playing = host.WaitForState(TARQUEN_ST_PLAYING, 30000);
    Check(playing, std::string(fixture) + " plays by itself",
          "state " + std::to_string(host.Tq().GetState()) + ", caption " + Caption(host.Owner()));
    return playing;
}

// Needs a player that has loaded nothing yet, for the first caption, and a fixture 3 s long, for
// the length and its text.
void LoadPlaysByItself(THost& host, const char* fixture) {
    const TTarquen& tq = host.Tq();
    Check(Caption(host.Owner()) == "EMPTY...", "the new player's caption", Caption(host.Owner()));
    if (!Plays(host, fixture)) return;
    Check(host.WaitForLastCaption("PLAYING...", 2000), "the owner's caption says it plays", Caption(host.Owner()));
    // Dividing the ticks by 1,000,000 gives whole tenths of a second, so 30 accepts lengths from
    // 30,000,000 to 30,999,999 ticks: 3.0 s to just under 3.1 s.
    Check(tq.GetLength() / 1000000 == 30, "a 3 s clip's length", std::to_string(tq.GetLength()));
    Check(TimeText(tq, 1) == "00:00:03", "the duration's text", TimeText(tq, 1));
}

void AudioLoadPlaysByItself(THost& host) { LoadPlaysByItself(host, "audio_only.m4a"); }

void VideoLoadPlaysByItself(THost& host) {
    LoadPlaysByItself(host, "h264_aac.mp4");
    // The playing state could be reported while the picture stands still, so the position has to
    // gain more than 5,000,000 ticks over what it is here.
    const int64_t start = host.Tq().GetPos();
    Check(PumpUntil([&] { return host.Tq().GetPos() > start + kSecond / 2; }, 3000), "the video's position moves",
          std::to_string(host.Tq().GetPos()));
}

// The lists are compared whole, so a missing, repeated or swapped caption fails. Clearing the list
// before a load keeps the captions of the load before it out of the comparison.
void CaptionsInOrder(THost& host) {
    const TTarquen& tq = host.Tq();
    Check(host.Captions() == std::vector<std::string>({"EMPTY..."}), "Tarquen_Init's caption", Joined(host.Captions()));
    host.ClearCaptions();
    if (!Plays(host, "pcm16.wav")) return;
    // The state can turn to playing before its caption has reached the window, so the list is
    // compared after this wait. Its result needs no check: without the last caption the comparison
    // below fails.
    host.WaitForLastCaption("PLAYING...", 2000);
    Check(
        host.Captions() == std::vector<std::string>({"EMPTY...", "CLOSEED...", "READY...", "OPENING...", "PLAYING..."}),
        "the captions of a load from empty", Joined(host.Captions()));
    host.ClearCaptions();
    // This load has to come while pcm16.wav, about 2 s long, still plays: the expected list begins
    // with STOPPED..., which a load from empty does not give.
    if (!Plays(host, "audio_only.m4a")) return;
    host.WaitForLastCaption("PLAYING...", 2000);
    Check(host.Captions() == std::vector<std::string>(
                                 {"STOPPED...", "EMPTY...", "CLOSEED...", "READY...", "OPENING...", "PLAYING..."}),
          "the captions of a load while playing", Joined(host.Captions()));
    Check(Caption(host.Owner()) == "PLAYING...", "GetWindowTextW reads the last", Caption(host.Owner()));
    host.ClearCaptions();
    Check(host.Load("no_such_file.mp4") == -1, "Tarquen_MediaLoad of a missing file");
    Check(host.WaitForLastCaption("OPENING...", 2000), "a missing file stays opening", Joined(host.Captions()));
    Check(tq.GetState() == TARQUEN_ST_OPENING && tq.GetLength() == 0, "opening, without a length",
          "state " + std::to_string(tq.GetState()));
    Check(TimeText(tq, 1) == "00:00:00", "the missing file's duration text", TimeText(tq, 1));
}

void PositionAdvances(THost& host) {
    const TTarquen& tq = host.Tq();
    if (!Plays(host, "tone440_5s.wav")) return;
    Check(PumpUntil([&] { return tq.GetPos() >= kSecond; }, 3000), "the position passes 1 s",
          std::to_string(tq.GetPos()));
    // The text is the position in whole seconds, read between two reads of the position.
    const int64_t before = tq.GetPos();
    const std::string text = TimeText(tq, 0);
    const int64_t after = tq.GetPos();
    // The second may turn between the reads. With 19,999,000 ticks before and 20,001,000 after,
    // both 00:00:01 and 00:00:02 are right, and a comparison with one read alone would fail now
    // and then.
    Check(text == HhMmSs(before) || text == HhMmSs(after), "the position's text",
          text + " at " + std::to_string(before));
    Check(tq.MediaState(TARQUEN_REQ_PAUSE) == -1, "pause");
    const int64_t paused = tq.GetPos();
    // Here the wait is meant to run out. In 600 ms a medium that still played would gain about
    // 6,000,000 ticks, three times the 2,000,000 allowed, so a pause that did not take hold is
    // noticed.
    Check(!PumpUntil([&] { return tq.GetPos() > paused + kSecond / 5; }, 600), "paused, the position stays",
          std::to_string(paused) + " then " + std::to_string(tq.GetPos()));
}

void SeekFromStopped(THost& host) {
    const TTarquen& tq = host.Tq();
    if (!Plays(host, "tone440_5s.wav")) return;
    Check(tq.MediaState(TARQUEN_REQ_STOP) == -1 && tq.GetState() == TARQUEN_ST_STOPPED, "stop");
    // From 3 s of a 5 s tone: the position gets there sooner than playing from the start would.
    Check(tq.SetPosition(3 * kSecond) == -1, "Tarquen_SetPosition(3 s) while stopped");
    // No play request is sent after the stop: the seek itself has to start the playing.
    Check(tq.GetState() == TARQUEN_ST_PLAYING, "the seek plays", std::to_string(tq.GetState()));
    Check(PumpUntil([&] { return tq.GetPos() >= 3 * kSecond; }, 2000), "the position is past 3 s",
          std::to_string(tq.GetPos()));
    // Beyond the duration (top bit set too) starts at the duration: the medium ends well before
    // the 5 s a start from the beginning would take. The state and position are read after the
    // wait: a position that moves on from 0 is a lost seek, one that stands is a stalled end.
    Check(tq.MediaState(TARQUEN_REQ_STOP) == -1, "stop again");
    Check(tq.SetPosition(0x8000000000000000ull) == -1, "Tarquen_SetPosition beyond the duration");
    const DWORD seeked = GetTickCount();
    const bool ended = host.WaitForState(TARQUEN_ST_EMPTY, 3500);
    const std::string after = std::to_string(GetTickCount() - seeked) + " ms: state " + std::to_string(tq.GetState()) +
                              " at " + std::to_string(tq.GetPos());
    Check(ended, "the medium ends", after);
}

// The fixture must be longer than 2 s. The 1500 ms limit is shorter than the time a clip that has
// just begun needs to reach 2 s by itself, so a seek that is ignored fails the check rather than
// passing late.
void SeekWhilePlaying(THost& host, const char* fixture) {
    const TTarquen& tq = host.Tq();
    if (!Plays(host, fixture)) return;
    Check(tq.SetPosition(2 * kSecond) == -1, "Tarquen_SetPosition(2 s) while playing");
    Check(PumpUntil([&] { return tq.GetPos() >= 2 * kSecond; }, 1500), "the position is past 2 s",
          std::to_string(tq.GetPos()));
}

void SeekAudioWhilePlaying(THost& host) { SeekWhilePlaying(host, "tone440_5s.wav"); }
void SeekVideoWhilePlaying(THost& host) { SeekWhilePlaying(host, "frames.mp4"); }

// Walks the player from playing to paused, playing, stopped and playing again. The state is read
// as soon as a request returns, so it has to have changed by then, while the caption is given up
// to 2 s to follow.
void PauseStopPlay(THost& host, const char* fixture) {
    const TTarquen& tq = host.Tq();
    if (!Plays(host, fixture)) return;
    Check(tq.MediaState(TARQUEN_REQ_PAUSE) == -1 && tq.GetState() == TARQUEN_ST_PAUSED, "pause");
    Check(host.WaitForLastCaption("PAUSED...", 2000), "the caption says paused", Caption(host.Owner()));
    Check(tq.MediaState(TARQUEN_REQ_PLAY + 256) == -1 && tq.GetState() == TARQUEN_ST_PLAYING,
          "play again (only the low byte of the request counts)");
    // The state says playing as soon as the request returns, so the position, which has to gain
    // more than 2,500,000 ticks from here, is what shows that the medium really runs again.
    const int64_t resumed = tq.GetPos();
    Check(PumpUntil([&] { return tq.GetPos() > resumed + kSecond / 4; }, 3000), "the position moves on",
          std::to_string(resumed) + " then " + std::to_string(tq.GetPos()));
    Check(tq.MediaState(TARQUEN_REQ_STOP) == -1 && tq.GetState() == TARQUEN_ST_STOPPED, "stop");
    Check(host.WaitForLastCaption("STOPPED...", 2000), "the caption says stopped", Caption(host.Owner()));
    Check(tq.MediaState(TARQUEN_REQ_PLAY) == -1 && tq.GetState() == TARQUEN_ST_PLAYING, "play from stopped");
    Check(host.WaitForLastCaption("PLAYING...", 2000), "the caption says playing", Caption(host.Owner()));
}

void PauseStopPlayAudio(THost& host) { PauseStopPlay(host, "pcm16.wav"); }
void PauseStopPlayVideo(THost& host) { PauseStopPlay(host, "h264_aac.mp4"); }

void EndOfMedium(THost& host) {
    const TTarquen& tq = host.Tq();
    if (!Plays(host, "audio_only.m4a")) return;
    Check(PumpUntil([&] { return tq.GetSoundChannels() == 2; }, 5000), "two channels while playing",
          std::to_string(tq.GetSoundChannels()));
    // A medium that ends by itself leaves the player empty, not stopped. The 20 s have to cover
    // the rest of the 3 s clip as well as the time the player takes to notice the end.
    Check(host.WaitForState(TARQUEN_ST_EMPTY, 20000), "the end of the medium empties the player",
          "state " + std::to_string(tq.GetState()));
    Check(host.WaitForLastCaption("EMPTY...", 2000), "the caption says empty", Caption(host.Owner()));
}

// The player survives the end: a new load plays again.
void LoadAfterTheEnd(THost& host) {
    if (!Plays(host, "audio_only.m4a") || !Check(host.WaitForState(TARQUEN_ST_EMPTY, 20000), "the medium ends")) return;
    Plays(host, "tone.mp3");
}

void VolumeHeardAtTheSink(THost& host) {
    const TTarquen& tq = host.Tq();
    // A negative level means that the monitor gives no reading. Checking this before the load
    // tells a missing monitor from a player that makes no sound.
    Check(host.LoudestAtTheSink() >= 0, "the null sink's monitor reports");
    if (!Plays(host, "tone440_5s.wav")) return;
    auto loudest = [&] { return host.LoudestAtTheSink(); };
    float level = 0;
    // The tone's peak is 0.5 of full scale.
    Check(PumpUntil([&] { return (level = loudest()) > 0.12f; }, 4000), "the tone is heard", std::to_string(level));
    Check(tq.SetVolumeChannels(0) == -1, "Tarquen_SetVolumeChannels(0)");
    // The test for 0 or more matters: a missing reading is negative, thus also below 0.003, and
    // would pass as silence without it.
    Check(PumpUntil([&] { return (level = loudest()) >= 0 && level < 0.003f; }, 4000), "volume 0 is silent",
          std::to_string(level));
    // Hearing the tone again shows that the silence came from the volume and not from the end of
    // the 5 s tone.
    Check(tq.SetVolumeChannels(100) == -1, "Tarquen_SetVolumeChannels(100)");
    Check(PumpUntil([&] { return (level = loudest()) > 0.12f; }, 4000), "volume 100 is heard again",
          std::to_string(level));
}

void SixChannels(THost& host) {
    const TTarquen& tq = host.Tq();
    if (!Plays(host, "aac51.mp4")) return;
    // The wait ends at the first count that is not 0, and that has to be 6. A wrong count such as
    // 2 therefore fails at once instead of after 5 s.
    Check(PumpUntil([&] { return tq.GetSoundChannels() != 0; }, 5000) && tq.GetSoundChannels() == 6,
          "six channels of a 5.1 file", std::to_string(tq.GetSoundChannels()));
    // The answer alone is checked, not the loudness: 150 and -20 have to be answered with -1 just
    // as 50 is.
    for (int32_t percent : {50, 150, -20})
        Check(tq.SetVolumeChannels(percent) == -1, "volume " + std::to_string(percent));
}

// One of the 14 report slots: its text (null for a null slot), and its skip under Wine (null for none).
struct TSlot {
    // Not owned: the text has to outlive the call of ReportSlots, as the size strings of the two
    // report cases do. Null expects a null slot, which differs from an empty text.
    const char* text;
    const char* wineGap;
};

// A slot read from a media type that Wine's source offers decoded: there it tells of the decoded type.
constexpr const char* kDecodedType = "WineGap.DecodedStreamTypes: Wine's media source offers the stream decoded";

// The 14 slots, byte for byte: each a BSTR of exactly these UTF-16 units, or null.
void ReportSlots(THost& host, const char* fixture, const std::vector<TSlot>& expected) {
    const TTarquen& tq = host.Tq();
    // Unlike Plays, this does not wait for the playing state: the report is asked for as soon as
    // the load call has returned.
    if (!Check(host.Load(fixture) == -1, std::string("Tarquen_MediaLoad of ") + fixture)) return;
    // The slots start as null, so one that the export leaves alone counts as a null slot and can
    // still be passed to SysFreeString.
    BSTR slots[14] = {};
    Check(tq.GetMediaInfo(slots) == -1, "Tarquen_GetMediaInfo");
    // The expected list is read by the same index as the slots, so a caller has to give all 14
    // entries, in slot order.
    for (int i = 0; i < 14; ++i) {
        const char* text = expected[i].text;
        const std::string name = "slot " + std::to_string(i) + (text ? std::string(": ") + text : " is null");
        const std::string got = slots[i] ? Narrow(slots[i], SysStringLen(slots[i])) : "(null)";
        // The skip covers this one slot, and the others are still compared under Wine. The text
        // that was read is put into the name first, so the line about the skip shows what Wine
        // gave.
        if (SkippedUnderWine(expected[i].wineGap, name + " (Wine gives " + got + ")")) continue;
        const std::wstring want = text ? Wide(text) : std::wstring();
        // The byte lengths are compared before the contents, so memcmp never reads past a shorter
        // slot. The slot's own length counts, not a terminator: the space that ends "Audio Info: "
        // has to be there. Where null is expected, an empty BSTR fails.
        const bool same = text ? slots[i] && SysStringByteLen(slots[i]) == want.size() * sizeof(wchar_t) &&
                                     std::memcmp(slots[i], want.data(), want.size() * sizeof(wchar_t)) == 0
                               : slots[i] == nullptr;
        Check(same, name, got);
    }
    // The caller owns the returned strings. They are freed after the loop because the comparisons
    // read them, and SysFreeString accepts the null ones.
    for (BSTR& slot : slots) SysFreeString(slot);
}

// The report's size text: bytes, whole KB rounded half to even, or MB with two decimals.
std::string FileSizeText(const std::wstring& path) {
    // Zeroed first, so a file that cannot be read gives "0 Byte" rather than a size made of
    // leftover memory.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    const long long size = (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    char text[32];
    // Both limits are exclusive: exactly 1,048,576 bytes give "1024 KB", and exactly 1024 bytes
    // give "1024 Byte".
    if (size > 1048576) {
        std::snprintf(text, sizeof text, "%.2f MB", size / 1048576.0);
        return text;
    }
    if (size > 1024) {
        long long whole = size / 1024, rest = size % 1024;
        // A remainder of exactly 512 goes to the even neighbour: 1536 bytes (1 KB and 512) give 2
        // KB, and 2560 bytes (2 KB and 512) give 2 KB too. One byte more, 2561, gives 3 KB.
        if (rest > 512 || (rest == 512 && (whole & 1))) ++whole;
        return std::to_string(whole) + " KB";
    }
    return std::to_string(size) + " Byte";
}

// An audio file leaves the slots about the picture null: 0, 2, 9 and 11. The size is taken from
// the fixture on disk, so a fixture generated anew with another size needs no change here.
void ReportOfAPcmFile(THost& host) {
    const std::string size = "FileSize : " + FileSizeText(host.Fixture("pcm16.wav"));
    ReportSlots(host, "pcm16.wav",
                {{nullptr, nullptr},
                 {"FileName: pcm16.wav", nullptr},
                 {nullptr, nullptr},
                 {"Format: Uncompressed PCM audio", kDecodedType},
                 {"Channels: 2", nullptr},
                 {"FormatTag: 1", kDecodedType},
                 {"Duration: 00:00:02", nullptr},
                 {"SamplesPerSec: 44100 Hz", nullptr},
                 {"BitsPerSample: 16 Bits", kDecodedType},
                 {nullptr, nullptr},
                 {"Audio Info: ", nullptr},
                 {nullptr, nullptr},
                 {size.c_str(), nullptr},
                 {"Compressed: False", nullptr}});
}

// With both sound and picture in the file, none of the 14 slots may be null. The four slots marked
// with a gap are skipped under Wine, and the other ten have to match there too.
void ReportOfAnH264AacFile(THost& host) {
    const std::string size = "FileSize : " + FileSizeText(host.Fixture("h264_aac.mp4"));
    ReportSlots(host, "h264_aac.mp4",
                {{"Framerate per(fps): 30", nullptr},
                 {"FileName: h264_aac.mp4", nullptr},
                 {"w x h: 640 x 480", nullptr},
                 {"Format: Raw AAC or ADTS AAC", kDecodedType},
                 {"Channels: 2", nullptr},
                 {"FormatTag: 5648", kDecodedType},
                 {"Duration: 00:00:03", nullptr},
                 {"SamplesPerSec: 48000 Hz", nullptr},
                 {"BitsPerSample: 16 Bits", nullptr},
                 {"Aspect Ratio: 1", kDecodedType},
                 {"Audio Info: ", nullptr},
                 {"Video Info: ", nullptr},
                 {size.c_str(), nullptr},
                 {"Compressed: True", kDecodedType}});
}

// A snapshot's frame number, or -1 when the file is no 32-bit 640 x 480 BMP of the frames fixture.
int SnapshotFrame(THost& host, const char* name) {
    const TSnapshot shot = host.Snapshot(name);
    Check(shot.result == -1, std::string("Tarquen_GetCurrentFrame to ") + name, std::to_string(shot.result));
    // The two headers take 14 + 40 = 54 bytes, so a missing, empty or cut file stops here, before
    // its format is judged.
    if (!Check(shot.bytes >= sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER), "the snapshot is written",
               std::to_string(shot.bytes)))
        return -1;
    if (!Check(shot.bmp, "a 32-bit 640 x 480 BMP", shot.header)) return -1;
    return shot.frame;
}

void BmpSnapshot(THost& host) {
    const TTarquen& tq = host.Tq();
    if (!Plays(host, "frames.mp4")) return;
    Check(PumpUntil([&] { return tq.GetPos() >= kSecond; }, 3000), "frames.mp4 plays past 1 s");
    const int first = SnapshotFrame(host, "playing1.bmp");
    // The lower bound goes with the wait for 1 s: an image from the very start of the clip fails,
    // and so does the -1 of a snapshot that could not be read.
    Check(first >= 15 && first < 300, "the snapshot shows a frame of the clip", std::to_string(first));
    Check(PumpUntil([&] { return tq.GetPos() >= 2 * kSecond; }, 3000), "frames.mp4 plays past 2 s");
    const int second = SnapshotFrame(host, "playing2.bmp");
    Check(second > first && second < 300, "a later snapshot shows a later frame", std::to_string(second));
}

void SnapshotWhilePaused(THost& host) {
    const TTarquen& tq = host.Tq();
    if (!Plays(host, "frames.mp4")) return;
    Check(PumpUntil([&] { return tq.GetPos() >= kSecond; }, 3000), "frames.mp4 plays past 1 s");
    Check(tq.MediaState(TARQUEN_REQ_PAUSE) == -1, "pause");
    const int first = SnapshotFrame(host, "paused1.bmp");
    Check(first >= 15 && first < 300, "paused, the snapshot shows a frame of the clip", std::to_string(first));
    // Two unreadable snapshots would both give -1 and compare equal, but the range check above has
    // failed by then.
    Check(SnapshotFrame(host, "paused2.bmp") == first, "paused, the next snapshot shows the same frame");
}

// A preset sizes the window to its client area plus the thin borders and the caption (the
// metrics of SM_CXBORDER, SM_CYBORDER and SM_CYCAPTION, not those of the sizing frame).
std::pair<int, int> PresetWindowSize(std::pair<int, int> client) {
    // With borders of 1 pixel and a caption of 23, for example, a client area of 640 x 480 needs a
    // window of 642 x 505.
    return {client.first + 2 * GetSystemMetrics(SM_CXBORDER),
            client.second + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYBORDER)};
}

// Gives the outer size, frame and caption included, to match PresetWindowSize. If the window
// cannot be read the result is 0 x 0, which equals no preset.
std::pair<int, int> WindowSize(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return {r.right - r.left, r.bottom - r.top};
}

void SizePresets(THost& host) {
    const TTarquen& tq = host.Tq();
    if (!Plays(host, "h264_aac.mp4")) return;
    // The client areas are the fixture's 640 x 480 times 0.5, 0.75, 2 and 1. The normal size has
    // to stay last: the checks after the loop expect the window to stand at it.
    struct TCase {
        int32_t preset;
        std::pair<int, int> client;
    } cases[] = {{TARQUEN_SIZE_HALF, {320, 240}},
                 {TARQUEN_SIZE_THREE_QUARTERS, {480, 360}},
                 {TARQUEN_SIZE_DOUBLE, {1280, 960}},
                 {TARQUEN_SIZE_NORMAL, {640, 480}}};
    for (const TCase& c : cases) {
        const std::string name = "preset " + std::to_string(c.preset);
        const std::pair<int, int> size = PresetWindowSize(c.client);
        Check(tq.SetVideoWindow(host.Owner(), c.preset) == -1, name);
        // The library resizes on the host's thread: a preset that acts has acted when the call returns.
        Check(WindowSize(host.Owner()) == size, name + " sizes the window for a client area of " + SizeText(c.client),
              SizeText(WindowSize(host.Owner())) + ", state " + std::to_string(tq.GetState()));
    }
    const std::pair<int, int> normal = PresetWindowSize({640, 480});
    Check(tq.SetVideoWindow(host.Owner(), 104) == -1, "an unknown preset");
    Check(WindowSize(host.Owner()) == normal, "an unknown preset leaves the size", SizeText(WindowSize(host.Owner())));
    Check(tq.MediaState(TARQUEN_REQ_PAUSE) == -1, "pause");
    // Half differs from the normal size the window has now, so a preset that acted while paused
    // would show. The call answers -1 even though it changes nothing.
    Check(tq.SetVideoWindow(host.Owner(), TARQUEN_SIZE_HALF) == -1, "a preset while paused");
    Check(WindowSize(host.Owner()) == normal, "presets act only while playing", SizeText(WindowSize(host.Owner())));
    Check(tq.SetVideoAspectRatioMode(1) == -1, "Tarquen_SetVideoAspectRatioMode(1)");
    Check(tq.SetVideoWindowResize() == -1, "Tarquen_SetVideoWindowResize");
    Check(tq.RepaintVideo() == -1, "Tarquen_RepaintVideo");
}

struct TDialogSearch {
    HWND found;
};

// #32770 is the window class of the system's dialogs. A hidden window is passed over because a
// dialog exists before it is shown, and the caller searches again. TRUE goes on to the next
// window, FALSE ends the search at the first match.
BOOL CALLBACK FindDialog(HWND window, LPARAM search) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (std::wcscmp(name, L"#32770") != 0 || !IsWindowVisible(window)) return TRUE;
    reinterpret_cast<TDialogSearch*>(search)->found = window;
    return FALSE;
}

void AboutBoxEnterClosesWithOne(THost& host) {
    const DWORD hostThread = GetCurrentThreadId();
    // The helper thread writes these three through references, and they are read after the join,
    // so they need no lock. The helper is needed because ShowAboutBox keeps this thread until the
    // box closes.
    HWND box = nullptr;
    std::string title;
    bool closedByEnter = false;
    // Another thread finds the modal box of the host's thread and presses Enter on its focus.
    std::thread presser([&] {
        const DWORD start = GetTickCount();
        TDialogSearch search{nullptr};
        // Tries every 20 ms for up to 5 s, as the box may not be up yet when this thread starts.
        // The difference of two tick counts stays right even when the counter wraps around.
        while (!search.found && GetTickCount() - start < 5000) {
            EnumThreadWindows(hostThread, FindDialog, reinterpret_cast<LPARAM>(&search));
            if (!search.found) Sleep(20);
        }
        box = search.found;
        if (!box) return;
        wchar_t text[128] = {};
        const int n = GetWindowTextW(box, text, 128);
        title = Narrow(text, n > 0 ? n : 0);
        GUITHREADINFO gui{};
        gui.cbSize = sizeof gui;
        // The focus belongs to the host's thread, so GetFocus would not give it here and that
        // thread's GUI state is asked instead. Without a focused window the box itself gets the
        // key.
        HWND target = GetGUIThreadInfo(hostThread, &gui) && gui.hwndFocus ? gui.hwndFocus : box;
        // The last argument is that of a real key press: repeat count 1 and scan code 0x1C, with
        // the two top bits added for the release. The messages are posted, not sent, so that they
        // pass through the box's modal loop, where Enter becomes a press of the default button.
        PostMessageW(target, WM_KEYDOWN, VK_RETURN, 0x001C0001);
        PostMessageW(target, WM_KEYUP, VK_RETURN, 0xC01C0001);
        const DWORD pressed = GetTickCount();
        while (IsWindow(box) && GetTickCount() - pressed < 3000) Sleep(20);
        // Read before the fallback below, so a box that had to be cancelled does not count as
        // closed by Enter.
        closedByEnter = !IsWindow(box);
        if (!closedByEnter) PostMessageW(box, WM_COMMAND, IDCANCEL, 0);  // so that the case ends
    });
    const int32_t result = host.Tq().ShowAboutBox();
    presser.join();
    Check(box != nullptr, "the About box appears");
    Check(title == "About Tarquen", "its title", title);
    Check(closedByEnter, "Enter closes it");
    Check(result == 1, "Tarquen_ShowAboutBox returns 1", std::to_string(result));
}

struct TDeviceCall {
    int32_t kind;
    std::string audio, video;
};
// The enumeration takes no context argument from the host, so its calls are gathered in this
// global. It has to be cleared before RecordDevice is used again, or older calls would be counted.
std::vector<TDeviceCall> DeviceCalls;

void TARQUEN_CALL RecordDevice(int32_t kind, const TARQUEN_WCHAR* audio, const TARQUEN_WCHAR* video, void*) {
    // The names are copied, so they can be checked after the enumeration has returned. A null one
    // becomes "<null>", which keeps it apart from an empty name.
    auto text = [](const TARQUEN_WCHAR* w) { return w ? Narrow(w, wcslen(w)) : std::string("<null>"); };
    DeviceCalls.push_back({kind, text(audio), text(video)});
}

void CaptureWithoutDevices(THost& host) {
    const TTarquen& tq = host.Tq();
    for (int32_t kind : {0, 1}) {
        DeviceCalls.clear();
        Check(tq.GetEnumerateCaptureDevices(kind, RecordDevice) == -1, "enumerate kind " + std::to_string(kind));
        Check(DeviceCalls.empty(), "no device, no callback (kind " + std::to_string(kind) + ")",
              DeviceCalls.empty() ? "" : DeviceCalls[0].audio + " / " + DeviceCalls[0].video);
    }
    Check(tq.GetEnumerateCaptureDevices(1, nullptr) == -1, "enumerate without a callback");
    Check(tq.SetPlayMode(TARQUEN_PM_CAPTURE_DEVICE) == -1, "capture mode");
    // In capture mode a failed open is told by the call itself, with 0, whereas the load of a
    // missing file answers -1 and stays opening.
    Check(tq.MediaLoad(host.Video(), nullptr, 0) == 0, "a capture open without a device fails");
    Check(tq.GetState() == TARQUEN_ST_EMPTY, "and leaves the player empty", std::to_string(tq.GetState()));
}

void CaptureDevicePlays(THost& host) {
    const TTarquen& tq = host.Tq();
    DeviceCalls.clear();
    Check(tq.GetEnumerateCaptureDevices(1, RecordDevice) == -1, "enumerate the cameras");
    // Needs a machine with a camera. The size is tested first, so element 0 is read just when it
    // exists. A camera's name arrives in the video argument.
    if (!Check(DeviceCalls.size() == 1 && DeviceCalls[0].kind == 1 && DeviceCalls[0].video != "<null>",
               "one callback with the first camera's name"))
        return;
    Check(tq.SetPlayMode(TARQUEN_PM_CAPTURE_DEVICE) == -1, "capture mode");
    Check(tq.MediaLoad(host.Video(), nullptr, 0) == -1, "the camera opens");
    Check(host.WaitForState(TARQUEN_ST_PLAYING, 10000), "the camera plays");
}

void RateRange(THost& host) {
    const TTarquen& tq = host.Tq();
    if (!Plays(host, "h264_aac.mp4")) return;
    // Polled, since the playing state alone does not promise that the range of rates is known yet.
    Check(PumpUntil([&] { return tq.GetMaxPlayRate() > 1.0f; }, 5000), "the fastest rate is above 1",
          std::to_string(tq.GetMaxPlayRate()));
    const float slowest = tq.GetMinPlayRate();
    Check(slowest > 0.0f && slowest <= 1.0f, "the slowest rate is in (0, 1]", std::to_string(slowest));
    Check(tq.SetRate(2.0f) == -1 && tq.MediaState(TARQUEN_REQ_PLAY) == -1, "rate 2, playing");
    const int64_t start = tq.GetPos();
    // At rate 2 the 5,000,000 ticks take about a quarter of a second, so 3 s is ample. This shows
    // that the clip moves at the new rate, not how fast.
    Check(PumpUntil([&] { return tq.GetPos() > start + kSecond / 2; }, 3000), "the position moves at rate 2");
}

void CloseFreeAndInitAgain(THost& host) {
    const TTarquen& tq = host.Tq();
    if (!Plays(host, "vp8_vorbis.webm")) return;
    // Drops the captions of the load, so the list compared below holds those of the close request
    // alone.
    host.ClearCaptions();
    Check(tq.MediaState(TARQUEN_REQ_CLOSE) == -1 && tq.GetState() == TARQUEN_ST_CLOSED, "the close request");
    // The session's closed event writes its caption from the work-queue thread, a message sent to
    // this thread: the close's wait answers it, so it comes between the close's own two.
    Check(host.Captions() == std::vector<std::string>({"EMPTY...", "EMPTY...", "CLOSEED..."}),
          "the closed event's caption arrives during the close", Joined(host.Captions()));
    Check(host.WaitForLastCaption("CLOSEED...", 2000), "the caption says closed", Caption(host.Owner()));
    // The state can still be asked for after the player is gone, and then says that there is none.
    Check(tq.Free() == -1 && tq.GetState() == TARQUEN_ST_NO_PLAYER, "Tarquen_Free");
    Check(tq.Init(host.Owner(), 0) == -1 && tq.GetState() == TARQUEN_ST_EMPTY, "Tarquen_Init again");
}

void LoadAfterInitAgain(THost& host) {
    const TTarquen& tq = host.Tq();
    if (!Plays(host, "tone.mp3")) return;
    // Frees the player while it plays, without the close request that CloseFreeAndInitAgain sends
    // first. The new player, on the same window, then has to play a file of another format.
    Check(tq.Free() == -1 && tq.Init(host.Owner(), 0) == -1, "Tarquen_Free and Tarquen_Init again");
    Plays(host, "tone.flac");
}

// The first field is the name given on the command line. The last names the gap for which the
// whole case is skipped under Wine, or is null where it runs there too. The two report cases have
// null here because their gaps are named slot by slot.
const TCase kCases[] = {
    {"AudioLoadPlaysByItself", AudioLoadPlaysByItself, nullptr},
    {"VideoLoadPlaysByItself", VideoLoadPlaysByItself, nullptr},
    {"CaptionsInOrder", CaptionsInOrder, nullptr},
    {"PositionAdvances", PositionAdvances, nullptr},
    {"SeekFromStopped", SeekFromStopped, nullptr},
    {"SeekAudioWhilePlaying", SeekAudioWhilePlaying, nullptr},
    {"SeekVideoWhilePlaying", SeekVideoWhilePlaying,
     "WineGap.VideoSeekWhilePlaying: Wine's media session ignores a Start at a position while a video plays "
     "or is paused (after a Stop it seeks)"},
    {"PauseStopPlayAudio", PauseStopPlayAudio, nullptr},
    {"PauseStopPlayVideo", PauseStopPlayVideo,
     "WineGap.VideoResumeFromPause: Wine's media session hangs on a Start while a video is paused: the position "
     "stays, and no later command is answered"},
    {"EndOfMedium", EndOfMedium, nullptr},
    {"LoadAfterTheEnd", LoadAfterTheEnd, nullptr},
    {"VolumeHeardAtTheSink", VolumeHeardAtTheSink, nullptr},
    {"SixChannels", SixChannels,
     "WineGap.RendererChannelCount: Wine's audio renderer counts the sink's channels, not the file's"},
    {"ReportOfAPcmFile", ReportOfAPcmFile, nullptr},
    {"ReportOfAnH264AacFile", ReportOfAnH264AacFile, nullptr},
    {"BmpSnapshot", BmpSnapshot, nullptr},
    {"SnapshotWhilePaused", SnapshotWhilePaused,
     "WineGap.PausedFrameImage: Wine's video renderer gives a presented frame's image once, so a paused "
     "frame's at most once"},
    {"SizePresets", SizePresets, nullptr},
    {"AboutBoxEnterClosesWithOne", AboutBoxEnterClosesWithOne, nullptr},
    {"CaptureWithoutDevices", CaptureWithoutDevices, nullptr},
    {"CaptureDevicePlays", CaptureDevicePlays,
     "WineGap.CaptureDeviceList: Wine's MFEnumDeviceSources lists no capture device"},
    {"RateRange", RateRange,
     "WineGap.RateRangeWithAudio: Wine's media session answers 1.0 as the fastest rate when there is audio"},
    {"CloseFreeAndInitAgain", CloseFreeAndInitAgain, nullptr},
    {"LoadAfterInitAgain", LoadAfterInitAgain, nullptr},
};

}  // namespace

}  // namespace tqdll

int wmain(int argc, wchar_t** argv) {
    using namespace tqdll;
    // Four arguments and the program's own name. A wrong call and an unknown case both exit with
    // 2, which keeps them apart from a failed case (1) and a skipped one (77).
    if (argc != 5) {
        std::printf("usage: tq_dll_e2e_host.exe PATH_OF_Tarquen.dll FIXTURES_FOLDER WORK_FOLDER CASE\n");
        return 2;
    }
    const std::string name = Narrow(argv[4], wcslen(argv[4]));
    const TCase* found = nullptr;
    // The search does not stop at a match, so a case of the same name in LifeCases would win over
    // one in kCases. The pointer is used after the loops, so both tables have to outlive them.
    for (const TCase& c : kCases)
        if (name == c.name) found = &c;
    for (const TCase& c : LifeCases())
        if (name == c.name) found = &c;
    if (!found) {
        std::printf("no case named %s\n", name.c_str());
        return 2;
    }
    // Decided before a THost is made, so a skipped case does not set up the host at all.
    if (SkippedUnderWine(found->wineGap, found->name)) return 77;
    SetUnhandledExceptionFilter(ReportFault);
    {
        // The block ends the host's life before the totals are printed, so what its destructor
        // does still falls within the run. When the host is not ready the case does not run, and
        // the exit code rests on the checks recorded until then.
        THost host(argv[1], argv[2], argv[3]);
        if (host.Ready()) found->run(host);
    }
    std::printf("%s: %d passed, %d failed\n", found->name, PassedChecks(), FailedChecks());
    return FailedChecks() == 0 ? 0 : 1;
}
