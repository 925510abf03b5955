// SPDX-License-Identifier: LGPL-2.1-or-later
// A TCP listener on 127.0.0.1 that takes connections and never answers them: a network source
// stays in discovery against it until it is closed, and a connection shows that a name reached
// the network at all.
#pragma once

#include <chrono>
#include <string>
#include <vector>

class TSilentServer {
public:
    TSilentServer();  // listens on a free port
    ~TSilentServer();
    TSilentServer(const TSilentServer&) = delete;
    TSilentServer& operator=(const TSilentServer&) = delete;

    // scheme://127.0.0.1:<port>/stall.mp4
    std::string Url(const std::string& scheme) const;
    // Waits until a client connects, at most timeout; the connection is kept open, unanswered.
    bool WaitForClient(std::chrono::milliseconds timeout);
    // Closes the connections and the listener: the clients' reads and connects fail at once.
    void Close();

private:
    int listener_ = -1;
    int port_ = 0;
    std::vector<int> clients_;
};
