// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PlayerServer.h"

#include "Playbin.h"

#include <poll.h>
#include <unistd.h>

#include <tarquen.h>

#include <sstream>

namespace {

// Bounds how long a serving loop waits for input before it looks again at its messages or its
// player's state.
constexpr int kPollMs = 2;

// The requests on standard input, a line at a time; "quit" once the input ends.
class Requests {
public:
    // The next whole line within kPollMs; "" when none came.
    std::string Next() {
        // Lines already read are served before polling, since one read may bring several: after
        // "pause\nplay\n" the first call returns "pause" and the next one "play" without touching
        // the input.
        if (size_t end = buffer_.find('\n'); end != std::string::npos) return Take(end);
        pollfd in{0, POLLIN, 0};
        if (poll(&in, 1, kPollMs) <= 0) return "";
        char chunk[256];
        const ssize_t n = read(0, chunk, sizeof chunk);
        // A closed pipe counts as a request to quit, so the player also stops when the harness
        // goes away without asking.
        if (n <= 0) return "quit";
        buffer_.append(chunk, size_t(n));
        const size_t end = buffer_.find('\n');
        // An unfinished line stays in the buffer, and later reads complete it.
        return end == std::string::npos ? "" : Take(end);
    }

private:
    std::string Take(size_t end) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
    }
    std::string buffer_;
};

// Takes out and dispatches what is queued and returns once the queue is empty; it does not wait
// for messages.
void PumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, 1)) DispatchMessageW(&msg);
}

int ServeTarquen(Window window, const std::string& file) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    // The owner window is the host's own and stays unmapped: the picture goes to `window`.
    const Window owner = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    // Has the server create the owner window before its id is handed to the library.
    XSync(display, False);
    Tarquen_Init(owner, 0);
    const std::u16string name(file.begin(), file.end());  // ASCII paths
    Tarquen_MediaLoad(window, reinterpret_cast<const TARQUEN_WCHAR*>(name.c_str()), 0);
    Requests requests;
    bool played = false;
    for (;;) {
        PumpMessages();
        const uint8_t state = Tarquen_GetState();
        // The state may be empty before playback has begun, so empty means the end only after
        // playing has been seen once.
        played = played || state == TARQUEN_ST_PLAYING;
        if (played && state == TARQUEN_ST_EMPTY) break;  // the medium ended
        // When no request came, the verb stays empty, no branch below matches and the loop goes
        // round again.
        std::istringstream request(requests.Next());
        std::string verb;
        double value = 0;
        request >> verb >> value;
        if (verb == "quit") break;
        // Seconds become units of 100 ns: "seek 1.5" gives 15000000.
        if (verb == "seek") Tarquen_SetPosition(uint64_t(value * 1e7));
        if (verb == "pause") Tarquen_MediaState(TARQUEN_REQ_PAUSE);
        if (verb == "play") Tarquen_MediaState(TARQUEN_REQ_PLAY);
        if (verb == "rate") Tarquen_SetRate(float(value));
    }
    Tarquen_Free();
    XCloseDisplay(display);
    return 0;
}

int ServePlaybin(Window window, const std::string& file, const std::string& audioFilter) {
    gst_init(nullptr, nullptr);
    Playbin playbin(file, window, audioFilter);
    gst_element_set_state(playbin.Element(), GST_STATE_PLAYING);
    Requests requests;
    // Every seek sets the rate as well, so the current one is kept here and passed along;
    // otherwise a "seek" after "rate 2" would fall back to normal speed.
    double rate = 1.0;
    for (;;) {
        // Returns at once when neither an end of stream nor an error is queued, and discards the
        // other messages it passes, so they do not pile up on the bus.
        if (GstMessage* m = gst_bus_pop_filtered(playbin.Bus(), GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR))) {
            gst_message_unref(m);
            break;
        }
        std::istringstream request(requests.Next());
        std::string verb;
        double value = 0;
        request >> verb >> value;
        if (verb == "quit") break;
        if (verb == "seek") playbin.Seek(gint64(value * GST_SECOND), rate);
        if (verb == "pause") gst_element_set_state(playbin.Element(), GST_STATE_PAUSED);
        if (verb == "play") gst_element_set_state(playbin.Element(), GST_STATE_PLAYING);
        // A rate change is a seek to the current position, and the new rate is remembered only if
        // that seek was accepted.
        if (verb == "rate" && playbin.Seek(-1, value)) rate = value;
    }
    return 0;
}

}  // namespace

// The result is 0 after a served run, and 2 for an unknown player or, with tarquen, a display that
// cannot be opened.
int ServePlayer(const std::string& player, Window window, const std::string& file, const std::string& audioFilter) {
    if (player == "tarquen") return ServeTarquen(window, file);
    if (player == "playbin") return ServePlaybin(window, file, audioFilter);
    return 2;
}
