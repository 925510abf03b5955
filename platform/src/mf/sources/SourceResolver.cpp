// SPDX-License-Identifier: LGPL-2.1-or-later
#include "SourceResolver.h"

#include "MediaSource.h"
#include "mf/objects/MediaTypeHandler.h"
#include "mf/objects/StreamDescriptor.h"
#include "mf/startup/FrameworkStart.h"

#include <glib.h>
#include <mfapi.h>
#include <mferror.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Resolves text to a media source along one blocking path, CreateObjectFromURL: convert to UTF-8,
// settle the URI, discover it, build the presentation and wrap both in a MediaSource. The
// asynchronous form runs that same path on a detached thread and leaves the outcome in a
// Resolution, whose mutex settles whether a cancel or the finish came first. A caller begins,
// waits for the callback, then calls EndCreateObjectFromURL, which hands the object over once.
std::string Utf8FromWide(LPCWSTR text) {
    gchar* utf8 = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(text), -1, nullptr, nullptr, nullptr);
    std::string r = utf8 ? utf8 : "";
    g_free(utf8);
    return r;
}

// Position among the streams of the same major type (audio, video, or any other kind).
int NextIndexWithinType(std::map<std::pair<uint32_t, uint16_t>, int>& counts, const GUID& major) {
    // A key seen for the first time starts at 0 and the old count is returned, so streams in the
    // order audio, video, audio get 0, 0, 1.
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
    // Zero means unknown, so the attribute is left out instead of telling readers that the medium
    // has no length.
    if (media.duration) descriptor->Attributes().SetUINT64(MF_PD_DURATION, media.duration);
    descriptor->SelectDefaultStreams();
    return descriptor;
}

HRESULT SourceResolver::QueryInterface(REFIID riid, void** ppv) {
    return ComQueryInterface(riid, ppv, {{&IID_IMFSourceResolver, static_cast<IMFSourceResolver*>(this)}});
}

HRESULT SourceResolver::CreateObjectFromURL(LPCWSTR url, DWORD flags, IPropertyStore* props, MF_OBJECT_TYPE* objectType,
                                            IUnknown** object) {
    // Cleared before any check, so each failing return below leaves MF_OBJECT_INVALID behind.
    if (objectType) *objectType = MF_OBJECT_INVALID;
    if (!url || !object) return E_POINTER;
    *object = nullptr;
    // Tests the one bit only: other flags set beside it are accepted and have no effect.
    if (!(flags & MF_RESOLUTION_MEDIASOURCE)) return E_INVALIDARG;
    if (!EnsureGStreamer()) return MF_E_PLATFORM_NOT_INITIALIZED;
    try {
        HRESULT hr = S_OK;
        std::string uri = MediaUriFromText(Utf8FromWide(url), &hr);
        if (FAILED(hr)) return hr;
        DiscoveredMedia media;
        hr = DiscoverMedia(uri, &media);
        if (FAILED(hr)) return hr;
        // live and device keep their defaults, so a source made from a URL reports itself as not
        // live, network schemes included.
        MediaSourceFacts facts;
        facts.uri = media.uri;
        facts.seekable = media.seekable;
        facts.duration = media.duration;
        auto source = MakeComObject<MediaSource>(PresentationFromDiscovery(media), std::move(facts));
        *object = static_cast<IMFMediaSource*>(source.Detach());
        if (objectType) *objectType = MF_OBJECT_MEDIASOURCE;
        return S_OK;
    } catch (...) {
        // No C++ exception may cross the COM boundary, so whatever was thrown is reported as lack
        // of memory.
        return E_OUTOFMEMORY;
    }
}

namespace {

// One asynchronous resolution: its cancel cookie, and the object of its async result, where
// EndCreateObjectFromURL finds what it made. Guarded by mutex_: the outcome and the cancel.
class Resolution final : public ComObject<IUnknown> {
public:
    // Only IUnknown is offered. The resolver gets from a cookie or an async result back to this
    // class by dynamic_cast.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        return ComQueryInterface(riid, ppv, {{&IID_IUnknown, static_cast<IUnknown*>(this)}});
    }
    // Only leaves a mark: discovery under way runs on to its end, and Finish acts on the mark. A
    // cancel that comes after Finish changes nothing in the stored outcome.
    void Cancel() {
        std::lock_guard<std::mutex> guard(mutex_);
        cancelled_ = true;
    }
    // Keeps what the resolution made; a cancelled one's source is shut down and not kept.
    void Finish(HRESULT hr, ComPtr<IUnknown> object) {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            if (!cancelled_) {
                result_ = hr;
                object_ = std::move(object);
                return;
            }
            result_ = MF_E_OPERATION_CANCELLED;
        }
        // Reached only when cancelled, where object was not moved from and still holds the source.
        // The lock is already released, so the source's Shutdown runs outside it.
        ComPtr<IMFMediaSource> source;
        if (object && SUCCEEDED(object.As(IID_IMFMediaSource, &source))) source->Shutdown();
    }
    // The outcome, once: the object goes to the caller.
    HRESULT Take(MF_OBJECT_TYPE* objectType, IUnknown** object) {
        std::lock_guard<std::mutex> guard(mutex_);
        // Must precede the Detach below, which empties object_. A later call therefore sees
        // MF_OBJECT_INVALID and a null object, with the same result code.
        if (objectType) *objectType = object_ ? MF_OBJECT_MEDIASOURCE : MF_OBJECT_INVALID;
        *object = object_.Detach();
        return result_;
    }

private:
    std::mutex mutex_;
    bool cancelled_ = false;
    // What Take returns if it is called before Finish has run.
    HRESULT result_ = E_PENDING;
    ComPtr<IUnknown> object_;
};

}  // namespace

HRESULT SourceResolver::BeginCreateObjectFromURL(LPCWSTR url, DWORD flags, IPropertyStore* props,
                                                 IUnknown** cancelCookie, IMFAsyncCallback* callback, IUnknown* state) {
    if (cancelCookie) *cancelCookie = nullptr;
    if (!url || !callback) return E_POINTER;
    // Only bad arguments and a failed set-up are reported from here. A failed resolution, such as
    // a missing file, reaches the caller through EndCreateObjectFromURL.
    if (!(flags & MF_RESOLUTION_MEDIASOURCE)) return E_INVALIDARG;
    try {
        auto resolution = MakeComObject<Resolution>();
        ComPtr<IMFAsyncResult> result;
        HRESULT hr = MFCreateAsyncResult(resolution.Get(), callback, state, result.ReleaseAndGetAddressOf());
        if (FAILED(hr)) return hr;
        // The thread is detached, so it must own what it uses: self keeps the resolver alive if
        // the caller releases it, and name copies the URL because the caller's buffer may be gone
        // once this method returns.
        std::thread([self = ComPtr<SourceResolver>(this), resolution, result, name = std::u16string(url), flags] {
            ComPtr<IUnknown> object;
            MF_OBJECT_TYPE type = MF_OBJECT_INVALID;
            const HRESULT made =
                self->CreateObjectFromURL(name.c_str(), flags, nullptr, &type, object.ReleaseAndGetAddressOf());
            // The outcome must be stored before the callback is invoked, since the callback may
            // call EndCreateObjectFromURL at once and would otherwise find E_PENDING.
            resolution->Finish(made, std::move(object));
            MFInvokeCallback(result.Get());
        }).detach();
        // The caller gets this reference and must release it; the thread holds its own. The thread
        // is already running, so the callback can arrive before the cookie is written.
        if (cancelCookie) *cancelCookie = static_cast<IUnknown*>(resolution.Detach());
        return S_OK;
    } catch (...) {
        // Also covers a thread that could not be started; the callback is then not invoked.
        return E_OUTOFMEMORY;
    }
}

HRESULT SourceResolver::EndCreateObjectFromURL(IMFAsyncResult* result, MF_OBJECT_TYPE* objectType, IUnknown** object) {
    if (objectType) *objectType = MF_OBJECT_INVALID;
    if (!result || !object) return E_POINTER;
    *object = nullptr;
    ComPtr<IUnknown> made;
    if (FAILED(result->GetObject(made.ReleaseAndGetAddressOf())) || !made) return E_INVALIDARG;
    // Tells a result begun by this class from one whose object is something else, which is refused
    // with E_INVALIDARG.
    auto* resolution = dynamic_cast<Resolution*>(made.Get());
    if (!resolution) return E_INVALIDARG;
    return resolution->Take(objectType, object);
}

HRESULT SourceResolver::CancelObjectCreation(IUnknown* cancelCookie) {
    // A null cookie casts to null and is refused like a foreign one. The caller's reference to the
    // cookie is not released here.
    auto* resolution = dynamic_cast<Resolution*>(cancelCookie);
    if (!resolution) return E_INVALIDARG;
    resolution->Cancel();
    return S_OK;
}

HRESULT SourceResolver::CreateObjectFromByteStream(IMFByteStream*, LPCWSTR, DWORD, IPropertyStore*, MF_OBJECT_TYPE*,
                                                   IUnknown**) {
    return E_NOTIMPL;
}

HRESULT SourceResolver::BeginCreateObjectFromByteStream(IMFByteStream*, LPCWSTR, DWORD, IPropertyStore*, IUnknown**,
                                                        IMFAsyncCallback*, IUnknown*) {
    return E_NOTIMPL;
}

HRESULT SourceResolver::EndCreateObjectFromByteStream(IMFAsyncResult*, MF_OBJECT_TYPE*, IUnknown**) {
    return E_NOTIMPL;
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
