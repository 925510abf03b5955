// The playback topology: one source node and one renderer node per selected stream.
#include "MfPlayerClass.h"

#include "../api/Ole32Procs.h"
#include "InternalFailure.h"

#include <mfapi.h>

namespace {

// Wine's media source offers a video stream already decoded, in several types, and Wine's session
// then finds no path to the video renderer unless NV12 is the stream's current type. On Windows a
// file's video stream offers its one compressed type, so this finds no NV12 to select and changes
// nothing; it acts only when NV12 is offered and another type is current. A failure to ask is no
// failure of the topology: the session chooses as before.
void SelectOfferedNv12(IMFMediaTypeHandler* handler) {
    // A type whose subtype cannot be read counts as not NV12, so it is passed over and the search
    // goes on.
    auto isNv12 = [](IMFMediaType* type) {
        GUID subtype = GUID_NULL;
        return SUCCEEDED(type->GetGUID(MF_MT_SUBTYPE, &subtype)) && pIsEqualGUID(subtype, MFVideoFormat_NV12);
    };
    ComPtr<IMFMediaType> current;
    // With NV12 already current the handler is left alone. A failed query or a null type is
    // treated like another current type and falls through to the search.
    if (SUCCEEDED(handler->GetCurrentMediaType(current.ReleaseAndGetAddressOf())) && current && isNv12(current.Get()))
        return;
    DWORD count = 0;
    if (FAILED(handler->GetMediaTypeCount(&count))) return;
    // The first NV12 type wins and ends the search. With three offered types and NV12 at index 1,
    // index 0 is passed over, index 1 becomes current and index 2 is never asked for.
    for (DWORD index = 0; index < count; ++index) {
        ComPtr<IMFMediaType> offered;
        if (SUCCEEDED(handler->GetMediaTypeByIndex(index, offered.ReleaseAndGetAddressOf())) && offered &&
            isNv12(offered.Get())) {
            handler->SetCurrentMediaType(offered.Get());
            return;
        }
    }
}

}  // namespace

// Builds into a local topology and hands it over only once the loop has run through, so the caller
// gets either the complete topology or null, never a partly built one. The player must already
// hold a session and a source.
HRESULT TMfPlayer::CreatePlaybackTopology(IMFMediaSource* source, IMFPresentationDescriptor* descriptor,
                                          HWND videoWindow, ComPtr<IMFTopology>& topology) {
    topology.Reset();
    Assert(static_cast<bool>(Session()), "topology without a session");
    Assert(static_cast<bool>(FSource), "topology without a source");
    if (!descriptor) return E_POINTER;
    ComPtr<IMFTopology> built;
    HRESULT hr = MFCreateTopology(built.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    DWORD count = 0;
    hr = descriptor->GetStreamDescriptorCount(&count);
    if (FAILED(hr)) return hr;
    // The index runs over all stream descriptors, deselected ones included. Three streams with the
    // middle one deselected give three calls but two branches, that is four nodes. The first
    // failing branch abandons the whole topology.
    for (DWORD index = 0; index < count; ++index) {
        hr = AddStreamBranch(built.Get(), source, descriptor, index, videoWindow);
        if (FAILED(hr)) return hr;
    }
    topology = std::move(built);
    return hr;
}

HRESULT TMfPlayer::AddStreamBranch(IMFTopology* topology, IMFMediaSource* source,
                                   IMFPresentationDescriptor* descriptor, DWORD index, HWND videoWindow) {
    Assert(topology != nullptr, "branch without a topology");
    BOOL selected = FALSE;
    ComPtr<IMFStreamDescriptor> stream;
    HRESULT hr = descriptor->GetStreamDescriptorByIndex(index, &selected, stream.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    // A deselected stream counts as success without adding nodes; a failure code here would end
    // the caller's loop.
    if (!selected) return S_OK;
    // The renderer comes before the nodes, so a stream that gets no renderer fails before anything
    // is added to the topology.
    ComPtr<IMFActivate> activate;
    hr = CreateRendererActivate(stream.Get(), videoWindow, activate);
    if (FAILED(hr)) return hr;
    ComPtr<IMFTopologyNode> sourceNode;
    hr = AddSourceNode(topology, source, descriptor, stream.Get(), sourceNode);
    if (FAILED(hr)) return hr;
    ComPtr<IMFTopologyNode> outputNode;
    hr = AddOutputNode(topology, activate.Get(), 0, outputNode);
    if (FAILED(hr)) return hr;
    // Each branch carries a single stream, so output 0 of the source node feeds input 0 of the
    // renderer node.
    return sourceNode->ConnectOutput(0, outputNode.Get(), 0);
}

// Each step runs only if the one before succeeded, and the node joins the topology after its
// source, presentation descriptor and stream descriptor are set. On failure node stays null and
// the first error is returned.
HRESULT TMfPlayer::AddSourceNode(IMFTopology* topology, IMFMediaSource* source, IMFPresentationDescriptor* descriptor,
                                 IMFStreamDescriptor* stream, ComPtr<IMFTopologyNode>& node) {
    node.Reset();
    ComPtr<IMFTopologyNode> made;
    HRESULT hr = MFCreateTopologyNode(MF_TOPOLOGY_SOURCESTREAM_NODE, made.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr)) hr = made->SetUnknown(MF_TOPONODE_SOURCE, source);
    if (SUCCEEDED(hr)) hr = made->SetUnknown(MF_TOPONODE_PRESENTATION_DESCRIPTOR, descriptor);
    if (SUCCEEDED(hr)) hr = made->SetUnknown(MF_TOPONODE_STREAM_DESCRIPTOR, stream);
    if (SUCCEEDED(hr)) hr = topology->AddNode(made.Get());
    if (SUCCEEDED(hr)) node = std::move(made);
    return hr;
}

HRESULT TMfPlayer::AddOutputNode(IMFTopology* topology, IMFActivate* activate, DWORD streamId,
                                 ComPtr<IMFTopologyNode>& node) {
    node.Reset();
    ComPtr<IMFTopologyNode> made;
    HRESULT hr = MFCreateTopologyNode(MF_TOPOLOGY_OUTPUT_NODE, made.ReleaseAndGetAddressOf());
    // The node holds the activation object, not a finished renderer; the session creates the
    // renderer from it when it resolves the topology.
    if (SUCCEEDED(hr)) hr = made->SetObject(activate);
    if (SUCCEEDED(hr)) hr = made->SetUINT32(MF_TOPONODE_STREAMID, streamId);
    // FALSE lets the session shut the renderer down when the node is removed from the topology.
    if (SUCCEEDED(hr)) hr = made->SetUINT32(MF_TOPONODE_NOSHUTDOWN_ON_REMOVE, FALSE);
    if (SUCCEEDED(hr)) hr = topology->AddNode(made.Get());
    if (SUCCEEDED(hr)) node = std::move(made);
    return hr;
}

// Chooses the renderer by the stream's major type. Anything but audio or video gives E_FAIL, which
// travels up through AddStreamBranch and fails the whole topology, so such a stream must be
// deselected beforehand.
HRESULT TMfPlayer::CreateRendererActivate(IMFStreamDescriptor* stream, HWND videoWindow,
                                          ComPtr<IMFActivate>& activate) {
    activate.Reset();
    ComPtr<IMFMediaTypeHandler> handler;
    HRESULT hr = stream->GetMediaTypeHandler(handler.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    GUID majorType = GUID_NULL;
    hr = handler->GetMajorType(&majorType);
    if (FAILED(hr)) return hr;
    // pIsEqualGUID is a function pointer, called below and again in SelectOfferedNv12, so it is
    // checked before the first use.
    Assert(pIsEqualGUID != nullptr, "IsEqualGUID was not looked up");
    ComPtr<IMFActivate> made;
    if (pIsEqualGUID(majorType, MFMediaType_Audio))
        hr = MFCreateAudioRendererActivate(made.ReleaseAndGetAddressOf());
    else if (pIsEqualGUID(majorType, MFMediaType_Video)) {
        // The type is chosen on the handler of the same stream descriptor that AddSourceNode later
        // attaches, so it is in place before the session sees the topology.
        SelectOfferedNv12(handler.Get());
        hr = MFCreateVideoRendererActivate(videoWindow, made.ReleaseAndGetAddressOf());
    } else
        hr = E_FAIL;
    if (SUCCEEDED(hr)) activate = std::move(made);
    return hr;
}
