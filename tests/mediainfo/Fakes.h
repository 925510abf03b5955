// Scripted stand-ins for the media framework objects the media information code reads: attribute
// stores, media types, type handlers, stream and presentation descriptors, sources and a display
// control. Each can be told to fail at a chosen call. Every fake counts itself in LiveFakes so a
// test can see that the code under test gave back every reference it took.
#pragma once

#include <ComPtr.h>
#include <mfapi.h>

#include <atomic>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

inline std::atomic<int> LiveFakes{0};

struct TGuidLess {
    bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
};

// Reference counting and QueryInterface for one interface I (and IUnknown, and IMFAttributes
// when I is one).
template <class I>
class TFakeUnknown : public I {
public:
    TFakeUnknown() { ++LiveFakes; }
    virtual ~TFakeUnknown() { --LiveFakes; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid == IID_IUnknown || riid == OwnIid() || (IsAttributes() && riid == IID_IMFAttributes && !NoAttributes)) {
            *ppv = static_cast<I*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++Refs; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = --Refs;
        if (left == 0) delete this;
        return left;
    }

    virtual const GUID& OwnIid() const = 0;
    virtual bool IsAttributes() const { return false; }

    std::atomic<ULONG> Refs{1};
    bool NoAttributes = false;  // QueryInterface refuses IMFAttributes
};

struct TFakeItem {
    MF_ATTRIBUTE_TYPE Type = MF_ATTRIBUTE_UINT32;
    UINT64 Number = 0;
    GUID Guid = GUID_NULL;
    std::u16string Text;
};

// An attribute store over a map; keys in FailKeys fail every read with FailWith.
template <class I>
class TFakeAttributes : public TFakeUnknown<I> {
public:
    bool IsAttributes() const override { return true; }

    std::map<GUID, TFakeItem, TGuidLess> Items;
    std::set<GUID, TGuidLess> FailKeys;
    HRESULT FailWith = E_FAIL;

    HRESULT Find(REFGUID key, MF_ATTRIBUTE_TYPE type, const TFakeItem** item) {
        if (FailKeys.count(key)) return FailWith;
        auto it = Items.find(key);
        if (it == Items.end()) return MF_E_ATTRIBUTENOTFOUND;
        if (it->second.Type != type) return MF_E_INVALIDTYPE;
        *item = &it->second;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetItem(REFGUID, PROPVARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetItemType(REFGUID key, MF_ATTRIBUTE_TYPE* type) override {
        auto it = Items.find(key);
        if (it == Items.end()) return MF_E_ATTRIBUTENOTFOUND;
        *type = it->second.Type;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CompareItem(REFGUID, REFPROPVARIANT, BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Compare(IMFAttributes*, MF_ATTRIBUTES_MATCH_TYPE, BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetUINT32(REFGUID key, UINT32* value) override {
        const TFakeItem* item = nullptr;
        HRESULT hr = Find(key, MF_ATTRIBUTE_UINT32, &item);
        if (SUCCEEDED(hr)) *value = static_cast<UINT32>(item->Number);
        return hr;
    }
    HRESULT STDMETHODCALLTYPE GetUINT64(REFGUID key, UINT64* value) override {
        const TFakeItem* item = nullptr;
        HRESULT hr = Find(key, MF_ATTRIBUTE_UINT64, &item);
        if (SUCCEEDED(hr)) *value = item->Number;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE GetDouble(REFGUID, double*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetGUID(REFGUID key, GUID* value) override {
        const TFakeItem* item = nullptr;
        HRESULT hr = Find(key, MF_ATTRIBUTE_GUID, &item);
        if (SUCCEEDED(hr)) *value = item->Guid;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE GetStringLength(REFGUID key, UINT32* length) override {
        const TFakeItem* item = nullptr;
        HRESULT hr = Find(key, MF_ATTRIBUTE_STRING, &item);
        if (SUCCEEDED(hr)) *length = static_cast<UINT32>(item->Text.size());
        return hr;
    }
    HRESULT STDMETHODCALLTYPE GetString(REFGUID, LPWSTR, UINT32, UINT32*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAllocatedString(REFGUID key, LPWSTR* value, UINT32* length) override {
        const TFakeItem* item = nullptr;
        HRESULT hr = Find(key, MF_ATTRIBUTE_STRING, &item);
        if (FAILED(hr)) return hr;
        auto* text = static_cast<LPWSTR>(CoTaskMemAlloc((item->Text.size() + 1) * sizeof(WCHAR)));
        if (!text) return E_OUTOFMEMORY;
        std::memcpy(text, item->Text.c_str(), (item->Text.size() + 1) * sizeof(WCHAR));
        *value = text;
        if (length) *length = static_cast<UINT32>(item->Text.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetBlobSize(REFGUID, UINT32*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetBlob(REFGUID, UINT8*, UINT32, UINT32*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAllocatedBlob(REFGUID, UINT8**, UINT32*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetUnknown(REFGUID, REFIID, LPVOID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetItem(REFGUID, REFPROPVARIANT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeleteItem(REFGUID key) override {
        Items.erase(key);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DeleteAllItems() override {
        Items.clear();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetUINT32(REFGUID key, UINT32 value) override {
        Items[key] = TFakeItem{MF_ATTRIBUTE_UINT32, value, GUID_NULL, {}};
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetUINT64(REFGUID key, UINT64 value) override {
        Items[key] = TFakeItem{MF_ATTRIBUTE_UINT64, value, GUID_NULL, {}};
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetDouble(REFGUID, double) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetGUID(REFGUID key, REFGUID value) override {
        Items[key] = TFakeItem{MF_ATTRIBUTE_GUID, 0, value, {}};
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetString(REFGUID key, LPCWSTR value) override {
        if (!value) return E_POINTER;
        Items[key] = TFakeItem{MF_ATTRIBUTE_STRING, 0, GUID_NULL, value};
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetBlob(REFGUID, const UINT8*, UINT32) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetUnknown(REFGUID, IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LockStore() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE UnlockStore() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetCount(UINT32* items) override {
        *items = static_cast<UINT32>(Items.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetItemByIndex(UINT32, GUID*, PROPVARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CopyAllItems(IMFAttributes*) override { return E_NOTIMPL; }
};

class TFakeMediaType : public TFakeAttributes<IMFMediaType> {
public:
    const GUID& OwnIid() const override { return IID_IMFMediaType; }
    HRESULT STDMETHODCALLTYPE GetMajorType(GUID* major) override {
        if (FailMajorType) return E_FAIL;
        return GetGUID(MF_MT_MAJOR_TYPE, major);
    }
    HRESULT STDMETHODCALLTYPE IsCompressedFormat(BOOL* compressed) override {
        *compressed = Compressed;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE IsEqual(IMFMediaType*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRepresentation(GUID, LPVOID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FreeRepresentation(GUID, LPVOID) override { return E_NOTIMPL; }

    BOOL Compressed = FALSE;
    bool FailMajorType = false;
};

class TFakeTypeHandler : public TFakeUnknown<IMFMediaTypeHandler> {
public:
    const GUID& OwnIid() const override { return IID_IMFMediaTypeHandler; }
    HRESULT STDMETHODCALLTYPE IsMediaTypeSupported(IMFMediaType*, IMFMediaType**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMediaTypeCount(DWORD* count) override {
        if (FailCount) return E_FAIL;
        *count = static_cast<DWORD>(Types.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetMediaTypeByIndex(DWORD index, IMFMediaType** type) override {
        if (FailTypeAt && *FailTypeAt == index) return E_FAIL;
        if (index >= Types.size()) return MF_E_NO_MORE_TYPES;
        *type = ComPtr<IMFMediaType>(Types[index]).Detach();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetCurrentMediaType(IMFMediaType*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCurrentMediaType(IMFMediaType** type) override {
        if (FailCurrent || Types.empty()) return MF_E_NOT_INITIALIZED;
        *type = ComPtr<IMFMediaType>(Types.front()).Detach();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetMajorType(GUID*) override { return E_NOTIMPL; }

    std::vector<ComPtr<IMFMediaType>> Types;
    std::optional<DWORD> FailTypeAt;
    bool FailCount = false;
    bool FailCurrent = false;
};

class TFakeStream : public TFakeAttributes<IMFStreamDescriptor> {
public:
    const GUID& OwnIid() const override { return IID_IMFStreamDescriptor; }
    HRESULT STDMETHODCALLTYPE GetStreamIdentifier(DWORD* id) override {
        if (FailIdentifier) return E_FAIL;
        *id = Id;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetMediaTypeHandler(IMFMediaTypeHandler** handler) override {
        if (FailHandlerAfter == 0) return E_FAIL;
        if (FailHandlerAfter > 0) --FailHandlerAfter;
        *handler = ComPtr<IMFMediaTypeHandler>(Handler.Get()).Detach();
        return S_OK;
    }

    DWORD Id = 0;
    bool FailIdentifier = false;
    int FailHandlerAfter = -1;  // the handler is given this many times, then refused; -1 always
    ComPtr<TFakeTypeHandler> Handler = ComPtr<TFakeTypeHandler>::Attach(new TFakeTypeHandler);
};

class TFakePresentation : public TFakeAttributes<IMFPresentationDescriptor> {
public:
    const GUID& OwnIid() const override { return IID_IMFPresentationDescriptor; }
    HRESULT STDMETHODCALLTYPE GetStreamDescriptorCount(DWORD* count) override {
        if (FailCount) return E_FAIL;
        *count = static_cast<DWORD>(Streams.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetStreamDescriptorByIndex(DWORD index, BOOL* selected,
                                                         IMFStreamDescriptor** stream) override {
        if (FailStreamAt && *FailStreamAt == index) return E_FAIL;
        if (index >= Streams.size()) return E_INVALIDARG;
        *selected = index < Selected.size() ? Selected[index] : TRUE;
        *stream = ComPtr<IMFStreamDescriptor>(Streams[index].Get()).Detach();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SelectStream(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeselectStream(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clone(IMFPresentationDescriptor**) override { return E_NOTIMPL; }

    std::vector<ComPtr<TFakeStream>> Streams;
    std::vector<BOOL> Selected;
    std::optional<DWORD> FailStreamAt;
    bool FailCount = false;
};

class TFakeSource : public TFakeUnknown<IMFMediaSource> {
public:
    const GUID& OwnIid() const override { return IID_IMFMediaSource; }
    HRESULT STDMETHODCALLTYPE GetEvent(DWORD, IMFMediaEvent**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BeginGetEvent(IMFAsyncCallback*, IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EndGetEvent(IMFAsyncResult*, IMFMediaEvent**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueueEvent(MediaEventType, REFGUID, HRESULT, const PROPVARIANT*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetCharacteristics(DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreatePresentationDescriptor(IMFPresentationDescriptor** descriptor) override {
        if (FailDescriptor) return E_FAIL;
        *descriptor = ComPtr<IMFPresentationDescriptor>(Presentation.Get()).Detach();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Start(IMFPresentationDescriptor*, const GUID*, const PROPVARIANT*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Stop() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Pause() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Shutdown() override { return S_OK; }

    ComPtr<TFakePresentation> Presentation = ComPtr<TFakePresentation>::Attach(new TFakePresentation);
    bool FailDescriptor = false;
};

// ---------------------------------------------------------------------------------------------
// Builders

inline ComPtr<TFakeMediaType> NewType(REFGUID major) {
    auto type = ComPtr<TFakeMediaType>::Attach(new TFakeMediaType);
    type->SetGUID(MF_MT_MAJOR_TYPE, major);
    return type;
}

// An audio media type; a missing value is not set at all.
inline ComPtr<TFakeMediaType> AudioType(REFGUID subtype, std::optional<UINT32> channels,
                                        std::optional<UINT32> rate, std::optional<UINT32> bits) {
    auto type = NewType(MFMediaType_Audio);
    type->SetGUID(MF_MT_SUBTYPE, subtype);
    if (channels) type->SetUINT32(MF_MT_AUDIO_NUM_CHANNELS, *channels);
    if (rate) type->SetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, *rate);
    if (bits) type->SetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, *bits);
    type->Compressed = TRUE;
    return type;
}

inline UINT64 Pack(UINT32 high, UINT32 low) { return (static_cast<UINT64>(high) << 32) | low; }

inline ComPtr<TFakeMediaType> VideoType(UINT32 width, UINT32 height, UINT32 rateNum, UINT32 rateDen,
                                        std::optional<std::pair<UINT32, UINT32>> aspect) {
    auto type = NewType(MFMediaType_Video);
    type->SetGUID(MF_MT_SUBTYPE, MFVideoFormat_H264);
    type->SetUINT64(MF_MT_FRAME_SIZE, Pack(width, height));
    type->SetUINT64(MF_MT_FRAME_RATE, Pack(rateNum, rateDen));
    if (aspect) type->SetUINT64(MF_MT_PIXEL_ASPECT_RATIO, Pack(aspect->first, aspect->second));
    type->Compressed = TRUE;
    return type;
}

inline ComPtr<TFakeStream> NewStream(DWORD id, std::vector<ComPtr<TFakeMediaType>> types) {
    auto stream = ComPtr<TFakeStream>::Attach(new TFakeStream);
    stream->Id = id;
    for (auto& t : types) stream->Handler->Types.push_back(ComPtr<IMFMediaType>(t.Get()));
    return stream;
}

inline ComPtr<TFakeSource> NewSource(std::vector<ComPtr<TFakeStream>> streams) {
    auto source = ComPtr<TFakeSource>::Attach(new TFakeSource);
    source->Presentation->Streams = std::move(streams);
    return source;
}

// ---------------------------------------------------------------------------------------------
// A display control whose GetCurrentImage hands over a copy of Image in task memory.
class TFakeDisplay : public TFakeUnknown<IMFVideoDisplayControl> {
public:
    const GUID& OwnIid() const override { return IID_IMFVideoDisplayControl; }
    HRESULT STDMETHODCALLTYPE GetNativeVideoSize(SIZE*, SIZE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIdealVideoSize(SIZE*, SIZE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetVideoPosition(const MFVideoNormalizedRect*, const RECT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetVideoPosition(MFVideoNormalizedRect*, RECT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetAspectRatioMode(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAspectRatioMode(DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetVideoWindow(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetVideoWindow(HWND*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RepaintVideo() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCurrentImage(BITMAPINFOHEADER* header, BYTE** dib, DWORD* dibSize,
                                              LONGLONG* timeStamp) override {
        SeenHeaderSize = header->biSize;
        if (FAILED(Result)) return Result;
        *header = Header;
        *dib = nullptr;
        if (GiveBuffer) {
            *dib = static_cast<BYTE*>(CoTaskMemAlloc(Image.size()));
            std::memcpy(*dib, Image.data(), Image.size());
            Handed = *dib;
        }
        *dibSize = static_cast<DWORD>(Image.size());
        *timeStamp = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetBorderColor(COLORREF) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetBorderColor(COLORREF*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetRenderingPrefs(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRenderingPrefs(DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetFullscreen(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFullscreen(BOOL*) override { return E_NOTIMPL; }

    HRESULT Result = S_OK;
    BITMAPINFOHEADER Header{};
    std::vector<BYTE> Image;
    bool GiveBuffer = true;
    DWORD SeenHeaderSize = 0;
    void* Handed = nullptr;
};
