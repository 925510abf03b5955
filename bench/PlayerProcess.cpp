// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PlayerProcess.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// Runs in the forked child: process id 0 means the caller, and the affinity survives execvp, so
// the player starts with it. "0,2" sets processors 0 and 2. Each part must begin with a number, or
// std::stoi throws.
void RestrictTo(const std::string& cpus) {
    if (cpus.empty()) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    std::istringstream list(cpus);
    for (std::string cpu; std::getline(list, cpu, ',');) CPU_SET(std::stoi(cpu), &set);
    sched_setaffinity(0, sizeof set, &set);
}

std::vector<std::string> Command(const std::string& self, const PlayerRun& run, const std::string& socket) {
    const std::string window = std::to_string(run.window);
    // The filter is passed even when empty, so the serve mode gets the same number of arguments
    // either way.
    if (run.player != "mpv") return {self, "serve", run.player, window, run.file, run.rateChanges ? "scaletempo" : ""};
    return {"mpv",
            "--no-config",
            "--really-quiet",
            "--no-terminal",
            "--vo=x11",
            "--ao=pulse",
            "--wid=" + window,
            "--osd-level=0",
            "--input-ipc-server=" + socket,
            run.file};
}

int ConnectTo(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // mpv creates its socket only some time after it starts, so refused attempts are repeated, 500
    // times at 10 ms, about 5 s in all. Each attempt takes a fresh descriptor and closes it on
    // failure.
    for (int i = 0; i < 500; ++i) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
        close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

}  // namespace

PlayerProcess::PlayerProcess(const std::string& self, const PlayerRun& run) : mpv_(run.player == "mpv") {
    // The id is the harness's own: harnesses running side by side get different paths, but two mpv
    // players of one harness would share a path.
    socket_ = "/tmp/tq_bench_mpv_" + std::to_string(getpid()) + ".sock";
    std::vector<std::string> args = Command(self, run, socket_);
    int in[2] = {-1, -1};
    // Close-on-exec keeps both pipe ends out of the player. The copy dup2 makes as descriptor 0
    // does not carry the flag and so survives execvp.
    if (!mpv_ && pipe2(in, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        if (!mpv_) dup2(in[0], 0);
        // Set in the child, after the fork, so the harness keeps its own environment and
        // processors.
        if (!run.sink.empty()) setenv("PULSE_SINK", run.sink.c_str(), 1);
        RestrictTo(run.cpus);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails. _exit skips the exit handlers and stream buffers copied
        // from the harness. Started() is still true then, since it only tells that the fork
        // succeeded.
        _exit(127);
    }
    if (!mpv_) {
        close(in[0]);
        requests_ = in[1];
    } else if (pid_ > 0) {
        requests_ = ConnectTo(socket_);
    }
}

PlayerProcess::~PlayerProcess() {
    // Finish() sets pid_ to -1 once it has reaped the player, so no signal goes to an id the
    // system may have given to another process.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (requests_ >= 0) close(requests_);
    if (mpv_) unlink(socket_.c_str());
}

void PlayerProcess::Send(const std::string& request) {
    if (requests_ < 0) return;
    const std::string line = request + "\n";
    if (write(requests_, line.data(), line.size()) < 0) std::perror("tq_bench: request");
}

// Seek(1.5) sends {"command":["seek",1.500000,"absolute+exact"]} to mpv and "seek 1.500000" to the
// serve mode; Send adds the newline that ends a request in both.
void PlayerProcess::Seek(double seconds) {
    Send(mpv_ ? "{\"command\":[\"seek\"," + std::to_string(seconds) + ",\"absolute+exact\"]}"
              : "seek " + std::to_string(seconds));
}
void PlayerProcess::Pause() { Send(mpv_ ? "{\"command\":[\"set_property\",\"pause\",true]}" : "pause"); }
void PlayerProcess::Resume() { Send(mpv_ ? "{\"command\":[\"set_property\",\"pause\",false]}" : "play"); }
void PlayerProcess::SetRate(double rate) {
    Send(mpv_ ? "{\"command\":[\"set_property\",\"speed\"," + std::to_string(rate) + "]}"
              : "rate " + std::to_string(rate));
}

double PlayerProcess::Finish() {
    if (pid_ <= 0) return -1;
    Send(mpv_ ? "{\"command\":[\"quit\"]}" : "quit");
    int status = 0;
    struct rusage ru {};
    // A player that does not quit within 10 s is ended; its CPU still counts.
    pid_t reaped = 0;
    // WNOHANG makes wait4 return 0 while the player still runs, so the loop ends as soon as it has
    // quit, or after 1000 waits of 10 ms.
    for (int i = 0; i < 1000 && (reaped = wait4(pid_, &status, WNOHANG, &ru)) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (reaped == 0) {
        kill(pid_, SIGKILL);
        wait4(pid_, &status, 0, &ru);
    }
    pid_ = -1;
    // User and system time are added as seconds plus microseconds: 2 s 500000 us and 0 s 250000 us
    // give 2.75.
    return ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + ru.ru_stime.tv_sec + ru.ru_stime.tv_usec / 1e6;
}
