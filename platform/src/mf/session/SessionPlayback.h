// The session's command thread: it owns the pipeline and its bus. Public calls of the session
// post a Request here; the thread carries them out in order and answers with events on the
// session's event queue, in the framework's order.
//
// Threads: Post and the destructor may be called from any thread but the command thread
// itself; everything else runs on the command thread.
#pragma once

#include "EventQueue.h"
#include "SessionPipeline.h"
#include "SessionShared.h"

#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class SessionPlayback {
public:
    enum class Command { SetTopology, Start, Pause, Stop, ClearTopologies, Close, SetRate };
    struct Request {
        Command command;
        ComPtr<IMFTopology> topology{};  // SetTopology
        bool hasPosition = false;        // Start: false resumes, or starts from 0 after Stop
        MFTIME position = 0;             // Start, 100-ns units
        BOOL thin = FALSE;               // SetRate
        float rate = 1.0f;               // SetRate
    };

    SessionPlayback(std::shared_ptr<SessionShared> shared, std::shared_ptr<EventQueue> events);
    // Frees the pipeline and ends the thread (joined).
    ~SessionPlayback();

    void Post(Request request);

private:
    enum class Phase { Empty, Prerolling, Ready, Failed, Closed };
    enum class Transport { Stopped, Started, Paused, Ended };

    void Run();
    static gboolean DrainThunk(gpointer self);
    void Drain();
    void Handle(const Request& request);

    void OnSetTopology(IMFTopology* topology);
    void OnStart(bool hasPosition, MFTIME position);
    void OnPause();
    void OnStop();
    void OnClose();
    void OnSetRate(BOOL thin, float rate);

    static gboolean BusThunk(GstBus* bus, GstMessage* message, gpointer self);
    void OnBusMessage(GstMessage* message);
    void OnAsyncDone();
    void OnPrerolled();
    void OnEndOfStream();
    void OnError(GstMessage* message);
    // Answers the awaited transport request once the pipeline has settled in its state.
    void CheckAwaited();

    void TearDown();
    bool SeekTo(MFTIME position);
    MFTIME CurrentPosition();
    void Queue(MediaEventType type, HRESULT status, const PROPVARIANT* value = nullptr);
    void QueueWithTopology(MediaEventType type, HRESULT status, IMFTopology* topology);

    // Immutable after construction.
    const std::shared_ptr<SessionShared> shared_;
    const std::shared_ptr<EventQueue> events_;
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;

    // Guarded by requestsMutex_.
    std::mutex requestsMutex_;
    std::deque<Request> requests_;
    bool drainScheduled_ = false;

    // Command thread only.
    std::unique_ptr<SessionPipeline> pipeline_;
    GSource* busWatch_ = nullptr;
    ComPtr<IMFTopology> topology_;
    Phase phase_ = Phase::Empty;
    Transport transport_ = Transport::Stopped;
    bool pendingStart_ = false;
    bool pendingHasPosition_ = false;
    MFTIME pendingPosition_ = 0;
    bool selectionApplied_ = false;
    DWORD lastCaps_ = MFSESSIONCAP_START | MFSESSIONCAP_PAUSE;
    GstState awaitedState_ = GST_STATE_VOID_PENDING;
    MediaEventType awaitedEvent_ = MEUnknown;
    MFTIME startTime_ = 0;
    // True when the next start must seek (after Stop, end, or a rate set while stopped).
    bool seekOnStart_ = false;

    std::thread thread_;
};
