// SPDX-License-Identifier: LGPL-2.1-or-later
// Tarquen platform: the media framework's pipeline objects: sources and their descriptors,
// topologies, renderer activation, the media session, clocks and the session's services.
#pragma once

#include <mfobjects.h>

typedef LONGLONG MFTIME;
typedef UINT64 TOPOID;
struct IPropertyStore;
struct IMFByteStream;

// ---------------------------------------------------------------------------------------------
// Stream and presentation descriptors
TQ_DEFINE_GUID(IID_IMFMediaTypeHandler, 0xe93dcf6c, 0x4b07, 0x4e1e, 0x81, 0x23, 0xaa, 0x16, 0xed, 0x6e, 0xad, 0xf5);
// Separates the formats a stream offers from the one in use. Walk the offers with indices 0 to
// GetMediaTypeCount - 1, then fix the choice with SetCurrentMediaType, which GetCurrentMediaType
// reports back.
struct IMFMediaTypeHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE IsMediaTypeSupported(IMFMediaType* type, IMFMediaType** closest) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMediaTypeCount(DWORD* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMediaTypeByIndex(DWORD index, IMFMediaType** type) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetCurrentMediaType(IMFMediaType* type) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentMediaType(IMFMediaType** type) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMajorType(GUID* majorType) = 0;
};

TQ_DEFINE_GUID(IID_IMFStreamDescriptor, 0x56c03d9c, 0x9dbb, 0x45f5, 0xab, 0x4b, 0xd8, 0x0f, 0x47, 0xc0, 0x59, 0x38);
// Being an attribute store itself, a descriptor is asked directly for MF_SD_LANGUAGE or
// MF_SD_STREAM_NAME; its formats sit one step further, behind GetMediaTypeHandler.
struct IMFStreamDescriptor : IMFAttributes {
    // The identifier is the number given to MFCreateStreamDescriptor, not the stream's position in
    // a presentation. A stream with identifier 7 may well be at index 0.
    virtual HRESULT STDMETHODCALLTYPE GetStreamIdentifier(DWORD* identifier) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMediaTypeHandler(IMFMediaTypeHandler** handler) = 0;
};

TQ_DEFINE_GUID(IID_IMFPresentationDescriptor, 0x03cb2711, 0x24d7, 0x4db6, 0xa1, 0x7f, 0xf3, 0xa7, 0xa4, 0x79, 0xa5,
               0x36);
struct IMFPresentationDescriptor : IMFAttributes {
    virtual HRESULT STDMETHODCALLTYPE GetStreamDescriptorCount(DWORD* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetStreamDescriptorByIndex(DWORD index, BOOL* selected,
                                                                 IMFStreamDescriptor** descriptor) = 0;
    virtual HRESULT STDMETHODCALLTYPE SelectStream(DWORD index) = 0;
    virtual HRESULT STDMETHODCALLTYPE DeselectStream(DWORD index) = 0;
    virtual HRESULT STDMETHODCALLTYPE Clone(IMFPresentationDescriptor** copy) = 0;
};

// ---------------------------------------------------------------------------------------------
// Media sources
#define MFMEDIASOURCE_IS_LIVE 0x1u
#define MFMEDIASOURCE_CAN_SEEK 0x2u
#define MFMEDIASOURCE_CAN_PAUSE 0x4u
TQ_DEFINE_GUID(IID_IMFMediaSource, 0x279a808d, 0xaec7, 0x40c8, 0x9c, 0x6b, 0xa6, 0xb4, 0x92, 0xc7, 0x8a, 0x66);
struct IMFMediaSource : IMFMediaEventGenerator {
    virtual HRESULT STDMETHODCALLTYPE GetCharacteristics(DWORD* characteristics) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreatePresentationDescriptor(IMFPresentationDescriptor** descriptor) = 0;
    virtual HRESULT STDMETHODCALLTYPE Start(IMFPresentationDescriptor* descriptor, const GUID* timeFormat,
                                            const PROPVARIANT* startPosition) = 0;
    virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
    virtual HRESULT STDMETHODCALLTYPE Pause() = 0;
    virtual HRESULT STDMETHODCALLTYPE Shutdown() = 0;
};

enum MF_OBJECT_TYPE {
    // These are consecutive values, not the MF_RESOLUTION bits below, and the numbers overlap:
    // MF_OBJECT_BYTESTREAM and MF_RESOLUTION_MEDIASOURCE are both 1. Compare the returned object
    // type with this enum and pass the bits as flags.
    MF_OBJECT_MEDIASOURCE = 0,
    MF_OBJECT_BYTESTREAM = 1,
    MF_OBJECT_INVALID = 2,
};
#define MF_RESOLUTION_MEDIASOURCE 0x00000001u
#define MF_RESOLUTION_BYTESTREAM 0x00000002u
TQ_DEFINE_GUID(IID_IMFSourceResolver, 0xfbe5a32d, 0xa497, 0x4b61, 0xbb, 0x85, 0x97, 0xb1, 0xa8, 0x48, 0xa6, 0xe3);
struct IMFSourceResolver : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateObjectFromURL(LPCWSTR url, DWORD flags, IPropertyStore* props,
                                                          MF_OBJECT_TYPE* objectType, IUnknown** object) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateObjectFromByteStream(IMFByteStream* stream, LPCWSTR url, DWORD flags,
                                                                 IPropertyStore* props, MF_OBJECT_TYPE* objectType,
                                                                 IUnknown** object) = 0;
    virtual HRESULT STDMETHODCALLTYPE BeginCreateObjectFromURL(LPCWSTR url, DWORD flags, IPropertyStore* props,
                                                               IUnknown** cancelCookie, IMFAsyncCallback* callback,
                                                               IUnknown* state) = 0;
    virtual HRESULT STDMETHODCALLTYPE EndCreateObjectFromURL(IMFAsyncResult* result, MF_OBJECT_TYPE* objectType,
                                                             IUnknown** object) = 0;
    virtual HRESULT STDMETHODCALLTYPE BeginCreateObjectFromByteStream(IMFByteStream* stream, LPCWSTR url, DWORD flags,
                                                                      IPropertyStore* props, IUnknown** cancelCookie,
                                                                      IMFAsyncCallback* callback, IUnknown* state) = 0;
    virtual HRESULT STDMETHODCALLTYPE EndCreateObjectFromByteStream(IMFAsyncResult* result, MF_OBJECT_TYPE* objectType,
                                                                    IUnknown** object) = 0;
    virtual HRESULT STDMETHODCALLTYPE CancelObjectCreation(IUnknown* cancelCookie) = 0;
};

// ---------------------------------------------------------------------------------------------
// Activation objects
TQ_DEFINE_GUID(IID_IMFActivate, 0x7fee9e9a, 0x4a89, 0x47a6, 0x89, 0x9c, 0xb6, 0xa5, 0x3a, 0x70, 0xfb, 0x67);
// Stands for an object that has not been created yet. Its attributes can be read before
// activation, which is how a device's friendly name can be shown without opening the device.
struct IMFActivate : IMFAttributes {
    virtual HRESULT STDMETHODCALLTYPE ActivateObject(REFIID riid, void** ppv) = 0;
    // Shuts down the object that was created, whereas DetachObject makes the activator let go of
    // it without shutting it down.
    virtual HRESULT STDMETHODCALLTYPE ShutdownObject() = 0;
    virtual HRESULT STDMETHODCALLTYPE DetachObject() = 0;
};

// ---------------------------------------------------------------------------------------------
// Topologies
enum MF_TOPOLOGY_TYPE {
    MF_TOPOLOGY_OUTPUT_NODE = 0,
    MF_TOPOLOGY_SOURCESTREAM_NODE = 1,
    MF_TOPOLOGY_TRANSFORM_NODE = 2,
    MF_TOPOLOGY_TEE_NODE = 3,
    // Does not fit in an int, so the enum's underlying type has to be unsigned and 32 bits wide.
    // Removing it could change the type's signedness.
    MF_TOPOLOGY_MAX = 0xffffffff,
};

TQ_DEFINE_GUID(IID_IMFTopologyNode, 0x83cf873a, 0xf6da, 0x4bc8, 0x82, 0x3f, 0xba, 0xcf, 0xd5, 0x5d, 0xc4, 0x30);
// Nodes form a directed graph in which each link joins one output index to one input index. After
// a->ConnectOutput(0, b, 1), a->GetOutput(0) yields b and 1, while b->GetInput(1) yields a and 0.
struct IMFTopologyNode : IMFAttributes {
    // The object is untyped because it depends on the node: an output node can hold a renderer's
    // IMFActivate, for example. A source stream node is described through the MF_TOPONODE
    // attributes instead.
    virtual HRESULT STDMETHODCALLTYPE SetObject(IUnknown* object) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetObject(IUnknown** object) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNodeType(MF_TOPOLOGY_TYPE* type) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTopoNodeID(TOPOID* id) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetTopoNodeID(TOPOID id) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetInputCount(DWORD* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetOutputCount(DWORD* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE ConnectOutput(DWORD outputIndex, IMFTopologyNode* downstream,
                                                    DWORD inputIndexOnDownstream) = 0;
    // Links are cut from the upstream side. To free an input, first ask GetInput for the upstream
    // node and its output index, then call this on that node.
    virtual HRESULT STDMETHODCALLTYPE DisconnectOutput(DWORD outputIndex) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetInput(DWORD inputIndex, IMFTopologyNode** upstream,
                                               DWORD* outputIndexOnUpstream) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetOutput(DWORD outputIndex, IMFTopologyNode** downstream,
                                                DWORD* inputIndexOnDownstream) = 0;
};

TQ_DEFINE_GUID(IID_IMFTopology, 0x83cf873a, 0xf6da, 0x4bc8, 0x82, 0x3f, 0xba, 0xcf, 0xd5, 0x5d, 0xc4, 0x33);
// Its IID differs from that of IMFTopologyNode in the last byte alone, 0x33 against 0x30, so
// compare whole GUIDs when implementing QueryInterface.
struct IMFTopology : IMFAttributes {
    virtual HRESULT STDMETHODCALLTYPE GetTopologyID(TOPOID* id) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddNode(IMFTopologyNode* node) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveNode(IMFTopologyNode* node) = 0;
    // Counts and indices are 16-bit here, unlike the DWORD used for streams and node connections,
    // so a loop variable wider than WORD is narrowed when passed to GetNode.
    virtual HRESULT STDMETHODCALLTYPE GetNodeCount(WORD* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNode(WORD index, IMFTopologyNode** node) = 0;
    virtual HRESULT STDMETHODCALLTYPE Clear() = 0;
};

enum MF_TOPOSTATUS {
    // Values rise with a topology's progress but leave gaps, so they suit comparison, not array
    // indexing.
    MF_TOPOSTATUS_INVALID = 0,
    MF_TOPOSTATUS_READY = 100,
    MF_TOPOSTATUS_STARTED_SOURCE = 200,
    MF_TOPOSTATUS_DYNAMIC_CHANGED = 210,
    MF_TOPOSTATUS_SINK_SWITCHED = 300,
    MF_TOPOSTATUS_ENDED = 400,
};

// ---------------------------------------------------------------------------------------------
// Clocks
enum MFCLOCK_STATE {
    MFCLOCK_STATE_INVALID = 0,
    MFCLOCK_STATE_RUNNING = 1,
    MFCLOCK_STATE_STOPPED = 2,
    MFCLOCK_STATE_PAUSED = 3,
};
TQ_DEFINE_GUID(IID_IMFClock, 0x2eb1e945, 0x18b8, 0x4139, 0x9b, 0x1a, 0xd5, 0xd5, 0x84, 0x81, 0x85, 0x30);
// GetCorrelatedTime pairs both readings in one call, so a caller can extrapolate: with clock time
// 5,000,000 at system time 80,000,000, a clock running at normal rate stands at 6,000,000 when
// system time reaches 81,000,000.
struct IMFClock : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetClockCharacteristics(DWORD* characteristics) = 0;
    // Clock time and the monotonic system time taken together, both in 100-ns units.
    virtual HRESULT STDMETHODCALLTYPE GetCorrelatedTime(DWORD reserved, LONGLONG* clockTime, MFTIME* systemTime) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetContinuityKey(DWORD* key) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetState(DWORD reserved, MFCLOCK_STATE* state) = 0;
};

TQ_DEFINE_GUID(IID_IMFPresentationClock, 0x868ce85c, 0x8ea9, 0x4f55, 0xab, 0x82, 0xb0, 0x09, 0xa9, 0x10, 0xa8, 0x05);
// The session hands out its clock as IMFClock; query that pointer for this interface to reach
// GetTime.
struct IMFPresentationClock : IMFClock {
    // The presentation position in 100-ns units.
    virtual HRESULT STDMETHODCALLTYPE GetTime(MFTIME* time) = 0;
};

// ---------------------------------------------------------------------------------------------
// The media session
#define MFSESSION_SETTOPOLOGY_IMMEDIATE 0x1u
// These bits can be combined in the flags of SetTopology. NORESOLUTION tells the session that the
// topology is already complete, so it must not insert decoders or converters itself.
#define MFSESSION_SETTOPOLOGY_NORESOLUTION 0x2u
#define MFSESSION_SETTOPOLOGY_CLEAR_CURRENT 0x4u

#define MFSESSIONCAP_START 0x00000001u
// Seek and pause share their bits with the MFMEDIASOURCE flags, but 0x1 means start here and live
// there, so the two masks are not interchangeable. A value of 0x47 reads as start, seek, pause and
// no network use.
#define MFSESSIONCAP_SEEK 0x00000002u
#define MFSESSIONCAP_PAUSE 0x00000004u
#define MFSESSIONCAP_RATE_FORWARD 0x00000010u
#define MFSESSIONCAP_RATE_REVERSE 0x00000020u
#define MFSESSIONCAP_DOES_NOT_USE_NETWORK 0x00000040u

TQ_DEFINE_GUID(IID_IMFMediaSession, 0x90377834, 0x21d0, 0x4dee, 0x82, 0x14, 0xba, 0x2e, 0x3e, 0x6c, 0x11, 0x27);
// Transport calls are asynchronous: a success code means the request was accepted, and completion
// or failure arrives as an event such as MESessionStarted or MESessionTopologySet.
struct IMFMediaSession : IMFMediaEventGenerator {
    virtual HRESULT STDMETHODCALLTYPE SetTopology(DWORD flags, IMFTopology* topology) = 0;
    virtual HRESULT STDMETHODCALLTYPE ClearTopologies() = 0;
    // timeFormat GUID_NULL; position VT_EMPTY (resume or start) or VT_I8 (100-ns units).
    virtual HRESULT STDMETHODCALLTYPE Start(const GUID* timeFormat, const PROPVARIANT* startPosition) = 0;
    virtual HRESULT STDMETHODCALLTYPE Pause() = 0;
    virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
    // Comes before Shutdown. Closing is asynchronous too, so wait for MESessionClosed before
    // shutting down the session and the source.
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
    virtual HRESULT STDMETHODCALLTYPE Shutdown() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetClock(IMFClock** clock) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSessionCapabilities(DWORD* caps) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFullTopology(DWORD flags, TOPOID id, IMFTopology** topology) = 0;
};

// ---------------------------------------------------------------------------------------------
// Services
TQ_DEFINE_GUID(IID_IMFGetService, 0xfa993888, 0x4383, 0x415a, 0xa9, 0x30, 0xdd, 0x47, 0x2a, 0x8c, 0xf6, 0xf7);
// The service GUID selects the component and the IID the interface on it, so both must match:
// MR_STREAM_VOLUME_SERVICE goes with IMFAudioStreamVolume, MF_RATE_CONTROL_SERVICE with
// IMFRateSupport or IMFRateControl.
struct IMFGetService : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetService(REFGUID service, REFIID riid, LPVOID* ppv) = 0;
};

TQ_DEFINE_GUID(IID_IMFAudioStreamVolume, 0x76b1bbdb, 0x4ec8, 0x4f36, 0xb1, 0x06, 0x70, 0xa9, 0x31, 0x6d, 0xf5, 0x93);
struct IMFAudioStreamVolume : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetChannelCount(UINT32* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetChannelVolume(UINT32 index, const float level) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetChannelVolume(UINT32 index, float* level) = 0;
    // The count must equal GetChannelCount, as the array holds one level per channel: {1.0, 0.5}
    // for stereo plays the second channel at half level.
    virtual HRESULT STDMETHODCALLTYPE SetAllVolumes(UINT32 count, const float* volumes) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAllVolumes(UINT32 count, float* volumes) = 0;
};

enum MFRATE_DIRECTION {
    MFRATE_FORWARD = 0,
    MFRATE_REVERSE = 1,
};
TQ_DEFINE_GUID(IID_IMFRateSupport, 0x0a9ccdbc, 0xd797, 0x4563, 0x96, 0x67, 0x94, 0xec, 0x5d, 0x79, 0x29, 0x2d);
struct IMFRateSupport : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetSlowestRate(MFRATE_DIRECTION direction, BOOL thin, float* rate) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFastestRate(MFRATE_DIRECTION direction, BOOL thin, float* rate) = 0;
    // There is no direction argument as in the two calls above: the sign carries it, so -2.0 asks
    // about double speed in reverse.
    virtual HRESULT STDMETHODCALLTYPE IsRateSupported(BOOL thin, float rate, float* nearestSupportedRate) = 0;
};

TQ_DEFINE_GUID(IID_IMFRateControl, 0x88ddcd21, 0x03c3, 0x4275, 0x91, 0xed, 0x55, 0xee, 0x39, 0x29, 0x32, 0x8f);
struct IMFRateControl : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetRate(BOOL thin, float rate) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRate(BOOL* thin, float* rate) = 0;
};

// ---------------------------------------------------------------------------------------------
// Creation of the pipeline objects
TQ_PLATFORM_API HRESULT WINAPI MFCreateStreamDescriptor(DWORD streamIdentifier, DWORD mediaTypeCount,
                                                        IMFMediaType** mediaTypes, IMFStreamDescriptor** descriptor);
// The array's length is streamCount, and its entries are borrowed pointers for the call; the
// caller still releases its own references afterwards.
TQ_PLATFORM_API HRESULT WINAPI MFCreatePresentationDescriptor(DWORD streamCount, IMFStreamDescriptor** streams,
                                                              IMFPresentationDescriptor** descriptor);
TQ_PLATFORM_API HRESULT WINAPI MFCreateSourceResolver(IMFSourceResolver** resolver);
TQ_PLATFORM_API HRESULT WINAPI MFCreateMediaSession(IMFAttributes* configuration, IMFMediaSession** session);
TQ_PLATFORM_API HRESULT WINAPI MFCreateTopology(IMFTopology** topology);
TQ_PLATFORM_API HRESULT WINAPI MFCreateTopologyNode(MF_TOPOLOGY_TYPE type, IMFTopologyNode** node);
TQ_PLATFORM_API HRESULT WINAPI MFCreateAudioRendererActivate(IMFActivate** activate);
// The window handle carries an X11 window id, and the renderer itself comes into being later,
// through ActivateObject.
TQ_PLATFORM_API HRESULT WINAPI MFCreateVideoRendererActivate(HWND video, IMFActivate** activate);
// Shorthand for querying the object for IMFGetService and calling GetService on it.
TQ_PLATFORM_API HRESULT WINAPI MFGetService(IUnknown* object, REFGUID service, REFIID riid, LPVOID* ppv);
// The array and its objects belong to the caller: release each object, free the array with
// CoTaskMemFree.
TQ_PLATFORM_API HRESULT WINAPI MFEnumDeviceSources(IMFAttributes* attributes, IMFActivate*** devices, UINT32* count);
// Needs the source type attribute plus the key that names one device: the symbolic link for a
// camera, the endpoint id for a microphone.
TQ_PLATFORM_API HRESULT WINAPI MFCreateDeviceSource(IMFAttributes* attributes, IMFMediaSource** source);

// Attribute keys of descriptors and topology nodes
TQ_DEFINE_GUID(MF_PD_DURATION, 0x6c990d33, 0xbb8e, 0x477a, 0x85, 0x98, 0x0d, 0x5d, 0x96, 0xfc, 0xd8, 0x8a);
TQ_DEFINE_GUID(MF_SD_LANGUAGE, 0x00af2180, 0xbdc2, 0x423c, 0xab, 0xca, 0xf5, 0x03, 0x59, 0x3b, 0xc1, 0x21);
TQ_DEFINE_GUID(MF_SD_STREAM_NAME, 0x4f1b099d, 0xd314, 0x41e5, 0xa7, 0x81, 0x7f, 0xef, 0xaa, 0x4c, 0x50, 0x1f);

TQ_DEFINE_GUID(MF_TOPONODE_SOURCE, 0x835c58ec, 0xe075, 0x4bc7, 0xbc, 0xba, 0x4d, 0xe0, 0x00, 0xdf, 0x9a, 0xe6);
TQ_DEFINE_GUID(MF_TOPONODE_PRESENTATION_DESCRIPTOR, 0x835c58ed, 0xe075, 0x4bc7, 0xbc, 0xba, 0x4d, 0xe0, 0x00, 0xdf,
               0x9a, 0xe6);
TQ_DEFINE_GUID(MF_TOPONODE_STREAM_DESCRIPTOR, 0x835c58ee, 0xe075, 0x4bc7, 0xbc, 0xba, 0x4d, 0xe0, 0x00, 0xdf, 0x9a,
               0xe6);
TQ_DEFINE_GUID(MF_TOPONODE_STREAMID, 0x14932f9b, 0x9087, 0x4bb4, 0x84, 0x12, 0x51, 0x67, 0x14, 0x5c, 0xbe, 0x04);
TQ_DEFINE_GUID(MF_TOPONODE_NOSHUTDOWN_ON_REMOVE, 0x14932f9c, 0x9087, 0x4bb4, 0x84, 0x12, 0x51, 0x67, 0x14, 0x5c, 0xbe,
               0x04);

// Services of the session
TQ_DEFINE_GUID(MR_STREAM_VOLUME_SERVICE, 0xf8b5fa2f, 0x32ef, 0x46f5, 0xb1, 0x72, 0x13, 0x21, 0x21, 0x2f, 0xb2, 0xc4);
TQ_DEFINE_GUID(MF_RATE_CONTROL_SERVICE, 0x866fa297, 0xb802, 0x4bf8, 0x9d, 0xc9, 0x5e, 0x3b, 0x6a, 0x9f, 0x53, 0xc9);

// Capture devices
TQ_DEFINE_GUID(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE, 0xc60ac5fe, 0x252a, 0x478f, 0xa0, 0xef, 0xbc, 0x8f, 0xa5, 0xf7, 0xca,
               0xd3);
TQ_DEFINE_GUID(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_AUDCAP_GUID, 0x14dd9a1c, 0x7cff, 0x41be, 0xb1, 0xb9, 0xba, 0x1a, 0xc6,
               0xec, 0xb5, 0x71);
TQ_DEFINE_GUID(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_GUID, 0x8ac3587a, 0x4ae7, 0x42d8, 0x99, 0xe0, 0x0a, 0x60, 0x13,
               0xee, 0xf9, 0x0f);
TQ_DEFINE_GUID(MF_DEVSOURCE_ATTRIBUTE_FRIENDLY_NAME, 0x60d0e559, 0x52f8, 0x4fa2, 0xbb, 0xce, 0xac, 0xdb, 0x34, 0xa8,
               0xec, 0x01);
TQ_DEFINE_GUID(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_SYMBOLIC_LINK, 0x58f0aad8, 0x22bf, 0x4f8a, 0xbb, 0x3d, 0xd2,
               0xc4, 0x97, 0x8c, 0x6e, 0x2f);
TQ_DEFINE_GUID(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_AUDCAP_ENDPOINT_ID, 0x30da9258, 0xfeb9, 0x47a7, 0xa4, 0x53, 0x76,
               0x3a, 0x7a, 0x8e, 0x1c, 0x5f);
