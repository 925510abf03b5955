// SPDX-License-Identifier: LGPL-2.1-or-later
// Tarquen platform: the media framework's base objects: attribute stores, media types, events and
// asynchronous results.
#pragma once

#include <windows.h>

// ---------------------------------------------------------------------------------------------
// Attribute stores
enum MF_ATTRIBUTE_TYPE {
    // The values reuse the VARENUM tags, so an item's type can be compared directly with the vt of
    // the PROPVARIANT that carries it.
    MF_ATTRIBUTE_UINT32 = VT_UI4,
    MF_ATTRIBUTE_UINT64 = VT_UI8,
    MF_ATTRIBUTE_DOUBLE = VT_R8,
    MF_ATTRIBUTE_GUID = VT_CLSID,
    MF_ATTRIBUTE_STRING = VT_LPWSTR,
    // Works out as 0x1000 | 17 = 0x1011, not VT_BLOB (65). The bytes travel in the variant's caub
    // member as a count and a pointer.
    MF_ATTRIBUTE_BLOB = VT_VECTOR | VT_UI1,
    MF_ATTRIBUTE_IUNKNOWN = VT_UNKNOWN,
};
// Picks whose keys Compare walks; "our" is the store it is called on. With ours {A=1} and theirs
// {A=1, B=2}, OUR_ITEMS, INTERSECTION and SMALLER match, while THEIR_ITEMS and ALL_ITEMS fail on
// B.
enum MF_ATTRIBUTES_MATCH_TYPE {
    MF_ATTRIBUTES_MATCH_OUR_ITEMS = 0,
    MF_ATTRIBUTES_MATCH_THEIR_ITEMS = 1,
    MF_ATTRIBUTES_MATCH_ALL_ITEMS = 2,
    MF_ATTRIBUTES_MATCH_INTERSECTION = 3,
    MF_ATTRIBUTES_MATCH_SMALLER = 4,
};

TQ_DEFINE_GUID(IID_IMFAttributes, 0x2cd2d921, 0xc447, 0x44a7, 0xa1, 0x3c, 0x4a, 0xda, 0xbf, 0xc2, 0x47, 0xe3);
// Declaration order fixes the vtable: IUnknown takes slots 0 to 2 and these 30 methods slots 3 to
// 32. Inserting or reordering one shifts the slots of IMFMediaType and IMFMediaEvent too, and
// breaks binaries built against the old layout.
struct IMFAttributes : IUnknown {
    // The variant received is the caller's own copy, to be released with PropVariantClear.
    virtual HRESULT STDMETHODCALLTYPE GetItem(REFGUID key, PROPVARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetItemType(REFGUID key, MF_ATTRIBUTE_TYPE* type) = 0;
    virtual HRESULT STDMETHODCALLTYPE CompareItem(REFGUID key, REFPROPVARIANT value, BOOL* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE Compare(IMFAttributes* theirs, MF_ATTRIBUTES_MATCH_TYPE type, BOOL* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetUINT32(REFGUID key, UINT32* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetUINT64(REFGUID key, UINT64* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDouble(REFGUID key, double* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetGUID(REFGUID key, GUID* value) = 0;
    // Counts UTF-16 units without the closing NUL, so a three-unit text needs a buffer of size 4
    // in GetString.
    virtual HRESULT STDMETHODCALLTYPE GetStringLength(REFGUID key, UINT32* length) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetString(REFGUID key, LPWSTR value, UINT32 size, UINT32* length) = 0;
    // The text is task memory: the caller frees it with CoTaskMemFree.
    virtual HRESULT STDMETHODCALLTYPE GetAllocatedString(REFGUID key, LPWSTR* value, UINT32* length) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBlobSize(REFGUID key, UINT32* size) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBlob(REFGUID key, UINT8* buf, UINT32 bufSize, UINT32* blobSize) = 0;
    // The buffer is task memory as well, freed with CoTaskMemFree.
    virtual HRESULT STDMETHODCALLTYPE GetAllocatedBlob(REFGUID key, UINT8** buf, UINT32* size) = 0;
    // Hands out a counted reference, which the caller must Release.
    virtual HRESULT STDMETHODCALLTYPE GetUnknown(REFGUID key, REFIID riid, LPVOID* ppv) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetItem(REFGUID key, REFPROPVARIANT value) = 0;
    virtual HRESULT STDMETHODCALLTYPE DeleteItem(REFGUID key) = 0;
    virtual HRESULT STDMETHODCALLTYPE DeleteAllItems() = 0;
    virtual HRESULT STDMETHODCALLTYPE SetUINT32(REFGUID key, UINT32 value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetUINT64(REFGUID key, UINT64 value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetDouble(REFGUID key, double value) = 0;
    // Key and value have the same type, so swapping them compiles without a warning.
    virtual HRESULT STDMETHODCALLTYPE SetGUID(REFGUID key, REFGUID value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetString(REFGUID key, LPCWSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetBlob(REFGUID key, const UINT8* buf, UINT32 bufSize) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetUnknown(REFGUID key, IUnknown* unknown) = 0;
    // Hold the lock across GetCount and the GetItemByIndex loop, or another thread's change can
    // shift the indexes. Each LockStore needs its UnlockStore.
    virtual HRESULT STDMETHODCALLTYPE LockStore() = 0;
    virtual HRESULT STDMETHODCALLTYPE UnlockStore() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCount(UINT32* items) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetItemByIndex(UINT32 index, GUID* key, PROPVARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE CopyAllItems(IMFAttributes* dest) = 0;
};

// ---------------------------------------------------------------------------------------------
// Media types
TQ_DEFINE_GUID(IID_IMFMediaType, 0x44ae0fa8, 0xea31, 0x4109, 0x8d, 0x2e, 0x4c, 0xae, 0x49, 0x97, 0xc5, 0x55);
struct IMFMediaType : IMFAttributes {
    virtual HRESULT STDMETHODCALLTYPE GetMajorType(GUID* majorType) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsCompressedFormat(BOOL* compressed) = 0;
    // Differing types give S_FALSE, which SUCCEEDED also accepts, so compare the result with S_OK.
    // The flags tell which aspects agree.
    virtual HRESULT STDMETHODCALLTYPE IsEqual(IMFMediaType* other, DWORD* flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRepresentation(GUID representation, LPVOID* ppv) = 0;
    // Takes the same GUID that GetRepresentation was given, since it determines how pv is freed.
    virtual HRESULT STDMETHODCALLTYPE FreeRepresentation(GUID representation, LPVOID pv) = 0;
};

// ---------------------------------------------------------------------------------------------
// Asynchronous results and callbacks
struct IMFAsyncResult;
TQ_DEFINE_GUID(IID_IMFAsyncCallback, 0xa27003cf, 0x2354, 0x4f2a, 0x8d, 0x6a, 0xab, 0x7c, 0xff, 0x15, 0x43, 0x7e);
struct IMFAsyncCallback : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetParameters(DWORD* flags, DWORD* queue) = 0;
    // Receives the result to pass on to the matching End method, such as EndGetEvent.
    virtual HRESULT STDMETHODCALLTYPE Invoke(IMFAsyncResult* result) = 0;
};

TQ_DEFINE_GUID(IID_IMFAsyncResult, 0xac6b7889, 0x0740, 0x4d51, 0x86, 0x19, 0x90, 0x59, 0x94, 0xa5, 0x5c, 0xc6);
struct IMFAsyncResult : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetState(IUnknown** state) = 0;
    // The return value is the operation's own outcome, not whether this call worked.
    virtual HRESULT STDMETHODCALLTYPE GetStatus() = 0;
    virtual HRESULT STDMETHODCALLTYPE SetStatus(HRESULT status) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetObject(IUnknown** object) = 0;
    // Adds no reference, so the pointer must not be released and is good only while the result
    // keeps its state.
    virtual IUnknown* STDMETHODCALLTYPE GetStateNoAddRef() = 0;
};

// ---------------------------------------------------------------------------------------------
// Events
typedef DWORD MediaEventType;
// Unnamed because MediaEventType is a plain DWORD: values not listed here can arrive, so a switch
// over them needs a default.
enum {
    MEUnknown = 0,
    MEError = 1,
    MESessionUnknown = 100,
    MESessionTopologySet = 101,
    MESessionTopologiesCleared = 102,
    MESessionStarted = 103,
    MESessionPaused = 104,
    MESessionStopped = 105,
    MESessionClosed = 106,
    MESessionEnded = 107,
    MESessionRateChanged = 108,
    MESessionScrubSampleComplete = 109,
    MESessionCapabilitiesChanged = 110,
    MESessionTopologyStatus = 111,
    MESessionNotifyPresentationTime = 112,
    MENewPresentation = 113,
    MEEndOfPresentation = 211,
};

TQ_DEFINE_GUID(IID_IMFMediaEvent, 0xdf598932, 0xf10c, 0x4e39, 0xbb, 0xa2, 0xc3, 0x08, 0xf1, 0x01, 0xda, 0xa3);
struct IMFMediaEvent : IMFAttributes {
    virtual HRESULT STDMETHODCALLTYPE GetType(MediaEventType* type) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetExtendedType(GUID* extendedType) = 0;
    // Unlike IMFAsyncResult::GetStatus, the event's outcome arrives through the pointer, and the
    // return value only covers the call.
    virtual HRESULT STDMETHODCALLTYPE GetStatus(HRESULT* status) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetValue(PROPVARIANT* value) = 0;
};

// With this flag GetEvent returns at once when the queue is empty; without it the call blocks
// until an event arrives.
#define MF_EVENT_FLAG_NO_WAIT 0x00000001u
TQ_DEFINE_GUID(IID_IMFMediaEventGenerator, 0x2cd0bd52, 0xbcd5, 0x4b89, 0xb6, 0x2c, 0xea, 0xdc, 0x0c, 0x03, 0x1e, 0x7d);
struct IMFMediaEventGenerator : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetEvent(DWORD flags, IMFMediaEvent** event) = 0;
    // One call delivers one event: the callback's Invoke fetches it with EndGetEvent, then calls
    // BeginGetEvent again to receive the next.
    virtual HRESULT STDMETHODCALLTYPE BeginGetEvent(IMFAsyncCallback* callback, IUnknown* state) = 0;
    virtual HRESULT STDMETHODCALLTYPE EndGetEvent(IMFAsyncResult* result, IMFMediaEvent** event) = 0;
    // The value is a pointer, where SetItem takes a reference, so an event without a value can
    // pass null.
    virtual HRESULT STDMETHODCALLTYPE QueueEvent(MediaEventType type, REFGUID extendedType, HRESULT status,
                                                 const PROPVARIANT* value) = 0;
};
