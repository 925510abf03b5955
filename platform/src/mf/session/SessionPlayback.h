// SPDX-License-Identifier: LGPL-2.1-or-later
// The session's command thread: it owns the pipeline and its bus. Public calls of the session
// post a Request here; the thread carries them out one after the other, each only once the one
// before has settled (its state change or seek is done, or failed), and answers each with its own
// event on the session's event queue, in request order.
//
// Two records stand apart, as in GStreamer's own player: the presentation the requests carried
// out so far ask for (requested_: transport and whether the next start rewinds), which gives an
// empty Start its meaning, and what the pipeline has confirmed, which is asked of GStreamer.
//
// What each request does, by the phase it begins in. One request is in flight at a time, so none
// begins while a topology prerolls (Prerolling is the topology's own request in flight):
//
//   command          in phase Ready, the pipeline goes to        and the event owed once settled
//   SetTopology      (any phase) a new pipeline, to PAUSED       MESessionTopologySet at once; then
//                                                                the preroll's TopologyStatus READY
//                                                                (and CapabilitiesChanged): Ready
//   Start            PLAYING; a flushing seek first for a        MESessionStarted, VT_I8 position
//                    position, a rewind or a restarted sink
//   Pause            PAUSED                                      MESessionPaused
//   Stop             PAUSED; the next start rewinds              MESessionStopped
//   SetRate          started or paused: a flushing seek where    MESessionRateChanged, VT_R4 rate
//                    it stands, staying PLAYING or PAUSED;
//                    stopped: none, the next start rewinds
//   Close            (any phase) NULL, the pipeline freed        MESessionClosed at once: Closed
//   ClearTopologies  (any phase) none                            MESessionTopologiesCleared at once
//
// In the other phases (Empty, Failed, Closed) the pipeline is not touched: Start answers
// MESessionStarted with MF_E_INVALIDREQUEST, Pause, Stop and SetRate their event with S_OK. A
// request not settled within 10 s is answered with HRESULT_FROM_WIN32(ERROR_TIMEOUT) (a topology
// then fails: Failed), one that an error overtakes with the error's code after MEError.
//
// MediaSession checks each request against the state requested before (its Requested), so that
// what reaches this thread is always in order: NoTopology is phase Empty before any SetTopology;
// SetTopology requests Stopped (transport Stopped), Start Started, Pause Paused (only from Started
// or Paused), Stop Stopped (and a rewind), Close Closed (phase Closed); SetRate and ClearTopologies
// leave it. The end of the stream moves the transport on to Ended (a rewind next) by itself, which
// the session's Requested does not follow: it stays Started.
//
// Threads: Post and the destructor may be called from any thread but the command thread
// itself; everything else runs on the command thread.
#pragma once

#include "EventQueue.h"
#include "SessionPipeline.h"
#include "SessionShared.h"
#include "mf/render/AudioClockRepair.h"

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class SessionPlayback final : private tq::render::AudioClockRepair::Session {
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

    // What the drain found at the head of the queue: the request it took, and whether the one
    // then at the head is a start without a position (a preroll in flight may play early for it).
    struct QueueHead {
        std::optional<Request> request;
        bool plainStartWaits = false;
    };

    void Run();
    static gboolean DrainThunk(gpointer self);
    // Begins queued requests while none is in flight.
    void Drain();
    // Takes the head of the queue when take is set (under requestsMutex_).
    QueueHead TakeHead(bool take);
    void Begin(const Request& request);

    void OnSetTopology(IMFTopology* topology);
    void OnStart(bool hasPosition, MFTIME position);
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
    // A start without a position waiting behind a preroll may send the pipeline on to PLAYING as
    // soon as it has prerolled, instead of after the bus round trip.
    void PlayEarlyWhenNextStarts(bool plainStartWaits);

    // AudioClockRepair::Session.
    bool PresentationStarted() override;
    // Starts the audio sink anew where the presentation stands, unless a request is in flight.
    void OnAudioClockStalled() override;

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
    GMainContext* const context_ = g_main_context_new();
    GMainLoop* const loop_ = g_main_loop_new(context_, FALSE);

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
    // The stream ended before the presentation started: while a start or the preroll of a medium
    // that plays early was in flight, or before the host's first start (a medium of a few samples
    // ends that soon). The end comes once the next start is answered, unless that start seeks.
    bool endWhileStarting_ = false;
    bool playingEarly_ = false;
    bool selectionApplied_ = false;
    DWORD lastCaps_ = MFSESSIONCAP_START | MFSESSIONCAP_PAUSE;
    tq::render::AudioClockRepair audioClock_{context_, *this};

    std::thread thread_;
};
