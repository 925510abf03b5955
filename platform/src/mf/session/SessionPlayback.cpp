#include "SessionPlayback.h"

#include "GstResult.h"
#include "MediaEvent.h"

#include <utility>

SessionPlayback::SessionPlayback(std::shared_ptr<SessionShared> shared, std::shared_ptr<EventQueue> events)
    : shared_(std::move(shared)), events_(std::move(events)) {
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    thread_ = std::thread([this] { Run(); });
}

SessionPlayback::~SessionPlayback() {
    // The quit runs after every request queued before it.
    GSource* quit = g_idle_source_new();
    g_source_set_callback(
        quit, [](gpointer self) -> gboolean {
            auto* me = static_cast<SessionPlayback*>(self);
            me->Drain();
            me->TearDown();
            g_main_loop_quit(me->loop_);
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
    g_source_set_priority(quit, G_PRIORITY_LOW);
    g_source_attach(quit, context_);
    g_source_unref(quit);
    thread_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
}

void SessionPlayback::Run() {
    g_main_context_push_thread_default(context_);
    g_main_loop_run(loop_);
    g_main_context_pop_thread_default(context_);
}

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
    static_cast<SessionPlayback*>(self)->Drain();
    return G_SOURCE_REMOVE;
}

void SessionPlayback::Drain() {
    for (;;) {
        Request request;
        {
            std::lock_guard<std::mutex> lock(requestsMutex_);
            if (requests_.empty()) {
                drainScheduled_ = false;
                return;
            }
            request = std::move(requests_.front());
            requests_.pop_front();
        }
        // A failure inside one request ends that request only; nothing unwinds into GLib.
        try {
            Handle(request);
        } catch (...) {
            Queue(MEError, E_OUTOFMEMORY);
        }
    }
}

void SessionPlayback::Handle(const Request& request) {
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
    TearDown();
    auto built = std::make_unique<SessionPipeline>();
    HRESULT hr = SessionPipeline::Build(topology, built.get());
    if (FAILED(hr)) {
        QueueWithTopology(MESessionTopologySet, hr, topology);
        return;
    }
    pipeline_ = std::move(built);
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
    phase_ = Phase::Prerolling;
    transport_ = Transport::Stopped;
    selectionApplied_ = false;
    float rate = 1.0f;
    shared_->Rate(nullptr, &rate);
    seekOnStart_ = rate != 1.0f;
    QueueWithTopology(MESessionTopologySet, S_OK, topology);
    GstStateChangeReturn ret = gst_element_set_state(pipeline_->pipeline, GST_STATE_PAUSED);
    if (ret == GST_STATE_CHANGE_NO_PREROLL) {
        // A live source does not preroll: it is ready once paused. FIXME: its caps are only
        // negotiated after the start, so a renderer reads its format later than for a file.
        OnPrerolled();
    } else if (ret == GST_STATE_CHANGE_FAILURE) {
        phase_ = Phase::Failed;
        Queue(MEError, MF_E_TOPO_UNSUPPORTED);
    }
}

void SessionPlayback::OnStart(bool hasPosition, MFTIME position) {
    if (phase_ == Phase::Prerolling) {
        pendingStart_ = true;
        pendingHasPosition_ = hasPosition;
        pendingPosition_ = position;
        // A start from the beginning that needs no seek or second preroll lets the pipeline go on
        // to PLAYING as soon as it has prerolled, instead of waiting for the bus round trip.
        // The events still follow the preroll: they are queued once it is done.
        if (!hasPosition && !seekOnStart_ && !pipeline_->source->IsLive() && pipeline_->audioIndex <= 0 &&
            pipeline_->videoIndex <= 0)
            gst_element_set_state(pipeline_->pipeline, GST_STATE_PLAYING);
        return;
    }
    if (phase_ != Phase::Ready) {
        // Nothing to start: the topology failed or was cleared by an error.
        Queue(MESessionStarted, MF_E_INVALIDREQUEST);
        return;
    }
    const bool seekable = pipeline_->source->IsSeekable() && !pipeline_->source->IsLive();
    const bool resume = transport_ == Transport::Started || transport_ == Transport::Paused;
    if (hasPosition) {
        if (seekable) SeekTo(position);
    } else if (!resume) {
        position = 0;
        if (seekable && seekOnStart_) SeekTo(0);
    } else {
        position = CurrentPosition();
    }
    startTime_ = position;
    awaitedState_ = GST_STATE_PLAYING;
    awaitedEvent_ = MESessionStarted;
    if (gst_element_set_state(pipeline_->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        awaitedEvent_ = MEUnknown;
        Queue(MESessionStarted, E_FAIL);
        return;
    }
    CheckAwaited();
}

void SessionPlayback::OnPause() {
    pendingStart_ = false;
    // A start held for the preroll may have sent the pipeline on towards PLAYING.
    if (phase_ == Phase::Prerolling) gst_element_set_state(pipeline_->pipeline, GST_STATE_PAUSED);
    if (phase_ != Phase::Ready) {
        Queue(MESessionPaused, S_OK);
        return;
    }
    awaitedState_ = GST_STATE_PAUSED;
    awaitedEvent_ = MESessionPaused;
    gst_element_set_state(pipeline_->pipeline, GST_STATE_PAUSED);
    CheckAwaited();
}

void SessionPlayback::OnStop() {
    pendingStart_ = false;
    // A start held for the preroll may have sent the pipeline on towards PLAYING.
    if (phase_ == Phase::Prerolling) gst_element_set_state(pipeline_->pipeline, GST_STATE_PAUSED);
    if (phase_ != Phase::Ready) {
        Queue(MESessionStopped, S_OK);
        return;
    }
    transport_ = Transport::Stopped;
    seekOnStart_ = true;
    shared_->SetClockState(MFCLOCK_STATE_STOPPED);
    awaitedState_ = GST_STATE_PAUSED;
    awaitedEvent_ = MESessionStopped;
    gst_element_set_state(pipeline_->pipeline, GST_STATE_PAUSED);
    CheckAwaited();
}

void SessionPlayback::OnClose() {
    TearDown();
    phase_ = Phase::Closed;
    Queue(MESessionClosed, S_OK);
}

void SessionPlayback::OnSetRate(BOOL thin, float rate) {
    shared_->SetRate(thin, rate);
    if (phase_ == Phase::Ready && (transport_ == Transport::Started || transport_ == Transport::Paused))
        SeekTo(CurrentPosition());
    else
        seekOnStart_ = true;
    Queue(MESessionRateChanged, S_OK);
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
        if (GST_MESSAGE_SRC(message) == GST_OBJECT(pipeline_->pipeline)) CheckAwaited();
        break;
    default: break;
    }
}

void SessionPlayback::OnAsyncDone() {
    shared_->SetSeekTarget(-1);
    if (phase_ != Phase::Prerolling) {
        CheckAwaited();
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
            if (pipeline_->audioIndex > 0) g_object_set(pipeline_->pipeline, "current-audio", pipeline_->audioIndex, nullptr);
            if (pipeline_->videoIndex > 0) g_object_set(pipeline_->pipeline, "current-video", pipeline_->videoIndex, nullptr);
            gst_element_seek_simple(pipeline_->pipeline, GST_FORMAT_TIME,
                                    GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), 0);
            return;
        }
    }
    OnPrerolled();
}

void SessionPlayback::OnPrerolled() {
    phase_ = Phase::Ready;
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
    if (caps != lastCaps_) {
        ComPtr<MediaEvent> changed = MakeMediaEvent(MESessionCapabilitiesChanged, S_OK);
        changed->Attributes().SetUINT32(MF_EVENT_SESSIONCAPS, caps);
        changed->Attributes().SetUINT32(MF_EVENT_SESSIONCAPS_DELTA, caps ^ lastCaps_);
        events_->QueueEventObject(changed.Get());
        lastCaps_ = caps;
    }
    if (std::exchange(pendingStart_, false)) OnStart(pendingHasPosition_, pendingPosition_);
}

void SessionPlayback::OnEndOfStream() {
    if (phase_ != Phase::Ready || transport_ != Transport::Started) return;
    transport_ = Transport::Ended;
    seekOnStart_ = true;
    Queue(MEEndOfPresentation, S_OK);
    Queue(MESessionEnded, S_OK);
}

void SessionPlayback::OnError(GstMessage* message) {
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    HRESULT status = ResultFromGstError(error);
    if (error) g_error_free(error);
    if (phase_ == Phase::Prerolling) phase_ = Phase::Failed;
    awaitedEvent_ = MEUnknown;
    Queue(MEError, status);
}

void SessionPlayback::CheckAwaited() {
    if (awaitedEvent_ == MEUnknown || !pipeline_) return;
    GstState current = GST_STATE_VOID_PENDING, pending = GST_STATE_VOID_PENDING;
    GstStateChangeReturn ret = gst_element_get_state(pipeline_->pipeline, &current, &pending, 0);
    if (ret == GST_STATE_CHANGE_ASYNC || ret == GST_STATE_CHANGE_FAILURE) return;
    if (current != awaitedState_ || pending != GST_STATE_VOID_PENDING) return;
    MediaEventType event = std::exchange(awaitedEvent_, MEUnknown);
    if (event == MESessionStarted) {
        transport_ = Transport::Started;
        seekOnStart_ = false;
        shared_->SetClockState(MFCLOCK_STATE_RUNNING);
        PROPVARIANT value;
        PropVariantInit(&value);
        value.vt = VT_I8;
        value.hVal = startTime_;
        Queue(MESessionStarted, S_OK, &value);
    } else if (event == MESessionPaused) {
        transport_ = Transport::Paused;
        shared_->SetClockState(MFCLOCK_STATE_PAUSED);
        Queue(MESessionPaused, S_OK);
    } else {
        Queue(event, S_OK);
    }
}

// ---------------------------------------------------------------------------------------------
// Helpers

void SessionPlayback::TearDown() {
    if (busWatch_) {
        g_source_destroy(busWatch_);
        g_source_unref(busWatch_);
        busWatch_ = nullptr;
    }
    shared_->SetMedia(false, {});
    shared_->SetPipeline(nullptr);
    shared_->SetClockState(MFCLOCK_STATE_INVALID);
    awaitedEvent_ = MEUnknown;
    pendingStart_ = false;
    if (!pipeline_) return;
    gst_element_set_state(pipeline_->pipeline, GST_STATE_NULL);
    for (ITqRenderer* r : {pipeline_->audio.Get(), pipeline_->video.Get()})
        if (r) r->Detach();
    pipeline_.reset();
    topology_ = nullptr;
    phase_ = Phase::Empty;
}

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

MFTIME SessionPlayback::CurrentPosition() {
    gint64 position = 0;
    if (!gst_element_query_position(pipeline_->pipeline, GST_FORMAT_TIME, &position) || position < 0) return 0;
    return position / 100;
}

void SessionPlayback::Queue(MediaEventType type, HRESULT status, const PROPVARIANT* value) {
    events_->QueueEvent(type, GUID_NULL, status, value);
}

void SessionPlayback::QueueWithTopology(MediaEventType type, HRESULT status, IMFTopology* topology) {
    PROPVARIANT value;
    PropVariantInit(&value);
    value.vt = VT_UNKNOWN;
    value.punkVal = topology;
    events_->QueueEvent(type, GUID_NULL, status, topology ? &value : nullptr);
}
