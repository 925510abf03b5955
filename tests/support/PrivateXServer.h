// SPDX-License-Identifier: LGPL-2.1-or-later
// An X server of this test process alone (Xvfb on a free display number), so that windows and
// keys of suites running beside us neither cover ours nor reach them, and so that a test may take
// the server away. It ends with the process.
#pragma once

#include <string>

namespace tqtest {

class PrivateXServer {
public:
    // Starts Xvfb with a screen of width x height and waits until it accepts connections (up to
    // 10 s). On success DISPLAY names it; otherwise DISPLAY is left as it was.
    bool Start(int width = 1024, int height = 768);
    // Ends the server (SIGKILL) and waits for it.
    void Kill();
    bool Running() const { return pid_ > 0; }

private:
    int pid_ = -1;
    std::string display_;
};

}  // namespace tqtest
