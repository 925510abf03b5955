/*
 * Turns a URL or local path into a media source. CreateObjectFromURL converts the text to UTF-8
 * and then to a URI, runs discovery on it, and builds the source from a presentation descriptor
 * plus a few facts (URI, seekability, duration). PresentationFromDiscovery makes that descriptor
 * from the discovered streams. Nothing is kept between calls: the stream counters are locals and
 * the resolver has no fields of its own.
 */
#include "SourceResolver.h"

#include "FrameworkStart.h"
#include "MediaSource.h"
#include "MediaTypeHandler.h"
#include "StreamDescriptor.h"

#include <glib.h>

#include <map>

namespace {

std::string Utf8FromWide(LPCWSTR text) {
    // The -1 reads up to the terminator, and the cast needs 16-bit wide characters. Malformed
    // UTF-16, such as a lone surrogate, makes GLib return null, which becomes an empty string
    // here.
    gchar* utf8 = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(text), -1, nullptr, nullptr, nullptr);
    std::string r = utf8 ? utf8 : "";
    g_free(utf8);
    return r;
}

// Position among the streams of the same major type (audio, video, or any other kind).
int NextIndexWithinType(std::map<std::pair<uint32_t, uint16_t>, int>& counts, const GUID& major) {
    // A missing key starts at 0 and the old value is returned, so streams in the order video,
    // audio, audio get 0, 0, 1 while their identifiers run 1, 2, 3.
    return counts[{major.Data1, major.Data2}]++;
}

}  // namespace

ComPtr<PresentationDescriptor> PresentationFromDiscovery(const DiscoveredMedia& media) {
    std::vector<ComPtr<IMFStreamDescriptor>> streams;
    std::map<std::pair<uint32_t, uint16_t>, int> counts;
    DWORD identifier = 1;
    for (const DiscoveredStream& s : media.streams) {
        ComPtr<IMFMediaType> type = MediaTypeFromCaps(s.caps, s.audio);
        GUID major = GUID_NULL;
        type->GetMajorType(&major);
        auto handler = MakeComObject<MediaTypeHandler>(std::vector<ComPtr<IMFMediaType>>{type});
        auto stream = MakeComObject<StreamDescriptor>(identifier++, ComPtr<IMFMediaTypeHandler>(handler.Get()),
                                                      NextIndexWithinType(counts, major), s.streamId);
        if (!s.language.empty()) stream->Attributes().SetUtf8String(MF_SD_LANGUAGE, s.language);
        if (!s.title.empty()) stream->Attributes().SetUtf8String(MF_SD_STREAM_NAME, s.title);
        streams.emplace_back(stream.Get());
    }
    auto descriptor = MakeComObject<PresentationDescriptor>(std::move(streams));
    // A duration of 0 counts as unknown, so the attribute is left unset instead of reporting a
    // zero length.
    if (media.duration) descriptor->Attributes().SetUINT64(MF_PD_DURATION, media.duration);
    descriptor->SelectDefaultStreams();
    return descriptor;
}

HRESULT SourceResolver::QueryInterface(REFIID riid, void** ppv) {
    return ComQueryInterface(riid, ppv, {{&IID_IMFSourceResolver, static_cast<IMFSourceResolver*>(this)}});
}

HRESULT SourceResolver::CreateObjectFromURL(LPCWSTR url, DWORD flags, IPropertyStore* props,
                                            MF_OBJECT_TYPE* objectType, IUnknown** object) {
    // Set before the checks, so that each failure below leaves the type as MF_OBJECT_INVALID; the
    // real type is written only once the source exists.
    if (objectType) *objectType = MF_OBJECT_INVALID;
    if (!url || !object) return E_POINTER;
    *object = nullptr;
    if (!(flags & MF_RESOLUTION_MEDIASOURCE)) return E_INVALIDARG;
    if (!EnsureGStreamer()) return MF_E_PLATFORM_NOT_INITIALIZED;
    // Exceptions must not cross the COM boundary, so whatever is thrown below is reported as
    // E_OUTOFMEMORY.
    try {
        HRESULT hr = S_OK;
        std::string uri = MediaUriFromText(Utf8FromWide(url), &hr);
        if (FAILED(hr)) return hr;
        DiscoveredMedia media;
        hr = DiscoverMedia(uri, &media);
        if (FAILED(hr)) return hr;
        MediaSourceFacts facts;
        facts.uri = media.uri;
        facts.seekable = media.seekable;
        facts.duration = media.duration;
        auto source = MakeComObject<MediaSource>(PresentationFromDiscovery(media), std::move(facts));
        *object = static_cast<IMFMediaSource*>(source.Detach());
        if (objectType) *objectType = MF_OBJECT_MEDIASOURCE;
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

// Makes a source resolver. Any thread; the caller owns the returned reference.
HRESULT WINAPI MFCreateSourceResolver(IMFSourceResolver** resolver) {
    if (!resolver) return E_POINTER;
    *resolver = nullptr;
    try {
        *resolver = MakeComObject<SourceResolver>().Detach();
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}
