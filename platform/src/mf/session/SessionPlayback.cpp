// SPDX-License-Identifier: LGPL-2.1-or-later
#include "SessionPlayback.h"

#include "MediaEvent.h"
#include "mf/GstResult.h"

#include <utility>

namespace {

// A request whose pipeline has not settled by then is answered with a failure, so that one that
// can never settle (a device that delivers nothing, a sink that hangs) does not hold the queue.
constexpr guint kSettleTimeoutMs = 10000;
// The status the deadline hands to Complete: the Win32 code 1460 wrapped as a failing HRESULT,
// 0x800705B4.
const HRESULT kSettleTimedOut = HRESULT_FROM_WIN32(ERROR_TIMEOUT);

}  // namespace

// The thread starts in the body, once every member is initialised, because Run uses the context
// and the loop at once.
SessionPlayback::SessionPlayback(std::shared_ptr<SessionShared> shared, std::shared_ptr<EventQueue> events)
    : shared_(std::move(shared)), events_(std::move(events)) {
    thread_ = std::thread([this] { Run(); });
}

// Ends the command thread from inside its own loop and then joins it, so it must not run on the
// command thread itself. A request still in flight, and those queued behind it, end without an
// answer.
SessionPlayback::~SessionPlayback() {
    // The quit runs after the requests that could be carried out at once.
    GSource* quit = g_idle_source_new();
    g_source_set_callback(
        quit,
        [](gpointer self) -> gboolean {
            auto* me = static_cast<SessionPlayback*>(self);
            me->Drain();
            me->TearDown();
            g_main_loop_quit(me->loop_);
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
    // Idle sources run at G_PRIORITY_DEFAULT_IDLE (200) unless told otherwise; at G_PRIORITY_LOW
    // (300) the quit waits until a drain already scheduled by Post has run.
    g_source_set_priority(quit, G_PRIORITY_LOW);
    g_source_attach(quit, context_);
    g_source_unref(quit);
    // The loop and the context are released only after the join, since the thread uses both until
    // Run returns.
    thread_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
}

void SessionPlayback::Run() {
    g_main_context_push_thread_default(context_);
    g_main_loop_run(loop_);
    g_main_context_pop_thread_default(context_);
}

// Queues a request from any thread and wakes the command thread. At most one drain is scheduled at
// a time: of three requests posted before it runs, only the first attaches a source, and that one
// drain sees all three.
void SessionPlayback::Post(Request request) {
    bool schedule;
    {
        std::lock_guard<std::mutex> lock(requestsMutex_);
        requests_.push_back(std::move(request));
        schedule = !std::exchange(drainScheduled_, true);
    }
    if (!schedule) return;
    GSource* source = g_idle_source_new();
    g_source_set_callback(source, &SessionPlayback::DrainThunk, this, nullptr);
    g_source_attach(source, context_);
    g_source_unref(source);
}

gboolean SessionPlayback::DrainThunk(gpointer self) {
    auto* me = static_cast<SessionPlayback*>(self);
    {
        std::lock_guard<std::mutex> lock(me->requestsMutex_);
        // Cleared before draining, not after: a request posted while Drain runs then schedules a
        // drain of its own and cannot be left lying in the queue.
        me->drainScheduled_ = false;
    }
    me->Drain();
    return G_SOURCE_REMOVE;
}

// Begins requests in order until one stays in flight or the queue is empty. A request that settles
// inside Begin reaches Drain again through Complete, so its successors may have begun before Begin
// returns; the loop then finds a request in flight or nothing left.
void SessionPlayback::Drain() {
    for (;;) {
        QueueHead head = TakeHead(!inFlight_);
        if (!head.request) {
            // Nothing was taken, but what arrived meanwhile may be the start that follows the
            // topology now prerolling.
            if (inFlight_ && inFlight_->command == Command::SetTopology) PlayEarlyWhenNextStarts(head.plainStartWaits);
            return;
        }
        // A failure inside one request ends that request only; nothing unwinds into GLib.
        try {
            Begin(*head.request);
        } catch (...) {
            // Must come before the reset: the deadline source is reachable only through inFlight_,
            // and one left attached would later time out some other request.
            CancelDeadline();
            inFlight_.reset();
            Queue(MEError, E_OUTOFMEMORY);
        }
    }
}

// Takes the first request if take is set, and under the same lock tells whether the one now at the
// front is a Start without a position. With a request in flight it only looks.
SessionPlayback::QueueHead SessionPlayback::TakeHead(bool take) {
    QueueHead head;
    std::lock_guard<std::mutex> lock(requestsMutex_);
    if (take && !requests_.empty()) {
        head.request = std::move(requests_.front());
        requests_.pop_front();
    }
    head.plainStartWaits =
        !requests_.empty() && requests_.front().command == Command::Start && !requests_.front().hasPosition;
    return head;
}

void SessionPlayback::Begin(const Request& request) {
    switch (request.command) {
        case Command::SetTopology: OnSetTopology(request.topology.Get()); break;
        case Command::Start: OnStart(request.hasPosition, request.position); break;
        case Command::Pause: OnPause(); break;
        case Command::Stop: OnStop(); break;
        case Command::ClearTopologies: Queue(MESessionTopologiesCleared, S_OK); break;
        case Command::Close: OnClose(); break;
        case Command::SetRate: OnSetRate(request.thin, request.rate); break;
    }
}

// ---------------------------------------------------------------------------------------------
// Requests

void SessionPlayback::OnSetTopology(IMFTopology* topology) {
    // The old pipeline goes first, so that a playbin it gives up for reuse is there for Build to
    // take. If Build fails, the session is left without a pipeline and a later Start is refused.
    TearDown();
    auto built = std::make_unique<SessionPipeline>();
    HRESULT hr = SessionPipeline::Build(topology, built.get());
    if (FAILED(hr)) {
        QueueWithTopology(MESessionTopologySet, hr, topology);
        return;
    }
    pipeline_ = std::move(built);
    audioClock_.Attach(pipeline_->pipeline, pipeline_->audio ? pipeline_->audio->SinkElement() : nullptr,
                       pipeline_->source->IsLive());
    topology_ = ComPtr<IMFTopology>(topology);
    GstBus* bus = gst_element_get_bus(pipeline_->pipeline);
    busWatch_ = gst_bus_create_watch(bus);
    gst_object_unref(bus);
    // A bus source calls a GstBusFunc through the GSourceFunc slot; void (*)() is the cast's neutral step.
    auto thunk = reinterpret_cast<void (*)()>(&SessionPlayback::BusThunk);
    g_source_set_callback(busWatch_, reinterpret_cast<GSourceFunc>(thunk), this, nullptr);
    g_source_attach(busWatch_, context_);
    shared_->SetPipeline(pipeline_->pipeline);
    shared_->SetClockState(MFCLOCK_STATE_STOPPED);
    // Set before Await, whose Settle takes any other phase as the end of this request.
    phase_ = Phase::Prerolling;
    float rate = 1.0f;
    shared_->Rate(nullptr, &rate);
    // Only a seek hands a rate to the pipeline. A rate of 2.0 set earlier therefore marks the
    // presentation for a rewind, which makes its first start seek and keeps it from being played
    // early.
    requested_ = Presentation{Transport::Stopped, rate != 1.0f};
    playingEarly_ = false;
    selectionApplied_ = false;
    QueueWithTopology(MESessionTopologySet, S_OK, topology);
    // The next request begins once the preroll is done; its events (topology ready, capabilities)
    // are the preroll's own.
    Await({Command::SetTopology});
    GstStateChangeReturn ret = gst_element_set_state(pipeline_->pipeline, GST_STATE_PAUSED);
    if (ret == GST_STATE_CHANGE_NO_PREROLL) {
        // A live source does not preroll: it is ready once paused. FIXME: its caps are only
        // negotiated after the start, so a renderer reads its format later than for a file.
        OnPrerolled();
    } else if (ret == GST_STATE_CHANGE_FAILURE) {
        // Failed counts as settled, so Settle ends the request and the queue moves on.
        phase_ = Phase::Failed;
        Queue(MEError, MF_E_TOPO_UNSUPPORTED);
        Settle();
    }
}

void SessionPlayback::OnStart(bool hasPosition, MFTIME position) {
    if (phase_ != Phase::Ready) {
        // Nothing to start: the topology failed or was cleared by an error.
        Queue(MESessionStarted, MF_E_INVALIDREQUEST);
        return;
    }
    // Without a position, a started or paused presentation goes on where it stands, while a
    // stopped or ended one begins at 0. Paused at 5 s, a plain Start reports 50,000,000 and
    // normally needs no seek; after a Stop it reports 0 and seeks there, because Stop asked for a
    // rewind.
    const bool resume = requested_.transport == Transport::Started || requested_.transport == Transport::Paused;
    if (!hasPosition) position = resume ? CurrentPosition() : 0;
    const bool restart = audioClock_.RestartSinkIfRanOnWhileHeld();
    Operation start{Command::Start, MESessionStarted, GST_STATE_PLAYING};
    // A restarted sink has nothing prerolled: the seek where the start begins gives it its data.
    if ((hasPosition || restart || (!resume && requested_.rewind)) && Seekable()) start.seeking = SeekTo(position);
    // A seek gives the stream a new end of its own.
    if (start.seeking) endWhileStarting_ = false;
    start.startTime = position;
    requested_ = Presentation{Transport::Started, false};
    // A new audio stream takes its clock from where its sink prerolled: the pipeline goes on to
    // PLAYING once it has.
    start.playAfterPreroll = restart && start.seeking;
    // When the start has to wait for a seek's preroll, the state change is skipped here and made
    // by Settle. If the change fails, the answer goes out at once and nothing is left in flight.
    if (!start.playAfterPreroll &&
        gst_element_set_state(pipeline_->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        Queue(MESessionStarted, E_FAIL);
        return;
    }
    Await(start);
}

void SessionPlayback::OnPause() {
    if (phase_ != Phase::Ready) {
        Queue(MESessionPaused, S_OK);
        return;
    }
    requested_.transport = Transport::Paused;
    gst_element_set_state(pipeline_->pipeline, GST_STATE_PAUSED);
    Await({Command::Pause, MESessionPaused, GST_STATE_PAUSED});
}

// The pipeline is only paused, not taken down, so the next start needs a seek and no new preroll
// from scratch. The published clock stops at once, whereas Pause changes it only when the pipeline
// has settled.
void SessionPlayback::OnStop() {
    if (phase_ != Phase::Ready) {
        Queue(MESessionStopped, S_OK);
        return;
    }
    requested_ = Presentation{Transport::Stopped, true};
    shared_->SetClockState(MFCLOCK_STATE_STOPPED);
    gst_element_set_state(pipeline_->pipeline, GST_STATE_PAUSED);
    Await({Command::Stop, MESessionStopped, GST_STATE_PAUSED});
}

void SessionPlayback::OnClose() {
    TearDown();
    // Set after TearDown, which leaves the phase at Empty when there was a pipeline.
    phase_ = Phase::Closed;
    Queue(MESessionClosed, S_OK);
}

// The new rate takes effect by a flushing seek where the presentation stands; a stopped one gets
// it with its next start.
void SessionPlayback::OnSetRate(BOOL thin, float rate) {
    // Stored first, because SeekTo reads the rate and the thinning from the shared state.
    shared_->SetRate(thin, rate);
    Operation change{Command::SetRate, MESessionRateChanged};
    change.rate = rate;
    const bool running = requested_.transport == Transport::Started || requested_.transport == Transport::Paused;
    if (phase_ == Phase::Ready && running) {
        change.state = requested_.transport == Transport::Started ? GST_STATE_PLAYING : GST_STATE_PAUSED;
        change.seeking = Seekable() && SeekTo(CurrentPosition());
    } else {
        // No seek is made now; the rewind mark makes the next start seek, and that seek carries
        // the new rate.
        requested_.rewind = true;
    }
    Await(change);
}

// ---------------------------------------------------------------------------------------------
// The request in flight

void SessionPlayback::Await(Operation operation) {
    // Callers come here with nothing in flight, as an operation overwritten here would lose its
    // deadline source. The deadline is in place before Settle, since the pipeline may have reached
    // its state already and Complete then cancels it.
    inFlight_ = std::move(operation);
    inFlight_->deadline = g_timeout_source_new(kSettleTimeoutMs);
    g_source_set_callback(inFlight_->deadline, &SessionPlayback::DeadlineThunk, this, nullptr);
    g_source_attach(inFlight_->deadline, context_);
    Settle();
}

// Checks whether the request in flight is done, and may be called at any time: from Await, after a
// seek or preroll, on state changes and at the end of the stream. A start held back for its seek
// is sent on to PLAYING here once that seek has finished.
void SessionPlayback::Settle() {
    if (inFlight_ && inFlight_->playAfterPreroll && !inFlight_->seeking) {
        inFlight_->playAfterPreroll = false;
        if (gst_element_set_state(pipeline_->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
            Complete(E_FAIL);
            return;
        }
    }
    if (!inFlight_ || !IsSettled(*inFlight_)) return;
    Complete(S_OK);
}

bool SessionPlayback::IsSettled(const Operation& operation) {
    if (operation.command == Command::SetTopology) return phase_ != Phase::Prerolling;
    if (operation.seeking || operation.playAfterPreroll) return false;
    // No target state is set, as for a rate change while stopped: with no seek outstanding there
    // is nothing to wait for.
    if (operation.state == GST_STATE_VOID_PENDING) return true;
    if (!pipeline_) return true;
    GstState current = GST_STATE_VOID_PENDING, pending = GST_STATE_VOID_PENDING;
    // A timeout of 0 only polls, so the command thread never blocks here. NO_PREROLL gets past the
    // next check, which lets a paused live source settle; a failed change stays unsettled until an
    // error message or the deadline ends it.
    GstStateChangeReturn ret = gst_element_get_state(pipeline_->pipeline, &current, &pending, 0);
    if (ret == GST_STATE_CHANGE_ASYNC || ret == GST_STATE_CHANGE_FAILURE) return false;
    return current == operation.state && pending == GST_STATE_VOID_PENDING;
}

// Answers the request in flight with status and begins the next one.
void SessionPlayback::Complete(HRESULT status) {
    CancelDeadline();
    // Moved out and cleared before the answer is queued, so that the Drain at the end finds
    // nothing in flight and can begin the next request.
    Operation done = std::move(*inFlight_);
    inFlight_.reset();
    PROPVARIANT value;
    PropVariantInit(&value);
    switch (done.event) {
        case MESessionStarted:
            if (SUCCEEDED(status)) {
                shared_->SetClockState(MFCLOCK_STATE_RUNNING);
                audioClock_.WatchWhileStarted();
            }
            // The start position goes out in 100-ns units, with a failed start as well.
            value.vt = VT_I8;
            value.hVal = done.startTime;
            break;
        case MESessionPaused:
            if (SUCCEEDED(status)) shared_->SetClockState(MFCLOCK_STATE_PAUSED);
            audioClock_.NoteHeld();
            break;
        case MESessionStopped: audioClock_.NoteHeld(); break;
        case MESessionRateChanged:
            value.vt = VT_R4;
            value.fltVal = done.rate;
            break;
        default: break;
    }
    // MEUnknown marks an operation the host gets no answer for, such as the restart of a stalled
    // audio sink.
    if (done.event != MEUnknown) Queue(done.event, status, value.vt == VT_EMPTY ? nullptr : &value);
    // An end that arrived before this answer is reported right after it, so the host never sees
    // the end first. The flag is consumed only by a start: one set during the preroll of a
    // topology played early survives that request and waits for the host's start. A failed start
    // discards it.
    if (done.event == MESessionStarted && std::exchange(endWhileStarting_, false) && SUCCEEDED(status))
        EndPresentation();
    Drain();
}

gboolean SessionPlayback::DeadlineThunk(gpointer self) {
    auto* me = static_cast<SessionPlayback*>(self);
    try {
        // Marked failed before Complete begins the next request: a waiting Start is then refused,
        // and a late ASYNC_DONE is no longer taken for the preroll.
        if (me->inFlight_ && me->inFlight_->command == Command::SetTopology) me->phase_ = Phase::Failed;
        if (me->inFlight_) me->Complete(kSettleTimedOut);
    } catch (...) {
    }
    // Complete destroyed this source already; removing it again is harmless.
    return G_SOURCE_REMOVE;
}

// ---------------------------------------------------------------------------------------------
// Bus

gboolean SessionPlayback::BusThunk(GstBus*, GstMessage* message, gpointer self) {
    try {
        static_cast<SessionPlayback*>(self)->OnBusMessage(message);
    } catch (...) {
    }
    return G_SOURCE_CONTINUE;
}

void SessionPlayback::OnBusMessage(GstMessage* message) {
    if (!pipeline_) return;
    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ASYNC_DONE: OnAsyncDone(); break;
        case GST_MESSAGE_EOS: OnEndOfStream(); break;
        case GST_MESSAGE_ERROR: OnError(message); break;
        case GST_MESSAGE_STATE_CHANGED:
            // Elements inside the pipeline post state changes too; only those of the pipeline
            // itself can settle a request.
            if (GST_MESSAGE_SRC(message) == GST_OBJECT(pipeline_->pipeline)) Settle();
            break;
        default: break;
    }
}

// Handles both meanings of ASYNC_DONE: during the preroll it leads to OnPrerolled, later it marks
// the seek in flight as finished.
void SessionPlayback::OnAsyncDone() {
    shared_->SetSeekTarget(-1);
    if (phase_ != Phase::Prerolling) {
        if (inFlight_) inFlight_->seeking = false;
        Settle();
        return;
    }
    // The chosen streams are normally picked before their data flows; one that playbin learnt
    // of too late takes effect with a second preroll.
    if (pipeline_->playbin && !selectionApplied_) {
        selectionApplied_ = true;
        gint audio = 0, video = 0;
        g_object_get(pipeline_->pipeline, "current-audio", &audio, "current-video", &video, nullptr);
        bool change = (pipeline_->audioIndex > 0 && audio != pipeline_->audioIndex) ||
                      (pipeline_->videoIndex > 0 && video != pipeline_->videoIndex);
        if (change) {
            if (pipeline_->audioIndex > 0)
                g_object_set(pipeline_->pipeline, "current-audio", pipeline_->audioIndex, nullptr);
            if (pipeline_->videoIndex > 0)
                g_object_set(pipeline_->pipeline, "current-video", pipeline_->videoIndex, nullptr);
            gst_element_seek_simple(pipeline_->pipeline, GST_FORMAT_TIME,
                                    GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), 0);
            return;
        }
    }
    OnPrerolled();
}

// Makes the topology ready: media facts are published first, because the capabilities read below
// come from the same shared state, and Settle comes last, so that both events precede whatever the
// next request queues.
void SessionPlayback::OnPrerolled() {
    phase_ = Phase::Ready;
    pipeline_->prerolled = true;
    audioClock_.NoteHeld();
    SessionShared::Media media;
    media.audio = pipeline_->audio;
    media.video = pipeline_->video;
    media.live = pipeline_->source->IsLive();
    media.seekable = pipeline_->source->IsSeekable();
    shared_->SetMedia(true, media);

    ComPtr<MediaEvent> status = MakeMediaEvent(MESessionTopologyStatus, S_OK);
    status->Attributes().SetUINT32(MF_EVENT_TOPOLOGY_STATUS, MF_TOPOSTATUS_READY);
    events_->QueueEventObject(status.Get());

    DWORD caps = shared_->Capabilities();
    // The last reported capabilities outlive a topology, so a next one with the same set causes no
    // event. The delta holds the bits that differ: from 0101 to 0111 it is 0010.
    if (caps != lastCaps_) {
        ComPtr<MediaEvent> changed = MakeMediaEvent(MESessionCapabilitiesChanged, S_OK);
        changed->Attributes().SetUINT32(MF_EVENT_SESSIONCAPS, caps);
        changed->Attributes().SetUINT32(MF_EVENT_SESSIONCAPS_DELTA, caps ^ lastCaps_);
        events_->QueueEventObject(changed.Get());
        lastCaps_ = caps;
    }
    Settle();
}

// Lets the pipeline run on to PLAYING as soon as it has prerolled when a plain Start is already
// waiting; OnStart still answers that request afterwards. It is left out where the start needs a
// seek, where a chosen stream may need a second preroll, and for live sources.
void SessionPlayback::PlayEarlyWhenNextStarts(bool plainStartWaits) {
    if (!plainStartWaits || playingEarly_ || phase_ != Phase::Prerolling || requested_.rewind ||
        pipeline_->source->IsLive() || pipeline_->audioIndex > 0 || pipeline_->videoIndex > 0)
        return;
    playingEarly_ = true;
    gst_element_set_state(pipeline_->pipeline, GST_STATE_PLAYING);
}

void SessionPlayback::OnEndOfStream() {
    // A start that the end overtook on the bus is answered first.
    Settle();
    // A topology in flight counts as starting, because a pipeline played early can reach its end
    // before the host's start has begun.
    const bool starting =
        inFlight_ && (inFlight_->event == MESessionStarted || inFlight_->command == Command::SetTopology);
    // Played early, a few samples can end between the preroll and the host's first start too.
    const bool notStartedYet = !inFlight_ && requested_.transport != Transport::Started;
    if (starting || notStartedYet) endWhileStarting_ = true;
    // With nothing in flight the call below reports the end, unless the presentation has not
    // started; EndPresentation then does nothing and the flag keeps the end for the start.
    if (inFlight_) return;
    EndPresentation();
}

// Reports the end once: moving to Ended makes a second call return early. The rewind mark sends
// the next plain start back to 0 with a seek.
void SessionPlayback::EndPresentation() {
    if (phase_ != Phase::Ready || requested_.transport != Transport::Started) return;
    requested_ = Presentation{Transport::Ended, true};
    Queue(MEEndOfPresentation, S_OK);
    Queue(MESessionEnded, S_OK);
}

void SessionPlayback::OnError(GstMessage* message) {
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    HRESULT status = ResultFromGstError(error, GstErrorSite::Pipeline);
    if (error) g_error_free(error);
    // Set before Complete, which may begin a waiting Start at once; in the Failed phase that Start
    // is refused. An error after the preroll leaves the phase as it is.
    if (phase_ == Phase::Prerolling) phase_ = Phase::Failed;
    // Keeps the destructor of the pipeline from saving its playbin for the next file.
    pipeline_->failed = true;
    Queue(MEError, status);
    // The request in flight will not settle now: it fails with the error.
    if (inFlight_) Complete(status);
}

// ---------------------------------------------------------------------------------------------
// The audio clock's repair

bool SessionPlayback::PresentationStarted() { return pipeline_ && requested_.transport == Transport::Started; }

// Repairs a stalled audio clock by pausing, restarting the sink and playing on from the same
// position. It gives way to a request in flight, whose place in inFlight_ it would otherwise take.
void SessionPlayback::OnAudioClockStalled() {
    if (inFlight_ || !pipeline_->audio) return;
    // Read before the pipeline is paused and the sink restarted, so that the seek returns to where
    // playback stood.
    const MFTIME position = CurrentPosition();
    if (gst_element_set_state(pipeline_->pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE ||
        !audioClock_.RestartSink())
        return;
    // No request of the host's: nothing is answered when it has settled.
    Operation restart{Command::Start, MEUnknown, GST_STATE_PLAYING};
    restart.seeking = SeekTo(position);
    restart.playAfterPreroll = restart.seeking;
    // With a seek under way Settle makes this change after the preroll; without one nothing else
    // would.
    if (!restart.seeking) gst_element_set_state(pipeline_->pipeline, GST_STATE_PLAYING);
    Await(restart);
}

// ---------------------------------------------------------------------------------------------
// Helpers

void SessionPlayback::TearDown() {
    // The watch goes first, so no message of the old pipeline is dispatched once its state is
    // being cleared.
    if (busWatch_) {
        g_source_destroy(busWatch_);
        g_source_unref(busWatch_);
        busWatch_ = nullptr;
    }
    CancelDeadline();
    audioClock_.Detach();
    inFlight_.reset();
    shared_->SetMedia(false, {});
    shared_->SetPipeline(nullptr);
    shared_->SetClockState(MFCLOCK_STATE_INVALID);
    requested_ = Presentation{};
    // Without a pipeline the phase is left alone, so a closed session stays closed.
    if (!pipeline_) return;
    // The pipeline is brought to NULL, which ends its streaming threads, before the renderers are
    // detached.
    gst_element_set_state(pipeline_->pipeline, GST_STATE_NULL);
    for (ITqRenderer* r : {pipeline_->audio.Get(), pipeline_->video.Get()})
        if (r) r->Detach();
    pipeline_.reset();
    topology_ = nullptr;
    phase_ = Phase::Empty;
}

void SessionPlayback::CancelDeadline() {
    if (!inFlight_ || !inFlight_->deadline) return;
    g_source_destroy(inFlight_->deadline);
    g_source_unref(inFlight_->deadline);
    inFlight_->deadline = nullptr;
}

// Starts a flushing seek at the stored rate; true means accepted, and ASYNC_DONE tells when it is
// done. The target is published beforehand and withdrawn at once if the seek is refused. Units of
// 100 ns become nanoseconds: 15,000,000 (1.5 s) turns into 1,500,000,000.
bool SessionPlayback::SeekTo(MFTIME position) {
    BOOL thin = FALSE;
    float rate = 1.0f;
    shared_->Rate(&thin, &rate);
    auto flags = GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    if (thin) flags = GstSeekFlags(flags | GST_SEEK_FLAG_TRICKMODE | GST_SEEK_FLAG_TRICKMODE_KEY_UNITS);
    if (position < 0) position = 0;
    shared_->SetSeekTarget(position);
    bool done = gst_element_seek(pipeline_->pipeline, rate, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET,
                                 static_cast<gint64>(position) * 100, GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE);
    if (!done) shared_->SetSeekTarget(-1);
    return done;
}

// Asks the pipeline first and falls back to the shared position when the query fails or gives a
// negative value. Needs a pipeline.
MFTIME SessionPlayback::CurrentPosition() {
    gint64 position = 0;
    if (gst_element_query_position(pipeline_->pipeline, GST_FORMAT_TIME, &position) && position >= 0)
        return position / 100;
    return shared_->Position();
}

bool SessionPlayback::Seekable() const { return pipeline_->source->IsSeekable() && !pipeline_->source->IsLive(); }

void SessionPlayback::Queue(MediaEventType type, HRESULT status, const PROPVARIANT* value) {
    events_->QueueEvent(type, GUID_NULL, status, value);
}

void SessionPlayback::QueueWithTopology(MediaEventType type, HRESULT status, IMFTopology* topology) {
    PROPVARIANT value;
    PropVariantInit(&value);
    value.vt = VT_UNKNOWN;
    // The pointer is borrowed: no reference is taken for the value, so it must not be cleared
    // here.
    value.punkVal = topology;
    events_->QueueEvent(type, GUID_NULL, status, topology ? &value : nullptr);
}
