// SPDX-License-Identifier: LGPL-2.1-or-later
#include "MediaDiscovery.h"

#include "StalledReadWatch.h"
#include "mf/GstResult.h"
#include "mf/startup/FrameworkStart.h"
#include "mf/startup/KeptObject.h"

#include <gst/pbutils/pbutils.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

constexpr GstClockTime kDiscoveryTimeout = 10 * GST_SECOND;

struct GFreeString {
    gchar* p;
    ~GFreeString() { g_free(p); }
};

// Checks a local file before GStreamer sees it, for the precise codes.
HRESULT CheckLocalFile(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return errno == EACCES ? E_ACCESSDENIED : HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    if (S_ISDIR(st.st_mode) || st.st_size == 0) return MF_E_UNSUPPORTED_BYTESTREAM_TYPE;
    if (access(path.c_str(), R_OK) != 0) return E_ACCESSDENIED;
    return S_OK;
}

std::string TagString(const GstTagList* tags, const char* tag) {
    gchar* value = nullptr;
    if (!tags || !gst_tag_list_get_string(tags, tag, &value) || !value) return {};
    GFreeString keep{value};
    return value;
}

void AddStream(GstDiscovererStreamInfo* info, DiscoveredMedia* media) {
    DiscoveredStream stream;
    stream.caps = gst_discoverer_stream_info_get_caps(info);
    const gchar* id = gst_discoverer_stream_info_get_stream_id(info);
    stream.streamId = id ? id : "";
    const GstTagList* tags = gst_discoverer_stream_info_get_tags(info);
    stream.language = TagString(tags, GST_TAG_LANGUAGE_CODE);
    stream.title = TagString(tags, GST_TAG_TITLE);
    if (GST_IS_DISCOVERER_AUDIO_INFO(info)) {
        auto* audio = GST_DISCOVERER_AUDIO_INFO(info);
        stream.audio.channels = gst_discoverer_audio_info_get_channels(audio);
        stream.audio.rate = gst_discoverer_audio_info_get_sample_rate(audio);
        stream.audio.depth = gst_discoverer_audio_info_get_depth(audio);
        if (stream.language.empty()) {
            const gchar* language = gst_discoverer_audio_info_get_language(audio);
            stream.language = language ? language : "";
        }
    }
    media->streams.push_back(std::move(stream));
}

bool HasNextStage(GstDiscovererStreamInfo* info) {
    GstDiscovererStreamInfo* next = gst_discoverer_stream_info_get_next(info);
    if (next) gst_discoverer_stream_info_unref(next);
    return next != nullptr;
}

// Containers of raw audio whose stream discovery reports by the container's caps.
bool IsRawAudioContainer(const GstCaps* caps) {
    static const char* const kNames[] = {"audio/x-wav", "audio/x-aiff", "audio/x-w64",   "audio/x-rf64",
                                         "audio/x-au",  "audio/x-voc",  "audio/x-ircam", "audio/x-nist"};
    if (!caps || gst_caps_is_empty(caps) || gst_caps_is_any(caps)) return false;
    const char* name = gst_structure_get_name(gst_caps_get_structure(caps, 0));
    for (const char* n : kNames)
        if (g_str_equal(name, n)) return true;
    return false;
}

// The raw caps a parser gives for such a container, by prerolling it into a fake sink; null
// when that fails within the discovery time-out.
GstCaps* ProbeRawAudioCaps(const std::string& uri) {
    // Built element by element: the URI is the host's text and never goes through a parser.
    GstElement* pipeline = gst_pipeline_new(nullptr);
    GstElement* decode = gst_element_factory_make("uridecodebin", nullptr);
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    if (!pipeline || !decode || !sink) {
        for (GstElement* e : {pipeline, decode, sink})
            if (e) gst_object_unref(gst_object_ref_sink(e));
        return nullptr;
    }
    GstCaps* raw = gst_caps_new_empty_simple("audio/x-raw");
    g_object_set(decode, "uri", uri.c_str(), "caps", raw, nullptr);
    gst_caps_unref(raw);
    gst_bin_add_many(GST_BIN(pipeline), decode, sink, nullptr);
    g_signal_connect(decode, "pad-added", G_CALLBACK(+[](GstElement*, GstPad* pad, gpointer target) {
                         GstPad* into = gst_element_get_static_pad(static_cast<GstElement*>(target), "sink");
                         if (!gst_pad_is_linked(into)) gst_pad_link(pad, into);
                         gst_object_unref(into);
                     }),
                     sink);
    GstCaps* caps = nullptr;
    gst_element_set_state(pipeline, GST_STATE_PAUSED);
    if (gst_element_get_state(pipeline, nullptr, nullptr, kDiscoveryTimeout) == GST_STATE_CHANGE_SUCCESS) {
        GstPad* pad = gst_element_get_static_pad(sink, "sink");
        caps = gst_pad_get_current_caps(pad);
        gst_object_unref(pad);
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return caps;
}

// The schemes of the framework's source resolver: local files and its network schemes. GStreamer
// knows many more (fd, appsrc, data, pushfile, udp, ...), which would open what the host did not
// name as a medium (its standard input, an element of GStreamer's own): those are not read.
bool IsResolverScheme(const char* protocol) {
    for (const char* scheme : {"file", "http", "https", "rtsp"})
        if (g_ascii_strcasecmp(protocol, scheme) == 0) return true;
    return false;
}

HRESULT ResultFromDiscovery(GstDiscovererResult result, const GError* error) {
    if (result == GST_DISCOVERER_URI_INVALID) return MF_E_UNSUPPORTED_SCHEME;
    return ResultFromGstError(error, GstErrorSite::Discovery);
}

}  // namespace

DiscoveredMedia::~DiscoveredMedia() {
    for (DiscoveredStream& s : streams)
        if (s.caps) gst_caps_unref(s.caps);
}

std::string MediaUriFromText(const std::string& text, HRESULT* hr) {
    *hr = S_OK;
    if (text.empty()) {
        *hr = E_INVALIDARG;
        return {};
    }
    if (gst_uri_is_valid(text.c_str())) {
        GFreeString protocol{gst_uri_get_protocol(text.c_str())};
        // A one-letter scheme is a drive letter, not a scheme.
        if (protocol.p && strlen(protocol.p) > 1) {
            if (IsResolverScheme(protocol.p) && gst_uri_protocol_is_supported(GST_URI_SRC, protocol.p)) return text;
            if (access(text.c_str(), F_OK) != 0) {
                *hr = MF_E_UNSUPPORTED_SCHEME;
                return {};
            }
        }
    }
    GError* error = nullptr;
    GFreeString uri{gst_filename_to_uri(text.c_str(), &error)};
    if (error) g_error_free(error);
    if (!uri.p) {
        *hr = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        return {};
    }
    return uri.p;
}

// decodebin's answer to autoplug-select (GstAutoplugSelectResult): try the factory, expose the
// pad as it is, or pass the factory over.
constexpr int kAutoplugTry = 0;
constexpr int kAutoplugExpose = 1;
constexpr int kAutoplugSkip = 2;

// Decoders a medium is refused for rather than opened with: the game-console music emulator
// (gst-plugins-bad's gme) dereferences null on damaged files in its event handling, and a load
// would take the host's process down with it.
bool RefusedDecoder(GstElementFactory* factory) {
    return g_str_equal(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), "gmedec");
}

constexpr int kHighestSbrCoreRate = 24000;

// Whether a stream's parsed caps already state all that its media type reads from discovery:
// a video type reads its caps only; an audio type its channels and rate, and a lossless one its
// depth, which a decoder would otherwise give.
bool ParsedCapsSuffice(const GstCaps* caps) {
    if (!caps || gst_caps_is_empty(caps) || gst_caps_is_any(caps)) return false;
    const GstStructure* s = gst_caps_get_structure(caps, 0);
    const char* name = gst_structure_get_name(s);
    if (g_str_has_prefix(name, "video/") || g_str_has_prefix(name, "image/")) return true;
    if (!g_str_has_prefix(name, "audio/")) return false;
    int value = 0;
    for (const char* field : {"channels", "rate"})
        if (!gst_structure_get_int(s, field, &value) || value <= 0) return false;
    // AAC at a core rate of 24 kHz or less may carry SBR (HE-AAC), signalled in the stream
    // alone: only its decoder tells the rate and the channels that play.
    if (g_str_equal(name, "audio/mpeg") && gst_structure_get_int(s, "mpegversion", &value) && value != 1) {
        int rate = 0;
        return gst_structure_get_int(s, "rate", &rate) && rate > kHighestSbrCoreRate;
    }
    if (!g_str_equal(name, "audio/x-flac") && !g_str_equal(name, "audio/x-alac")) return true;
    for (const char* field : {"bits-per-sample", "samplesize", "depth"})
        if (gst_structure_get_int(s, field, &value) && value > 0) return true;
    return false;
}

// Streaming thread (uridecodebin's autoplug-select): discovery stops in front of a decoder when
// the parser's caps say what the stream table needs. The medium is then read up to its parsers
// only, and the session's pipeline is the one that decodes.
// A refused decoder is passed over and noted in *refused (the std::atomic<bool> of its discoverer).
int OnDiscoveryAutoplugSelect(GstElement*, GstPad*, GstCaps* caps, GstElementFactory* factory, gpointer refused) {
    if (!gst_element_factory_list_is_type(factory, GST_ELEMENT_FACTORY_TYPE_DECODER)) return kAutoplugTry;
    if (RefusedDecoder(factory)) {
        static_cast<std::atomic<bool>*>(refused)->store(true);
        return kAutoplugSkip;
    }
    return ParsedCapsSuffice(caps) ? kAutoplugExpose : kAutoplugTry;
}

// The discovery under way's watch of a stalled local file (a StalledReadWatch, set by
// DiscoverWatched for the length of one discovery).
constexpr char kStallWatchKey[] = "tq-stall-watch";

void OnDiscoverySourceSetup(GstDiscoverer* discoverer, GstElement* source, gpointer refused) {
    if (auto* watch = static_cast<StalledReadWatch*>(g_object_get_data(G_OBJECT(discoverer), kStallWatchKey)))
        watch->Watch(source);
    GstObject* uridecodebin = gst_object_get_parent(GST_OBJECT(source));
    if (!uridecodebin) return;
    if (!g_object_get_data(G_OBJECT(uridecodebin), "tq-parse-only")) {
        g_object_set_data(G_OBJECT(uridecodebin), "tq-parse-only", GINT_TO_POINTER(1));
        g_signal_connect(uridecodebin, "autoplug-select", G_CALLBACK(OnDiscoveryAutoplugSelect), refused);
    }
    gst_object_unref(uridecodebin);
}

// A sparse stream's tags, and at times its stream-start, may come with its first block, after
// the gap that already let the discoverer finish; on a loaded machine that happens to the same
// file more than once in a row. A subtitle stream without its language (the parser's tags may
// have come, the container's not yet), or an elementary stream without its id, was cut short
// that way; a medium that really lacks them is read kDiscoveryAttempts times.
bool StreamsCutShort(GstDiscovererInfo* info) {
    GList* list = gst_discoverer_info_get_stream_list(info);
    bool missed = false;
    for (GList* l = list; l && !missed; l = l->next) {
        auto* stream = static_cast<GstDiscovererStreamInfo*>(l->data);
        // A container, or a tag wrapper such as ID3, has no id of its own.
        if (!GST_IS_DISCOVERER_AUDIO_INFO(stream) && !GST_IS_DISCOVERER_VIDEO_INFO(stream) &&
            !GST_IS_DISCOVERER_SUBTITLE_INFO(stream))
            continue;
        missed = !gst_discoverer_stream_info_get_stream_id(stream) ||
                 (GST_IS_DISCOVERER_SUBTITLE_INFO(stream) &&
                  TagString(gst_discoverer_stream_info_get_tags(stream), GST_TAG_LANGUAGE_CODE).empty());
    }
    gst_discoverer_stream_info_list_free(list);
    return missed;
}

// Discoveries of one medium while its streams come out cut short; bounded, as a medium may
// really lack what is looked for.
constexpr int kDiscoveryAttempts = 4;

// One discoverer kept from one medium to the next: a new one makes its decoder bin anew, which
// lists and sorts every decoder and parser of the registry on the first caps it meets (2 to 3 ms
// of every load); a kept one keeps the bin and its list. Only a discoverer whose last discovery
// succeeded is kept. It lives until exit, as GStreamer's own objects.
KeptObject& KeptDiscoverer() {
    static KeptObject* kept = new KeptObject;
    return *kept;
}

// The discoverer's own flag for a refused decoder, which its handlers note in; it lives as long
// as the discoverer and its streaming threads.
constexpr char kRefusedKey[] = "tq-refused";

std::atomic<bool>* RefusedFlag(GstDiscoverer* discoverer) {
    return static_cast<std::atomic<bool>*>(g_object_get_data(G_OBJECT(discoverer), kRefusedKey));
}

// The kept discoverer, or a new one; null when none can be made. Its refused flag is cleared.
GstDiscoverer* TakeDiscoverer() {
    auto* discoverer = static_cast<GstDiscoverer*>(KeptDiscoverer().Take());
    if (!discoverer) {
        GError* error = nullptr;
        discoverer = gst_discoverer_new(kDiscoveryTimeout, &error);
        if (error) g_error_free(error);
        if (!discoverer) return nullptr;
        auto* refused = new std::atomic<bool>(false);
        g_object_set_data_full(G_OBJECT(discoverer), kRefusedKey, refused,
                               [](gpointer flag) { delete static_cast<std::atomic<bool>*>(flag); });
        g_signal_connect(discoverer, "source-setup", G_CALLBACK(OnDiscoverySourceSetup), refused);
    }
    RefusedFlag(discoverer)->store(false);
    return discoverer;
}

// A medium with a stream that no installed plugin reads (an Ogg stream of no known codec beside
// a Speex one) still has the streams that can be read: that stream is left out of the
// presentation, as a stream of a third kind is, and the rest plays.
bool HasReadableStream(GstDiscovererInfo* info) {
    GList* list = gst_discoverer_info_get_stream_list(info);
    bool readable = false;
    for (GList* l = list; l && !readable; l = l->next)
        readable = GST_IS_DISCOVERER_AUDIO_INFO(l->data) || GST_IS_DISCOVERER_VIDEO_INFO(l->data);
    gst_discoverer_stream_info_list_free(list);
    return readable;
}

GstDiscovererResult ResultOf(GstDiscovererInfo* info) {
    if (!info) return GST_DISCOVERER_ERROR;
    GstDiscovererResult result = gst_discoverer_info_get_result(info);
    return result == GST_DISCOVERER_MISSING_PLUGINS && HasReadableStream(info) ? GST_DISCOVERER_OK : result;
}

// One discovery of uri, its local file watched for a stall.
GstDiscovererInfo* DiscoverWatched(GstDiscoverer* discoverer, const std::string& uri, GError** error) {
    auto watch = std::make_shared<StalledReadWatch>();
    g_object_set_data(G_OBJECT(discoverer), kStallWatchKey, watch.get());
    GstDiscovererInfo* info = gst_discoverer_discover_uri(discoverer, uri.c_str(), error);
    g_object_set_data(G_OBJECT(discoverer), kStallWatchKey, nullptr);
    watch->Stop();
    return info;
}

HRESULT DiscoverMedia(const std::string& uri, DiscoveredMedia* media) {
    if (!EnsureGStreamer()) return MF_E_PLATFORM_NOT_INITIALIZED;
    GFreeString path{g_str_has_prefix(uri.c_str(), "file:") ? g_filename_from_uri(uri.c_str(), nullptr, nullptr)
                                                            : nullptr};
    if (path.p) {
        HRESULT hr = CheckLocalFile(path.p);
        if (FAILED(hr)) return hr;
    }
    GstDiscoverer* discoverer = TakeDiscoverer();
    if (!discoverer) return E_FAIL;
    GError* error = nullptr;
    GstDiscovererInfo* info = DiscoverWatched(discoverer, uri, &error);
    for (int attempt = 1; attempt < kDiscoveryAttempts && ResultOf(info) == GST_DISCOVERER_OK && StreamsCutShort(info);
         ++attempt) {
        g_object_unref(info);
        g_clear_error(&error);
        info = DiscoverWatched(discoverer, uri, &error);
    }
    GstDiscovererResult result = ResultOf(info);
    const bool refused = RefusedFlag(discoverer)->load();
    HRESULT hr = S_OK;
    if (refused) {
        hr = MF_E_UNSUPPORTED_BYTESTREAM_TYPE;
    } else if (result == GST_DISCOVERER_OK) {
        media->uri = uri;
        GstClockTime duration = gst_discoverer_info_get_duration(info);
        media->duration = GST_CLOCK_TIME_IS_VALID(duration) ? duration / 100 : 0;
        media->seekable = gst_discoverer_info_get_seekable(info);
        GList* list = gst_discoverer_info_get_stream_list(info);
        for (GList* l = list; l; l = l->next) {
            auto* stream = static_cast<GstDiscovererStreamInfo*>(l->data);
            // Only the last stage of each stream: a tag wrapper or parser stage has a next one.
            if (!GST_IS_DISCOVERER_CONTAINER_INFO(stream) && !HasNextStage(stream)) AddStream(stream, media);
        }
        gst_discoverer_stream_info_list_free(list);
        if (media->streams.empty()) hr = MF_E_UNSUPPORTED_BYTESTREAM_TYPE;
        // Such a container holds one stream; the file is probed once.
        for (DiscoveredStream& stream : media->streams) {
            if (!IsRawAudioContainer(stream.caps)) continue;
            if (GstCaps* raw = ProbeRawAudioCaps(uri)) {
                gst_caps_unref(stream.caps);
                stream.caps = raw;
            }
            break;
        }
    } else {
        hr = ResultFromDiscovery(result, error);
    }
    if (error) g_error_free(error);
    if (info) g_object_unref(info);
    if (result == GST_DISCOVERER_OK && !refused)
        KeptDiscoverer().Keep(discoverer);
    else
        g_object_unref(discoverer);
    return hr;
}
