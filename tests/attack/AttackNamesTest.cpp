// SPDX-License-Identifier: LGPL-2.1-or-later
// Names that are not what they claim. A snapshot name whose BSTR holds a NUL is refused (it wrote
// the file named by the part before the NUL and reported success). A load opens what the media
// framework's source resolver opens, plain paths, file: URLs and the network schemes http, https
// and rtsp, and refuses every other scheme as a failed open (fd://0 played the host's standard
// input, and every GStreamer-only scheme was reachable).
#include "AttackCase.h"
#include "SilentServer.h"

#include <windows.h>
#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include "include/tarquen.h"

#include <filesystem>
#include <thread>

namespace {

constexpr std::chrono::seconds kPlayBound{30};

// A failed open: the load returned true and left the player opening, with no medium.
void ExpectRefusedOpen(TAttackHost& h, const std::string& name) {
    EXPECT_EQ(h.Load(name), -1) << name;
    EXPECT_EQ(h.t.GetState(), TARQUEN_ST_OPENING) << name;
    EXPECT_EQ(h.t.GetLength(), 0u) << name << " was opened";
    BSTR slots[14] = {};
    EXPECT_EQ(h.t.GetMediaInfo(slots), -1);
    EXPECT_EQ(slots[1], nullptr) << name << " has a report";
    for (BSTR& slot : slots) SysFreeString(slot);
}

// 0.1 s of silence at 8 kHz, 8-bit mono, as a WAV file in a data: URI.
std::string WavDataUri() {
    const uint32_t samples = 800;
    std::string wav = "RIFF";
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) wav.push_back(static_cast<char>(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        wav.push_back(static_cast<char>(v));
        wav.push_back(static_cast<char>(v >> 8));
    };
    put32(36 + samples);
    wav += "WAVEfmt ";
    put32(16);
    put16(1);     // PCM
    put16(1);     // mono
    put32(8000);  // samples per second
    put32(8000);  // bytes per second
    put16(1);     // block
    put16(8);     // bits
    wav += "data";
    put32(samples);
    wav.append(samples, static_cast<char>(0x80));
    gchar* base64 = g_base64_encode(reinterpret_cast<const guchar*>(wav.data()), wav.size());
    const std::string uri = std::string("data:audio/x-wav;base64,") + base64;
    g_free(base64);
    return uri;
}

void SnapshotNameWithEmbeddedNul(TAttackHost& h, TAttackState state) {
    if (!EnterState(h, state)) return;
    const std::string dir = h.TempDir();
    // A frame is there to be saved once a plain name writes it.
    const std::u16string plain = TAttackHost::Wide(dir + "/plain.bmp");
    BSTR plainName = SysAllocString(plain.c_str());
    EXPECT_TRUE(TAttackHost::WaitFor(
        [&] { return h.t.GetCurrentFrame(plainName) == -1 && std::filesystem::exists(dir + "/plain.bmp"); },
        kPlayBound));
    SysFreeString(plainName);

    const std::u16string hostile = TAttackHost::Wide(dir + "/nul.bmp") + u'\0' + u"/evil";
    BSTR name = SysAllocStringLen(hostile.data(), static_cast<uint32_t>(hostile.size()));
    EXPECT_EQ(h.t.GetCurrentFrame(name), 0) << "a name with a NUL in it was taken";
    SysFreeString(name);
    EXPECT_FALSE(std::filesystem::exists(dir + "/nul.bmp")) << "the part before the NUL was written";
}

// Standard input is a medium the host did not mean to hand over: it is not read.
void StandardInputIsNotOpened(TAttackHost& h) {
    if (!EnterState(h, TAttackState::Empty)) return;
    const int medium = open(TAttackHost::Fixture("h264_aac.mp4").c_str(), O_RDONLY);
    ASSERT_GE(medium, 0);
    ASSERT_EQ(dup2(medium, STDIN_FILENO), STDIN_FILENO);
    close(medium);
    ExpectRefusedOpen(h, "fd://0");
    EXPECT_EQ(lseek(STDIN_FILENO, 0, SEEK_CUR), 0) << "standard input was read";
}

// Schemes of GStreamer's own that the framework's resolver does not know, each naming something a
// GStreamer source would open. %F is a fixture's absolute path.
const char* const kRefusedNames[] = {
    "pushfile://%F",
    "splitfile://%F",
    "multifile://%F",
    "appsrc://",
    "testbin://audio+video",
    "udp://127.0.0.1:5004",
    "rtp://127.0.0.1:5004",
    "srt://127.0.0.1:7001",
    "rist://127.0.0.1:5004",
    "sdp:///tmp/none.sdp",
    "resource:///org/none",
    "dvd://",
    "cdda://1",
    "v4l2:///dev/video0",
    "dv://",
    "imagesequence://%F",
    "rtspu://127.0.0.1:8554/x",
    "rtspt://127.0.0.1:8554/x",
};

std::string WithFixture(std::string name) {
    const size_t at = name.find("%F");
    if (at != std::string::npos) name.replace(at, 2, TAttackHost::Fixture("h264_aac.mp4"));
    return name;
}

// Network schemes of GStreamer's own: refused before anything connects.
const char* const kRefusedNetworkSchemes[] = {"icy", "icyx", "rtmp", "rtmpt", "rtsph"};

void RefusedWithoutConnecting(TAttackHost& h, const std::string& scheme) {
    if (!EnterState(h, TAttackState::Empty)) return;
    TSilentServer server;
    ExpectRefusedOpen(h, server.Url(scheme));
    EXPECT_FALSE(server.WaitForClient(std::chrono::milliseconds(0))) << scheme << " reached the network";
}

// The framework's network schemes stay reachable: the load reaches the server.
void ReachesTheNetwork(TAttackHost& h, const std::string& scheme) {
    if (!EnterState(h, TAttackState::Empty)) return;
    TSilentServer server;
    int32_t loaded = 0;
    std::thread load([&] { loaded = h.Load(server.Url(scheme)); });
    EXPECT_TRUE(server.WaitForClient(kPlayBound)) << scheme << " did not reach the network";
    server.Close();
    load.join();
    EXPECT_EQ(loaded, -1);
}

struct TAcceptedName {
    const char* Name;
    std::string (*Text)();
};

const TAcceptedName kAcceptedNames[] = {
    {"AbsolutePath", [] { return TAttackHost::Fixture("h264_aac.mp4"); }},
    {"RelativePath",
     [] {
         std::filesystem::current_path(std::filesystem::path(TAttackHost::Fixture("h264_aac.mp4")).parent_path());
         return std::string("h264_aac.mp4");
     }},
    {"FileUrl", [] { return "file://" + TAttackHost::Fixture("h264_aac.mp4"); }},
};

std::vector<TAttackCase> NameCases() {
    std::vector<TAttackCase> cases;
    for (TAttackState state : {TAttackState::Playing, TAttackState::CapturePlaying})
        cases.push_back({std::string("SnapshotNameWithNul_") + AttackStateName(state),
                         [state](TAttackHost& h) { SnapshotNameWithEmbeddedNul(h, state); }});
    cases.push_back({"Refused_fd_StandardInput", StandardInputIsNotOpened});
    cases.push_back({"Refused_data_Wav", [](TAttackHost& h) {
                         if (EnterState(h, TAttackState::Empty)) ExpectRefusedOpen(h, WavDataUri());
                     }});
    for (const char* name : kRefusedNames) {
        const std::string text = name;
        cases.push_back({"Refused_" + text.substr(0, text.find(':')), [text](TAttackHost& h) {
                             if (EnterState(h, TAttackState::Empty)) ExpectRefusedOpen(h, WithFixture(text));
                         }});
    }
    for (const char* scheme : kRefusedNetworkSchemes) {
        const std::string text = scheme;
        cases.push_back(
            {"RefusedWithoutConnecting_" + text, [text](TAttackHost& h) { RefusedWithoutConnecting(h, text); }});
    }
    for (const char* scheme : {"http", "https", "rtsp"}) {
        const std::string text = scheme;
        cases.push_back({"ReachesTheNetwork_" + text, [text](TAttackHost& h) { ReachesTheNetwork(h, text); }});
    }
    for (const TAcceptedName& accepted : kAcceptedNames) {
        cases.push_back({std::string("Opens_") + accepted.Name, [&accepted](TAttackHost& h) {
                             if (!EnterState(h, TAttackState::Empty)) return;
                             EXPECT_EQ(h.Load(accepted.Text()), -1);
                             EXPECT_GT(h.t.GetLength(), 0u) << accepted.Name << " was not opened";
                             EXPECT_TRUE(TAttackHost::WaitForState(TARQUEN_ST_PLAYING, kPlayBound));
                         }});
    }
    return cases;
}

}  // namespace

TQ_ATTACK_CASES(Names, NameCases());
