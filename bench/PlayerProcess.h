// SPDX-License-Identifier: LGPL-2.1-or-later
// One player in a process of its own, playing a file into a window of the harness and taking
// the harness's requests: the library (through its exports) or playbin, both served by a child
// mode of this benchmark (PlayerServer.h), or mpv, asked through its IPC socket. Used by the
// harness's one thread.
#pragma once

#include <sys/types.h>
#include <X11/Xlib.h>

#include <string>

struct PlayerRun {
    std::string player;  // tarquen, playbin or mpv
    std::string file;
    Window window = 0;
    std::string cpus;          // the processors the player may run on, "0,1"; "" for all
    std::string sink;          // the PulseAudio sink to play to; "" for the default
    bool rateChanges = false;  // playbin gets scaletempo, as a GStreamer host that changes the rate has it
};

class PlayerProcess {
public:
    // Starts the player; `self` is this program's path, whose serve mode plays for the library
    // and playbin.
    PlayerProcess(const std::string& self, const PlayerRun& run);
    // Ends the player if Finish() did not.
    ~PlayerProcess();
    PlayerProcess(const PlayerProcess&) = delete;
    PlayerProcess& operator=(const PlayerProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    void Seek(double seconds);
    void Pause();
    void Resume();
    void SetRate(double rate);
    // Asks the player to quit and reaps it: its CPU seconds (user + sys, its children included).
    double Finish();

private:
    void Send(const std::string& request);

    pid_t pid_ = -1;
    bool mpv_ = false;
    int requests_ = -1;  // the serve mode's standard input, or mpv's socket
    std::string socket_;
};
