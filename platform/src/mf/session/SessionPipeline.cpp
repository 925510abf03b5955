// SPDX-License-Identifier: LGPL-2.1-or-later
#include "SessionPipeline.h"

#include "MemoryGiveBack.h"
#include "mf/startup/KeptObject.h"

#include <mfapi.h>

#include <algorithm>
#include <vector>

namespace {

// playbin's flags (GstPlayFlags): video, audio. Text and visualisation stay off. The renderers
// convert what they are given themselves (the video renderer also scales, the audio renderer
// resamples and applies the gains), so playbin adds no converters or volume of its own in front.
constexpr guint kPlayFlagVideo = 0x1;
constexpr guint kPlayFlagAudio = 0x2;
constexpr guint kPlayFlagNativeAudio = 0x20;
constexpr guint kPlayFlagNativeVideo = 0x40;

// The renderer behind an output node: its object is an activation object (what the player
// makes) or a renderer itself.
HRESULT RendererOf(IMFTopologyNode* output, ComPtr<ITqRenderer>* renderer) {
    ComPtr<IUnknown> object;
    HRESULT hr = output->GetObject(object.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    if (!object) return MF_E_TOPO_UNSUPPORTED;
    if (SUCCEEDED(object.As(IID_ITqRenderer, renderer))) return S_OK;
    ComPtr<IMFActivate> activate;
    hr = object.As(IID_IMFActivate, &activate);
    if (FAILED(hr)) return MF_E_TOPO_UNSUPPORTED;
    return activate->ActivateObject(IID_ITqRenderer, reinterpret_cast<void**>(renderer->ReleaseAndGetAddressOf()));
}

// One source node and the renderer it is connected to, stored in out.
HRESULT AddBranch(IMFTopologyNode* node, SessionPipeline* out) {
    ComPtr<ITqMediaSourceInternal> source;
    HRESULT hr = node->GetUnknown(MF_TOPONODE_SOURCE, IID_ITqMediaSourceInternal,
                                  reinterpret_cast<void**>(source.GetAddressOf()));
    ComPtr<ITqStreamInternal> stream;
    if (SUCCEEDED(hr))
        hr = node->GetUnknown(MF_TOPONODE_STREAM_DESCRIPTOR, IID_ITqStreamInternal,
                              reinterpret_cast<void**>(stream.GetAddressOf()));
    if (FAILED(hr)) return MF_E_TOPO_UNSUPPORTED;
    if (out->source && out->source.Get() != source.Get()) return MF_E_TOPO_UNSUPPORTED;
    out->source = source;

    ComPtr<IMFTopologyNode> output;
    DWORD input = 0;
    hr = node->GetOutput(0, output.GetAddressOf(), &input);
    if (FAILED(hr) || !output) return MF_E_TOPO_UNSUPPORTED;
    ComPtr<ITqRenderer> renderer;
    hr = RendererOf(output.Get(), &renderer);
    if (FAILED(hr)) return hr;

    GUID major = stream->MajorType();
    if (major == MFMediaType_Audio && !out->audio) {
        out->audio = renderer;
        out->audioIndex = stream->IndexWithinType();
    } else if (major == MFMediaType_Video && !out->video) {
        out->video = renderer;
        out->videoIndex = stream->IndexWithinType();
    } else {
        return MF_E_TOPO_UNSUPPORTED;
    }
    return S_OK;
}

HRESULT ReadTopology(IMFTopology* topology, SessionPipeline* out) {
    WORD count = 0;
    HRESULT hr = topology->GetNodeCount(&count);
    for (WORD i = 0; SUCCEEDED(hr) && i < count; ++i) {
        ComPtr<IMFTopologyNode> node;
        hr = topology->GetNode(i, node.GetAddressOf());
        MF_TOPOLOGY_TYPE type = MF_TOPOLOGY_MAX;
        if (SUCCEEDED(hr)) hr = node->GetNodeType(&type);
        if (SUCCEEDED(hr) && type == MF_TOPOLOGY_SOURCESTREAM_NODE) hr = AddBranch(node.Get(), out);
    }
    if (SUCCEEDED(hr) && !out->source) hr = MF_E_TOPO_UNSUPPORTED;
    return hr;
}

// Streaming thread (playbin's audio-changed, video-changed): picks the chosen stream of a type as
// soon as playbin knows of it, before its data flows. A switch after the preroll would need a
// second preroll, and input-selector then stalls now and again on the format change.
template <const char* kCount, const char* kCurrent>
void SelectOnceKnown(GstElement* playbin, gpointer index) {
    gint known = 0;
    g_object_get(playbin, kCount, &known, nullptr);
    if (known > GPOINTER_TO_INT(index)) g_object_set(playbin, kCurrent, GPOINTER_TO_INT(index), nullptr);
}
constexpr char kAudioCount[] = "n-audio", kCurrentAudio[] = "current-audio";
constexpr char kVideoCount[] = "n-video", kCurrentVideo[] = "current-video";

// A video decoder of libav decodes on this many frame threads. Its default, a thread per core,
// first makes a decoding context for each thread, on the demuxer's thread before any stream
// flows: measured, four give the first 1080p frame sooner than one or one per core, and keep up
// with the frame rates a host plays.
constexpr int kVideoDecoderThreads = 4;
// A picture of up to this many pixels (1024x576, standard definition) decodes on one thread,
// well within its frame time: frame threads would only add their hand-offs to every frame
// (measured at 854x480: 6 % less CPU with the servers counted, the first frame no later).
constexpr int kOneThreadPixels = 1024 * 576;

// Streaming thread (a video decoder's sink pad), before the decoder opens for the caps.
GstPadProbeReturn OnDecoderCaps(GstPad*, GstPadProbeInfo* info, gpointer decoder) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS) return GST_PAD_PROBE_OK;
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    int width = 0, height = 0;
    const GstStructure* s = caps && gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
    const bool small = s && gst_structure_get_int(s, "width", &width) && gst_structure_get_int(s, "height", &height) &&
                       width > 0 && height > 0 && static_cast<gint64>(width) * height <= kOneThreadPixels;
    g_object_set(decoder, "max-threads", small ? 1 : kVideoDecoderThreads, nullptr);
    return GST_PAD_PROBE_OK;
}

constexpr GstElementFactoryListType kAudioDecoder =
    GST_ELEMENT_FACTORY_TYPE_DECODER | GST_ELEMENT_FACTORY_TYPE_MEDIA_AUDIO;
constexpr GstElementFactoryListType kVideoDecoder =
    GST_ELEMENT_FACTORY_TYPE_DECODER | GST_ELEMENT_FACTORY_TYPE_MEDIA_VIDEO;

G_GNUC_BEGIN_IGNORE_DEPRECATIONS  // GValueArray is what decodebin's autoplug signals speak.

    // Streaming thread (uridecodebin's autoplug-sort, after playbin's autoplug-factories). Asked for
    // native audio, playbin puts first the audio decoders whose output an audio sink of the registry
    // takes unconverted, so a decoder of planar samples goes behind one of a lower rank: AAC went to
    // faad, a plugin of its own to load, in place of libav's decoder. The audio renderer converts
    // what it is given: the audio decoders are put back in the order of their ranks, each in one
    // of their places, the rest of the list as playbin made it. The list returned is decodebin's.
    GValueArray*
    OnAutoplugSort(GstElement*, GstPad*, GstCaps*, GValueArray* factories, gpointer) {
    std::vector<guint> positions;
    std::vector<GstElementFactory*> decoders;
    for (guint i = 0; i < factories->n_values; ++i) {
        auto* factory = static_cast<GstElementFactory*>(g_value_get_object(g_value_array_get_nth(factories, i)));
        if (!factory || !gst_element_factory_list_is_type(factory, kAudioDecoder)) continue;
        positions.push_back(i);
        decoders.push_back(factory);
    }
    if (decoders.size() < 2) return nullptr;  // playbin's list stands
    auto rank = [](GstElementFactory* f) { return gst_plugin_feature_get_rank(GST_PLUGIN_FEATURE(f)); };
    std::stable_sort(decoders.begin(), decoders.end(),
                     [&](GstElementFactory* a, GstElementFactory* b) { return rank(a) > rank(b); });
    GValueArray* sorted = g_value_array_copy(factories);
    for (size_t k = 0; k < positions.size(); ++k)
        g_value_set_object(g_value_array_get_nth(sorted, positions[k]), decoders[k]);
    return sorted;
}

G_GNUC_END_IGNORE_DEPRECATIONS

// Streaming thread (playbin's element-setup), before the element opens its decoder; for a
// uridecodebin, before it plugs anything. A uridecodebin that playbin sets up again for another
// file keeps the handler connected the first time.
void OnElementSetup(GstElement*, GstElement* element, gpointer) {
    GstElementFactory* factory = gst_element_get_factory(element);
    if (!factory) return;
    if (g_str_equal(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), "uridecodebin")) {
        if (!g_object_get_data(G_OBJECT(element), "tq-ranked-audio")) {
            g_object_set_data(G_OBJECT(element), "tq-ranked-audio", GINT_TO_POINTER(1));
            g_signal_connect(element, "autoplug-sort", G_CALLBACK(OnAutoplugSort), nullptr);
        }
        return;
    }
    if (!gst_element_factory_list_is_type(factory, kVideoDecoder) ||
        !g_object_class_find_property(G_OBJECT_GET_CLASS(element), "max-threads"))
        return;
    if (GstPad* pad = gst_element_get_static_pad(element, "sink")) {
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, OnDecoderCaps, element, nullptr);
        gst_object_unref(pad);
    }
}

// One playbin kept from one file to the next, in the NULL state without sinks. A new playbin, on
// the first caps it meets, lists every decoder, parser and sink it might plug and sorts and
// filters them, several milliseconds on the streaming thread before the demuxer is even made,
// paid again by every file; a kept one keeps its list (GStreamer renews it only when the registry
// changes) and the signal handlers connected to it. It lives until exit, as GStreamer's own objects.
KeptObject& KeptPlaybin() {
    static KeptObject* kept = new KeptObject;
    return *kept;
}

HRESULT BuildPlaybin(SessionPipeline* out) {
    std::string uri = out->source->Uri();
    auto* playbin = static_cast<GstElement*>(KeptPlaybin().Take());
    if (!playbin) {
        playbin = gst_element_factory_make("playbin", nullptr);
        if (!playbin) return MF_E_TOPO_CODEC_NOT_FOUND;
        gst_object_ref_sink(playbin);
        g_signal_connect(playbin, "element-setup", G_CALLBACK(OnElementSetup), nullptr);
    }
    out->pipeline = playbin;
    out->playbin = true;
    guint flags = kPlayFlagNativeAudio | kPlayFlagNativeVideo;
    if (out->audio) flags |= kPlayFlagAudio;
    if (out->video) flags |= kPlayFlagVideo;
    g_object_set(playbin, "uri", uri.c_str(), "flags", flags, nullptr);
    if (out->audio) g_object_set(playbin, "audio-sink", out->audio->SinkElement(), nullptr);
    if (out->video) g_object_set(playbin, "video-sink", out->video->SinkElement(), nullptr);
    if (out->audioIndex > 0)
        out->audioSelection =
            g_signal_connect(playbin, "audio-changed", G_CALLBACK((SelectOnceKnown<kAudioCount, kCurrentAudio>)),
                             GINT_TO_POINTER(out->audioIndex));
    if (out->videoIndex > 0)
        out->videoSelection =
            g_signal_connect(playbin, "video-changed", G_CALLBACK((SelectOnceKnown<kVideoCount, kCurrentVideo>)),
                             GINT_TO_POINTER(out->videoIndex));
    return S_OK;
}

// Streaming thread (decodebin's pad-added): links a decoded pad to the renderer of its kind.
// Only pads are linked here; nothing waits on the host.
void OnDevicePadAdded(GstElement*, GstPad* pad, gpointer data) {
    auto* sinks = static_cast<GstElement**>(data);
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps) caps = gst_pad_query_caps(pad, nullptr);
    const char* name = gst_structure_get_name(gst_caps_get_structure(caps, 0));
    GstElement* sink = g_str_has_prefix(name, "audio/")   ? sinks[0]
                       : g_str_has_prefix(name, "video/") ? sinks[1]
                                                          : nullptr;
    gst_caps_unref(caps);
    if (!sink) return;
    GstPad* target = gst_element_get_static_pad(sink, "sink");
    if (target && !gst_pad_is_linked(target)) gst_pad_link(pad, target);
    if (target) gst_object_unref(target);
}

HRESULT BuildDevicePipeline(SessionPipeline* out) {
    GstElement* device = out->source->CreateDeviceElement();
    GstElement* decode = gst_element_factory_make("decodebin", nullptr);
    if (!device || !decode) {
        if (device) gst_object_unref(gst_object_ref_sink(device));
        if (decode) gst_object_unref(gst_object_ref_sink(decode));
        return MF_E_TOPO_CODEC_NOT_FOUND;
    }
    out->pipeline = GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new(nullptr)));
    gst_bin_add_many(GST_BIN(out->pipeline), device, decode, nullptr);
    auto* sinks = g_new0(GstElement*, 2);
    if (out->audio) sinks[0] = out->audio->SinkElement();
    if (out->video) sinks[1] = out->video->SinkElement();
    for (GstElement* sink : {sinks[0], sinks[1]})
        if (sink) gst_bin_add(GST_BIN(out->pipeline), sink);
    // The sinks live as long as the pipeline that holds them, and so does decodebin.
    g_signal_connect_data(
        decode, "pad-added", G_CALLBACK(OnDevicePadAdded), sinks, [](gpointer data, GClosure*) { g_free(data); },
        GConnectFlags(0));
    if (!gst_element_link(device, decode)) return MF_E_TOPO_UNSUPPORTED;
    return S_OK;
}

// Any thread: an error posted that the session has not handled yet.
bool ErrorPending(GstElement* pipeline) {
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* error = bus ? gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR) : nullptr;
    if (error) gst_message_unref(error);
    if (bus) gst_object_unref(bus);
    return error != nullptr;
}

}  // namespace

SessionPipeline::~SessionPipeline() {
    if (!pipeline) return;
    // playbin's sink bin can be left with request pads of a file that failed while it was being
    // linked, which the next file's would clash with: only a playbin whose file prerolled and
    // never failed serves another.
    const bool keep = playbin && prerolled && !failed && !ErrorPending(pipeline);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    if (keep) {
        // The file's stream choice and renderers go; the playbin stays for the next file.
        for (gulong handler : {audioSelection, videoSelection})
            if (handler) g_signal_handler_disconnect(pipeline, handler);
        g_object_set(pipeline, "audio-sink", nullptr, "video-sink", nullptr, nullptr);
        // The next file's session watches a bus of its own. This one's watch may outlive the
        // pipeline by a moment: a close run from inside the watch's dispatch (a request begun
        // when the one before it settled) drops the watch's last reference only when the
        // dispatch returns, and a bus takes no second watch while one is alive.
        GstBus* fresh = gst_bus_new();
        gst_element_set_bus(pipeline, fresh);
        gst_object_unref(fresh);
        KeptPlaybin().Keep(pipeline);
    } else {
        gst_object_unref(pipeline);
    }
    // What only this pipeline held goes with it, before the freed memory is given back.
    source = nullptr;
    audio = nullptr;
    video = nullptr;
    GiveBackFreedMemory();
}

HRESULT SessionPipeline::Build(IMFTopology* topology, SessionPipeline* out) {
    if (!topology) return E_POINTER;
    HRESULT hr = ReadTopology(topology, out);
    if (FAILED(hr)) return hr;
    if (out->source->IsShutDown()) return MF_E_SHUTDOWN;
    for (const ComPtr<ITqRenderer>* r : {&out->audio, &out->video})
        if (*r && !(*r)->SinkElement()) return MF_E_TOPO_UNSUPPORTED;
    return out->source->Uri().empty() ? BuildDevicePipeline(out) : BuildPlaybin(out);
}
