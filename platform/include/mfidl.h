// Tarquen platform: the media framework's pipeline objects: sources and their descriptors,
// topologies, renderer activation, the media session, clocks and the session's services.
#pragma once

#include <mfobjects.h>

typedef LONGLONG MFTIME;
typedef UINT64 TOPOID;
struct IPropertyStore;

// ---------------------------------------------------------------------------------------------
// Stream and presentation descriptors
TQ_DEFINE_GUID(IID_IMFMediaTypeHandler, 0xe93dcf6c, 0x4b07, 0x4e1e, 0x81, 0x23, 0xaa, 0x16, 0xed, 0x6e, 0xad, 0xf5);
struct IMFMediaTypeHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE IsMediaTypeSupported(IMFMediaType* type, IMFMediaType** closest) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMediaTypeCount(DWORD* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMediaTypeByIndex(DWORD index, IMFMediaType** type) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetCurrentMediaType(IMFMediaType* type) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentMediaType(IMFMediaType** type) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMajorType(GUID* majorType) = 0;
};

TQ_DEFINE_GUID(IID_IMFStreamDescriptor, 0x56c03d9c, 0x9dbb, 0x45f5, 0xab, 0x4b, 0xd8, 0x0f, 0x47, 0xc0, 0x59, 0x38);
struct IMFStreamDescriptor : IMFAttributes {
    virtual HRESULT STDMETHODCALLTYPE GetStreamIdentifier(DWORD* identifier) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMediaTypeHandler(IMFMediaTypeHandler** handler) = 0;
};

TQ_DEFINE_GUID(IID_IMFPresentationDescriptor, 0x03cb2711, 0x24d7, 0x4db6, 0xa1, 0x7f, 0xf3, 0xa7, 0xa4, 0x79, 0xa5, 0x36);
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
};

// ---------------------------------------------------------------------------------------------
// Activation objects
TQ_DEFINE_GUID(IID_IMFActivate, 0x7fee9e9a, 0x4a89, 0x47a6, 0x89, 0x9c, 0xb6, 0xa5, 0x3a, 0x70, 0xfb, 0x67);
struct IMFActivate : IMFAttributes {
    virtual HRESULT STDMETHODCALLTYPE ActivateObject(REFIID riid, void** ppv) = 0;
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
    MF_TOPOLOGY_MAX = 0x7fffffff,
};

TQ_DEFINE_GUID(IID_IMFTopologyNode, 0x83cf873a, 0xf6da, 0x4bc8, 0x82, 0x3f, 0xba, 0xcf, 0xd5, 0x5d, 0xc4, 0x30);
struct IMFTopologyNode : IMFAttributes {
    virtual HRESULT STDMETHODCALLTYPE SetObject(IUnknown* object) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetObject(IUnknown** object) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNodeType(MF_TOPOLOGY_TYPE* type) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTopoNodeID(TOPOID* id) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetTopoNodeID(TOPOID id) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetInputCount(DWORD* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetOutputCount(DWORD* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE ConnectOutput(DWORD outputIndex, IMFTopologyNode* downstream,
                                                    DWORD inputIndexOnDownstream) = 0;
    virtual HRESULT STDMETHODCALLTYPE DisconnectOutput(DWORD outputIndex) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetInput(DWORD inputIndex, IMFTopologyNode** upstream,
                                               DWORD* outputIndexOnUpstream) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetOutput(DWORD outputIndex, IMFTopologyNode** downstream,
                                                DWORD* inputIndexOnDownstream) = 0;
};

TQ_DEFINE_GUID(IID_IMFTopology, 0x83cf873a, 0xf6da, 0x4bc8, 0x82, 0x3f, 0xba, 0xcf, 0xd5, 0x5d, 0xc4, 0x33);
struct IMFTopology : IMFAttributes {
    virtual HRESULT STDMETHODCALLTYPE GetTopologyID(TOPOID* id) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddNode(IMFTopologyNode* node) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveNode(IMFTopologyNode* node) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNodeCount(WORD* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNode(WORD index, IMFTopologyNode** node) = 0;
    virtual HRESULT STDMETHODCALLTYPE Clear() = 0;
};

enum MF_TOPOSTATUS {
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
struct IMFClock : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetClockCharacteristics(DWORD* characteristics) = 0;
    // Clock time and the monotonic system time taken together, both in 100-ns units.
    virtual HRESULT STDMETHODCALLTYPE GetCorrelatedTime(DWORD reserved, LONGLONG* clockTime, MFTIME* systemTime) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetContinuityKey(DWORD* key) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetState(DWORD reserved, MFCLOCK_STATE* state) = 0;
};

TQ_DEFINE_GUID(IID_IMFPresentationClock, 0x868ce85c, 0x8ea9, 0x4f55, 0xab, 0x82, 0xb0, 0x09, 0xa9, 0x10, 0xa8, 0x05);
struct IMFPresentationClock : IMFClock {
    // The presentation position in 100-ns units.
    virtual HRESULT STDMETHODCALLTYPE GetTime(MFTIME* time) = 0;
};

// ---------------------------------------------------------------------------------------------
// The media session
#define MFSESSION_SETTOPOLOGY_IMMEDIATE 0x1u
#define MFSESSION_SETTOPOLOGY_NORESOLUTION 0x2u
#define MFSESSION_SETTOPOLOGY_CLEAR_CURRENT 0x4u

#define MFSESSIONCAP_START 0x00000001u
#define MFSESSIONCAP_SEEK 0x00000002u
#define MFSESSIONCAP_PAUSE 0x00000004u
#define MFSESSIONCAP_RATE_FORWARD 0x00000010u
#define MFSESSIONCAP_RATE_REVERSE 0x00000020u
#define MFSESSIONCAP_DOES_NOT_USE_NETWORK 0x00000040u

TQ_DEFINE_GUID(IID_IMFMediaSession, 0x90377834, 0x21d0, 0x4dee, 0x82, 0x14, 0xba, 0x2e, 0x3e, 0x6c, 0x11, 0x27);
struct IMFMediaSession : IMFMediaEventGenerator {
    virtual HRESULT STDMETHODCALLTYPE SetTopology(DWORD flags, IMFTopology* topology) = 0;
    virtual HRESULT STDMETHODCALLTYPE ClearTopologies() = 0;
    // timeFormat GUID_NULL; position VT_EMPTY (resume or start) or VT_I8 (100-ns units).
    virtual HRESULT STDMETHODCALLTYPE Start(const GUID* timeFormat, const PROPVARIANT* startPosition) = 0;
    virtual HRESULT STDMETHODCALLTYPE Pause() = 0;
    virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
    virtual HRESULT STDMETHODCALLTYPE Shutdown() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetClock(IMFClock** clock) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSessionCapabilities(DWORD* caps) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFullTopology(DWORD flags, TOPOID id, IMFTopology** topology) = 0;
};

// ---------------------------------------------------------------------------------------------
// Services
TQ_DEFINE_GUID(IID_IMFGetService, 0xfa993888, 0x4383, 0x415a, 0xa9, 0x30, 0xdd, 0x47, 0x2a, 0x8c, 0xf6, 0xf7);
struct IMFGetService : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetService(REFGUID service, REFIID riid, LPVOID* ppv) = 0;
};

TQ_DEFINE_GUID(IID_IMFAudioStreamVolume, 0x76b1bbdb, 0x4ec8, 0x4f36, 0xb1, 0x06, 0x70, 0xa9, 0x31, 0x6d, 0xf5, 0x93);
struct IMFAudioStreamVolume : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetChannelCount(UINT32* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetChannelVolume(UINT32 index, const float level) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetChannelVolume(UINT32 index, float* level) = 0;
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
    virtual HRESULT STDMETHODCALLTYPE IsRateSupported(BOOL thin, float rate, float* nearestSupportedRate) = 0;
};

TQ_DEFINE_GUID(IID_IMFRateControl, 0x88ddcd21, 0x03c3, 0x4275, 0x91, 0xed, 0x55, 0xee, 0x39, 0x29, 0x32, 0x8f);
struct IMFRateControl : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetRate(BOOL thin, float rate) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRate(BOOL* thin, float* rate) = 0;
};
