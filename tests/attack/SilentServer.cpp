// SPDX-License-Identifier: LGPL-2.1-or-later
#include "SilentServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// Listens on loopback and holds accepted connections open without reading or writing, so a client
// waits until Close. Port 0 in the zeroed address lets the kernel choose a free one, which
// getsockname reads back for Url. If a step fails, listener_ is -1 and WaitForClient returns
// false.
TSilentServer::TSilentServer() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        Close();
        return;
    }
    port_ = ntohs(address.sin_port);
}

TSilentServer::~TSilentServer() { Close(); }

std::string TSilentServer::Url(const std::string& scheme) const {
    return scheme + "://127.0.0.1:" + std::to_string(port_) + "/stall.mp4";
}

bool TSilentServer::WaitForClient(std::chrono::milliseconds timeout) {
    if (listener_ < 0) return false;
    pollfd p{listener_, POLLIN, 0};
    // A timeout and an interrupted poll both end here as false.
    if (poll(&p, 1, static_cast<int>(timeout.count())) != 1) return false;
    const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return false;
    clients_.push_back(client);
    return true;
}

void TSilentServer::Close() {
    for (int client : clients_) close(client);
    clients_.clear();
    if (listener_ >= 0) close(listener_);
    // Keeps a second Close, such as the destructor's after an explicit one, from closing a
    // descriptor number reused since.
    listener_ = -1;
}
