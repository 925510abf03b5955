// SPDX-License-Identifier: LGPL-2.1-or-later
// Scripted stand-ins for the media framework objects the media information code reads: attribute
// stores, media types, type handlers, stream and presentation descriptors, sources and a display
// control. Each can be told to fail at a chosen call. Every fake counts itself in FakesAlive so a
// test can see that the code under test gave back every reference it took.
#pragma once

#include <FakeStubs.h>
#include <TqWide.h>
#include <mferror.h>

#include <atomic>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Builds a media source out of plain data that a test can edit, so the media information code can
// be run without real media. A TFakeSource hands out its presentation, which hands out streams,
// whose type handler hands out media types, whose values sit in a map keyed by GUID; TGuidLess
// gives that map a bytewise order with no meaning of its own. Objects handed out carry a reference
// of their own that the caller must release. The failure switches are public fields, set by a test
// before the code under test runs. The builders near the end assemble the chain, and TFakeDisplay
// stands apart from it.
struct TGuidLess {
    bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
};

// A stored value with its type. Type decides which of the other fields counts; the setters leave
// the rest at zero or empty.
struct TFakeItem {
    MF_ATTRIBUTE_TYPE Type = MF_ATTRIBUTE_UINT32;
    UINT64 Number = 0;
    GUID Guid = GUID_NULL;
    TqWideString Text;
};

// An attribute store over a map; keys in FailKeys fail every read with FailWith.
template <class I>
class TFakeAttributes : public FakeAttributeStubs<I> {
public:
    std::map<GUID, TFakeItem, TGuidLess> Items;
    // Kept apart from Items, so a key can fail whether or not it has a value.
    std::set<GUID, TGuidLess> FailKeys;
    HRESULT FailWith = E_FAIL;
    // Lets a test present an object that has attributes but won't give out the interface for
    // reading them.
    bool NoAttributes = false;  // QueryInterface refuses IMFAttributes

    // The checks run in a fixed order: a scripted failure wins over a missing key, and a missing
    // key over a wrong type. There is no conversion, so asking for a UINT64 where a UINT32 is
    // stored gives MF_E_INVALIDTYPE. On success *item points into the map and holds until that
    // entry is erased.
    HRESULT Lookup(REFGUID key, MF_ATTRIBUTE_TYPE type, const TFakeItem** item) {
        if (FailKeys.count(key)) return FailWith;
        auto it = Items.find(key);
        if (it == Items.end()) return MF_E_ATTRIBUTENOTFOUND;
        if (it->second.Type != type) return MF_E_INVALIDTYPE;
        *item = &it->second;
        return S_OK;
    }

    // Looks in Items directly and not through Lookup, so a key listed in FailKeys still reports
    // its type.
    HRESULT STDMETHODCALLTYPE GetItemType(REFGUID key, MF_ATTRIBUTE_TYPE* type) override {
        auto it = Items.find(key);
        if (it == Items.end()) return MF_E_ATTRIBUTENOTFOUND;
        *type = it->second.Type;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetUINT32(REFGUID key, UINT32* value) override {
        const TFakeItem* item = nullptr;
        HRESULT hr = Lookup(key, MF_ATTRIBUTE_UINT32, &item);
        // The output is written only on success. Code that ignores the return code therefore sees
        // whatever it had put there before, as with the other getters built on Lookup.
        if (SUCCEEDED(hr)) *value = static_cast<UINT32>(item->Number);
        return hr;
    }
    HRESULT STDMETHODCALLTYPE GetUINT64(REFGUID key, UINT64* value) override {
        const TFakeItem* item = nullptr;
        HRESULT hr = Lookup(key, MF_ATTRIBUTE_UINT64, &item);
        if (SUCCEEDED(hr)) *value = item->Number;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE GetGUID(REFGUID key, GUID* value) override {
        const TFakeItem* item = nullptr;
        HRESULT hr = Lookup(key, MF_ATTRIBUTE_GUID, &item);
        if (SUCCEEDED(hr)) *value = item->Guid;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE GetStringLength(REFGUID key, UINT32* length) override {
        const TFakeItem* item = nullptr;
        HRESULT hr = Lookup(key, MF_ATTRIBUTE_STRING, &item);
        // Counts characters without the terminator, so a caller that allocates its own buffer
        // needs one more.
        if (SUCCEEDED(hr)) *length = static_cast<UINT32>(item->Text.size());
        return hr;
    }
    HRESULT STDMETHODCALLTYPE GetAllocatedString(REFGUID key, LPWSTR* value, UINT32* length) override {
        const TFakeItem* item = nullptr;
        HRESULT hr = Lookup(key, MF_ATTRIBUTE_STRING, &item);
        if (FAILED(hr)) return hr;
        // The text is a copy in task memory with room for the terminator. The caller owns it and
        // has to free it with CoTaskMemFree.
        auto* text = static_cast<LPWSTR>(CoTaskMemAlloc((item->Text.size() + 1) * sizeof(WCHAR)));
        if (!text) return E_OUTOFMEMORY;
        std::memcpy(text, item->Text.c_str(), (item->Text.size() + 1) * sizeof(WCHAR));
        *value = text;
        // The length is optional here; a caller may pass null for it.
        if (length) *length = static_cast<UINT32>(item->Text.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DeleteItem(REFGUID key) override {
        // Erasing a key that isn't there is no error.
        Items.erase(key);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DeleteAllItems() override {
        Items.clear();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetUINT32(REFGUID key, UINT32 value) override {
        // Replaces the whole item including its type, so a key that held a string reads as a
        // UINT32 afterwards.
        Items[key] = TFakeItem{MF_ATTRIBUTE_UINT32, value, GUID_NULL, {}};
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetUINT64(REFGUID key, UINT64 value) override {
        Items[key] = TFakeItem{MF_ATTRIBUTE_UINT64, value, GUID_NULL, {}};
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetGUID(REFGUID key, REFGUID value) override {
        Items[key] = TFakeItem{MF_ATTRIBUTE_GUID, 0, value, {}};
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetString(REFGUID key, LPCWSTR value) override {
        // Checked first because the string in the item can't be built from a null pointer.
        if (!value) return E_POINTER;
        Items[key] = TFakeItem{MF_ATTRIBUTE_STRING, 0, GUID_NULL, value};
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCount(UINT32* items) override {
        *items = static_cast<UINT32>(Items.size());
        return S_OK;
    }

protected:
    void* Find(REFIID iid) override {
        // Returning null makes QueryInterface refuse. Only the IMFAttributes request is affected;
        // the getters still work through the object's own interface.
        if (NoAttributes && iid == IID_IMFAttributes) return nullptr;
        return FakeAttributeStubs<I>::Find(iid);
    }
};

class TFakeMediaType : public TFakeAttributes<IMFMediaType> {
public:
    HRESULT STDMETHODCALLTYPE GetMajorType(GUID* major) override {
        // Fails this call alone: GetGUID with MF_MT_MAJOR_TYPE still works. Without the switch, a
        // type that has no major type set gives MF_E_ATTRIBUTENOTFOUND.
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

protected:
    // Answers for the interface this class adds and leaves the rest to the attribute store, which
    // is where NoAttributes takes effect. The fakes below that derive from it do the same.
    void* Find(REFIID iid) override {
        if (iid == IID_IMFMediaType) return static_cast<IMFMediaType*>(this);
        return TFakeAttributes::Find(iid);
    }
};

class TFakeTypeHandler : public FakeTypeHandlerStubs {
public:
    HRESULT STDMETHODCALLTYPE GetMediaTypeCount(DWORD* count) override {
        if (FailCount) return E_FAIL;
        *count = static_cast<DWORD>(Types.size());
        return S_OK;
    }
    // The temporary ComPtr takes a reference and Detach passes it to the caller, so the handler's
    // own reference in Types is untouched. The other getters that hand out objects work the same
    // way.
    HRESULT STDMETHODCALLTYPE GetMediaTypeByIndex(DWORD index, IMFMediaType** type) override {
        // FailTypeAt is optional so that index 0 can be chosen for failure and still differ from
        // no failure at all.
        if (FailTypeAt && *FailTypeAt == index) return E_FAIL;
        if (index >= Types.size()) return MF_E_NO_MORE_TYPES;
        *type = ComPtr<IMFMediaType>(Types[index]).Detach();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCurrentMediaType(IMFMediaType** type) override {
        // The first entry of Types serves as the current type, and a handler without types has
        // none to give.
        if (FailCurrent || Types.empty()) return MF_E_NOT_INITIALIZED;
        *type = ComPtr<IMFMediaType>(Types.front()).Detach();
        return S_OK;
    }

    std::vector<ComPtr<IMFMediaType>> Types;
    std::optional<DWORD> FailTypeAt;
    bool FailCount = false;
    bool FailCurrent = false;
};

class TFakeStream : public TFakeAttributes<IMFStreamDescriptor> {
public:
    HRESULT STDMETHODCALLTYPE GetStreamIdentifier(DWORD* id) override {
        if (FailIdentifier) return E_FAIL;
        *id = Id;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetMediaTypeHandler(IMFMediaTypeHandler** handler) override {
        if (FailHandlerAfter == 0) return E_FAIL;
        // With FailHandlerAfter at 1, the first call hands over the handler and lowers it to 0,
        // and the second is refused. This lets code that asks for the handler twice fail at the
        // second request. A negative value skips both checks and is never lowered.
        if (FailHandlerAfter > 0) --FailHandlerAfter;
        *handler = ComPtr<IMFMediaTypeHandler>(Handler.Get()).Detach();
        return S_OK;
    }

    DWORD Id = 0;
    bool FailIdentifier = false;
    int FailHandlerAfter = -1;  // the handler is given this many times, then refused; -1 always
    // Attach takes over the reference that comes with new; taking a second one would keep the
    // handler alive for good.
    ComPtr<TFakeTypeHandler> Handler = ComPtr<TFakeTypeHandler>::Attach(new TFakeTypeHandler);

protected:
    void* Find(REFIID iid) override {
        if (iid == IID_IMFStreamDescriptor) return static_cast<IMFStreamDescriptor*>(this);
        return TFakeAttributes::Find(iid);
    }
};

class TFakePresentation : public TFakeAttributes<IMFPresentationDescriptor> {
public:
    HRESULT STDMETHODCALLTYPE GetStreamDescriptorCount(DWORD* count) override {
        if (FailCount) return E_FAIL;
        *count = static_cast<DWORD>(Streams.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetStreamDescriptorByIndex(DWORD index, BOOL* selected,
                                                         IMFStreamDescriptor** stream) override {
        // The scripted failure comes before the range check. An index past the end gives
        // E_INVALIDARG, unlike the type handler's MF_E_NO_MORE_TYPES.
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
    // May be shorter than Streams: a stream without an entry here counts as selected, so a test
    // lists flags only when it wants some stream off.
    std::vector<BOOL> Selected;
    std::optional<DWORD> FailStreamAt;
    bool FailCount = false;

protected:
    void* Find(REFIID iid) override {
        if (iid == IID_IMFPresentationDescriptor) return static_cast<IMFPresentationDescriptor*>(this);
        return TFakeAttributes::Find(iid);
    }
};

class TFakeSource : public FakeSourceStubs {
public:
    // Each call gives out the same presentation, not a fresh copy, so switches set through
    // Presentation reach the code under test and a countdown carries on across calls.
    HRESULT STDMETHODCALLTYPE CreatePresentationDescriptor(IMFPresentationDescriptor** descriptor) override {
        if (FailDescriptor) return E_FAIL;
        *descriptor = ComPtr<IMFPresentationDescriptor>(Presentation.Get()).Detach();
        return S_OK;
    }
    // Changes nothing, so the descriptors can still be read after a shutdown.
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
inline ComPtr<TFakeMediaType> AudioType(REFGUID subtype, std::optional<UINT32> channels, std::optional<UINT32> rate,
                                        std::optional<UINT32> bits) {
    auto type = NewType(MFMediaType_Audio);
    type->SetGUID(MF_MT_SUBTYPE, subtype);
    if (channels) type->SetUINT32(MF_MT_AUDIO_NUM_CHANNELS, *channels);
    if (rate) type->SetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, *rate);
    if (bits) type->SetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, *bits);
    // Set for each audio type built here, uncompressed subtypes included; a test that needs
    // otherwise changes the field.
    type->Compressed = TRUE;
    return type;
}

// Puts two values in one UINT64 as the framework does for sizes and ratios: 640 by 480 becomes
// 0x00000280000001E0. The cast has to come before the shift, as shifting a 32-bit value by 32 is
// undefined.
inline UINT64 Pack(UINT32 high, UINT32 low) { return (static_cast<UINT64>(high) << 32) | low; }

inline ComPtr<TFakeMediaType> VideoType(UINT32 width, UINT32 height, UINT32 rateNum, UINT32 rateDen,
                                        std::optional<std::pair<UINT32, UINT32>> aspect) {
    auto type = NewType(MFMediaType_Video);
    type->SetGUID(MF_MT_SUBTYPE, MFVideoFormat_H264);
    type->SetUINT64(MF_MT_FRAME_SIZE, Pack(width, height));
    type->SetUINT64(MF_MT_FRAME_RATE, Pack(rateNum, rateDen));
    // Without an aspect the key stays unset, so reading it gives MF_E_ATTRIBUTENOTFOUND rather
    // than a ratio of 1:1.
    if (aspect) type->SetUINT64(MF_MT_PIXEL_ASPECT_RATIO, Pack(aspect->first, aspect->second));
    type->Compressed = TRUE;
    return type;
}

inline ComPtr<TFakeStream> NewStream(DWORD id, std::vector<ComPtr<TFakeMediaType>> types) {
    auto stream = ComPtr<TFakeStream>::Attach(new TFakeStream);
    stream->Id = id;
    // The stream shares the type objects with the caller, so a switch set later through a pointer
    // the test has kept still takes effect.
    for (auto& t : types) stream->Handler->Types.push_back(ComPtr<IMFMediaType>(t.Get()));
    return stream;
}

inline ComPtr<TFakeSource> NewSource(std::vector<ComPtr<TFakeStream>> streams) {
    auto source = ComPtr<TFakeSource>::Attach(new TFakeSource);
    // The order of the list is the index order used by GetStreamDescriptorByIndex and is
    // independent of the identifiers given to NewStream.
    source->Presentation->Streams = std::move(streams);
    return source;
}

// ---------------------------------------------------------------------------------------------
// A display control whose GetCurrentImage hands over a copy of Image in task memory.
class TFakeDisplay : public FakeDisplayStubs {
public:
    HRESULT STDMETHODCALLTYPE GetCurrentImage(BITMAPINFOHEADER* header, BYTE** dib, DWORD* dibSize,
                                              LONGLONG* timeStamp) override {
        // Noted before the result is decided, so a test can see which size the caller filled in
        // even when the call is made to fail.
        SeenHeaderSize = header->biSize;
        // A failing Result leaves the outputs as the caller had them.
        if (FAILED(Result)) return Result;
        *header = Header;
        *dib = nullptr;
        // With GiveBuffer off the call succeeds but *dib is null, while the size still reports the
        // length of Image. Code that trusts the return code alone would read from null.
        if (GiveBuffer) {
            *dib = static_cast<BYTE*>(CoTaskMemAlloc(Image.size()));
            std::memcpy(*dib, Image.data(), Image.size());
            Handed = *dib;
        }
        *dibSize = static_cast<DWORD>(Image.size());
        *timeStamp = 0;
        return S_OK;
    }

    HRESULT Result = S_OK;
    BITMAPINFOHEADER Header{};
    std::vector<BYTE> Image;
    bool GiveBuffer = true;
    DWORD SeenHeaderSize = 0;
    // Address of the last buffer given out, kept so that a test can ask whether it was freed. The
    // buffer belongs to the caller, so it must not be freed or read through this pointer.
    void* Handed = nullptr;
};
