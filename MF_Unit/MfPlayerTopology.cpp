// SPDX-License-Identifier: LGPL-2.1-or-later
// The playback topology: one source node and one renderer node per selected stream.
#include "MfPlayerClass.h"

#include <InternalFailure.h>
#include <Ole32Procs.h>
#include <mfapi.h>

namespace {

// Of the types a file's video stream is offered in, the one the renderer takes as it is: a source
// that offers its stream in several types (decoded) leaves the choice to the application, which
// makes it through the stream's type handler (SetCurrentMediaType, the framework's way), and the
// session finds no path to the video renderer for some of them unless its current type is NV12
// (Wine's source, which offers decoded video first in another type). A stream that offers only its
// one type (a compressed one, as a Windows file source's does) has nothing to choose. A live
// source's current type is the device's format, its size and frame rate: it stays as it is. A
// failure to ask is no failure of the topology: the session chooses as before.
void ChooseNv12WhereOffered(IMFMediaSource* source, IMFMediaTypeHandler* handler) {
    DWORD characteristics = 0;
    if (FAILED(source->GetCharacteristics(&characteristics)) || (characteristics & MFMEDIASOURCE_IS_LIVE)) return;
    auto isNv12 = [](IMFMediaType* type) {
        GUID subtype = GUID_NULL;
        return SUCCEEDED(type->GetGUID(MF_MT_SUBTYPE, &subtype)) && pIsEqualGUID(subtype, MFVideoFormat_NV12);
    };
    ComPtr<IMFMediaType> current;
    if (SUCCEEDED(handler->GetCurrentMediaType(current.ReleaseAndGetAddressOf())) && current && isNv12(current.Get()))
        return;
    DWORD count = 0;
    if (FAILED(handler->GetMediaTypeCount(&count))) return;
    for (DWORD index = 0; index < count; ++index) {
        ComPtr<IMFMediaType> offered;
        if (SUCCEEDED(handler->GetMediaTypeByIndex(index, offered.ReleaseAndGetAddressOf())) && offered &&
            isNv12(offered.Get())) {
            handler->SetCurrentMediaType(offered.Get());
            return;
        }
    }
}

// The stream's type before its branch is built: a video stream's NV12 where it is offered.
void PrepareStreamType(IMFMediaSource* source, IMFStreamDescriptor* stream) {
    if (!pIsEqualGUID) return;  // the renderer's activation asserts it
    ComPtr<IMFMediaTypeHandler> handler;
    GUID majorType = GUID_NULL;
    if (FAILED(stream->GetMediaTypeHandler(handler.ReleaseAndGetAddressOf())) ||
        FAILED(handler->GetMajorType(&majorType)))
        return;
    if (pIsEqualGUID(majorType, MFMediaType_Video)) ChooseNv12WhereOffered(source, handler.Get());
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

HRESULT TMfPlayer::AddStreamBranch(IMFTopology* topology, IMFMediaSource* source, IMFPresentationDescriptor* descriptor,
                                   DWORD index, HWND videoWindow) {
    Assert(topology != nullptr, "branch without a topology");
    BOOL selected = FALSE;
    ComPtr<IMFStreamDescriptor> stream;
    HRESULT hr = descriptor->GetStreamDescriptorByIndex(index, &selected, stream.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    if (!selected) return S_OK;
    PrepareStreamType(source, stream.Get());
    ComPtr<IMFActivate> activate;
    hr = CreateRendererActivate(stream.Get(), videoWindow, activate);
    if (FAILED(hr)) return hr;
    ComPtr<IMFTopologyNode> sourceNode;
    hr = AddSourceNode(topology, source, descriptor, stream.Get(), sourceNode);
    if (FAILED(hr)) return hr;
    ComPtr<IMFTopologyNode> outputNode;
    hr = AddOutputNode(topology, activate.Get(), 0, outputNode);
    if (FAILED(hr)) return hr;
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

HRESULT TMfPlayer::CreateRendererActivate(IMFStreamDescriptor* stream, HWND videoWindow,
                                          ComPtr<IMFActivate>& activate) {
    activate.Reset();
    ComPtr<IMFMediaTypeHandler> handler;
    HRESULT hr = stream->GetMediaTypeHandler(handler.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    GUID majorType = GUID_NULL;
    hr = handler->GetMajorType(&majorType);
    if (FAILED(hr)) return hr;
    Assert(pIsEqualGUID != nullptr, "IsEqualGUID was not looked up");
    ComPtr<IMFActivate> made;
    if (pIsEqualGUID(majorType, MFMediaType_Audio))
        hr = MFCreateAudioRendererActivate(made.ReleaseAndGetAddressOf());
    else if (pIsEqualGUID(majorType, MFMediaType_Video))
        hr = MFCreateVideoRendererActivate(videoWindow, made.ReleaseAndGetAddressOf());
    else
        hr = E_FAIL;
    if (SUCCEEDED(hr)) activate = std::move(made);
    return hr;
}
