// The session's command thread: it owns the pipeline and its bus. Public calls of the session
// post a Request here; the thread carries them out one after the other, each only once the one
// before has settled (its state change or seek is done, or failed), and answers each with its own
// event on the session's event queue, in request order.
//
// Two records stand apart, as in GStreamer's own player: the presentation the requests carried
// out so far ask for (requested_: transport and whether the next start rewinds), which gives an
// empty Start its meaning, and what the pipeline has confirmed, which is asked of GStreamer.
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
#include <optional>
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
    // Frees the pipeline and ends the thread (joined). Requests still queued are dropped.
    ~SessionPlayback();

    void Post(Request request);

private:
    enum class Phase { Empty, Prerolling, Ready, Failed, Closed };
    enum class Transport { Stopped, Started, Paused, Ended };

    // What the requests carried out so far ask of the presentation.
    struct Presentation {
        Transport transport = Transport::Stopped;
        // The next start without a position seeks to 0 (after Stop, the end, or a rate set while
        // stopped).
        bool rewind = false;
    };

    // The request in flight: what it waits for and the event it owes.
    struct Operation {
        Command command = Command::Start;
        // The event owed once settled; MEUnknown for a topology, whose events are its own.
        MediaEventType event = MEUnknown;
        // The state the pipeline must settle in; VOID_PENDING waits for none.
        GstState state = GST_STATE_VOID_PENDING;
        // A flushing seek of this request has not prerolled yet.
        bool seeking = false;
        // The pipeline goes on to PLAYING once that seek has prerolled.
        bool playAfterPreroll = false;
        // The value of MESessionStarted (position) or MESessionRateChanged (rate).
        MFTIME startTime = 0;
        float rate = 1.0f;
        GSource* deadline = nullptr;
    };

    void Run();
    static gboolean DrainThunk(gpointer self);
    // Begins queued requests while none is in flight.
    void Drain();
    void Begin(const Request& request);

    void OnSetTopology(IMFTopology* topology);
    void OnStart(bool hasPosition, MFTIME position);
    bool ClockRanOnWhileHeld();
    // Takes the audio sink down to READY and back, for a fresh stream; false when it could not.
    bool RestartAudioSink();
    // While started: a clock that stands at a time further ahead than the pipeline has existed
    // is broken; the audio sink is started anew where the presentation stands.
    void WatchClock();
    void StopWatchingClock();
    static gboolean ClockWatchThunk(gpointer self);
    // Also notes the reading for the next look.
    bool ClockStandsAhead();
    void RestartStalledAudio();
    // Notes the clock's reading as the pipeline settles held (prerolled, paused or stopped).
    void NoteHeld();
    GstClockTime ProvidedClockTime();
    void OnPause();
    void OnStop();
    void OnClose();
    void OnSetRate(BOOL thin, float rate);

    // The request begun is answered once the pipeline has settled as operation says.
    void Await(Operation operation);
    // Answers the request in flight when the pipeline has settled for it, then goes on.
    void Settle();
    bool IsSettled(const Operation& operation);
    void Complete(HRESULT status);
    static gboolean DeadlineThunk(gpointer self);

    static gboolean BusThunk(GstBus* bus, GstMessage* message, gpointer self);
    void OnBusMessage(GstMessage* message);
    void OnAsyncDone();
    void OnPrerolled();
    void OnEndOfStream();
    // The medium ended: MEEndOfPresentation and MESessionEnded, while it is started.
    void EndPresentation();
    void OnError(GstMessage* message);
    // The start without a position that follows a preroll in the queue may send the pipeline on to
    // PLAYING as soon as it has prerolled, instead of after the bus round trip.
    void PlayEarlyWhenNextStarts();

    void TearDown();
    void CancelDeadline();
    // A flushing seek at the session's rate; true when the pipeline took it.
    bool SeekTo(MFTIME position);
    // The pipeline's position; the clock's last reading when the pipeline cannot answer.
    MFTIME CurrentPosition();
    bool Seekable() const;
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
    Presentation requested_;
    std::optional<Operation> inFlight_;
    // The stream ended while a start was in flight (a medium of a few samples ends before its
    // start settles): the end comes once that start is answered.
    bool endWhileStarting_ = false;
    bool playingEarly_ = false;
    // The clock the pipeline would choose, as read when it last settled held (prerolled, paused or
    // stopped); NONE while it is not held, and for a live source.
    GstClockTime heldClockTime_ = GST_CLOCK_TIME_NONE;
    bool selectionApplied_ = false;
    gint64 pipelineBuilt_ = 0;  // monotonic µs at which pipeline_ was built
    GSource* clockWatch_ = nullptr;
    GstClockTime lastClockReading_ = GST_CLOCK_TIME_NONE;  // the clock watch's last look
    DWORD lastCaps_ = MFSESSIONCAP_START | MFSESSIONCAP_PAUSE;

    std::thread thread_;
};
