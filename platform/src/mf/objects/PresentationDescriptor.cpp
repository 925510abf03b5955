// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PresentationDescriptor.h"

#include <mfapi.h>

// Pairs a fixed list of streams with one selection flag per stream at the same index. The list
// does not change after construction, so bounds checks and descriptor lookups need no lock, while
// the flags are read and written under mutex_. The flags are sized from streams_, not from the
// parameter already moved from, which relies on streams_ being declared before selected_. Streams
// can be picked by index or through SelectDefaultStreams, and Clone carries the picks into an
// independent copy.
PresentationDescriptor::PresentationDescriptor(std::vector<ComPtr<IMFStreamDescriptor>> streams)
    : streams_(std::move(streams)), selected_(streams_.size(), false) {}

HRESULT PresentationDescriptor::QueryInterface(REFIID riid, void** ppv) {
    return ComQueryInterface(riid, ppv,
                             {{&IID_IMFPresentationDescriptor, static_cast<IMFPresentationDescriptor*>(this)},
                              {&IID_IMFAttributes, static_cast<IMFAttributes*>(this)}});
}

HRESULT PresentationDescriptor::GetStreamDescriptorCount(DWORD* count) {
    if (!count) return E_POINTER;
    *count = static_cast<DWORD>(streams_.size());
    return S_OK;
}

HRESULT PresentationDescriptor::GetStreamDescriptorByIndex(DWORD index, BOOL* selected,
                                                           IMFStreamDescriptor** descriptor) {
    if (!selected || !descriptor) return E_POINTER;
    *descriptor = nullptr;
    // A bad index leaves descriptor null and selected unwritten.
    if (index >= streams_.size()) return E_INVALIDARG;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        *selected = selected_[index] ? TRUE : FALSE;
    }
    return ComReturn(streams_[index], descriptor);
}

HRESULT PresentationDescriptor::SetSelected(DWORD index, bool selected) {
    if (index >= streams_.size()) return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(mutex_);
    selected_[index] = selected;
    return S_OK;
}

HRESULT PresentationDescriptor::SelectStream(DWORD index) { return SetSelected(index, true); }
HRESULT PresentationDescriptor::DeselectStream(DWORD index) { return SetSelected(index, false); }

HRESULT PresentationDescriptor::Clone(IMFPresentationDescriptor** copy) {
    if (!copy) return E_POINTER;
    *copy = nullptr;
    try {
        auto clone = MakeComObject<PresentationDescriptor>(streams_);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The clone is not yet visible to another thread, so only this object's mutex is
            // taken.
            clone->selected_ = selected_;
        }
        clone->Attributes().Assign(Attributes().Snapshot());
        *copy = clone.Detach();
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

void PresentationDescriptor::SelectDefaultStreams() {
    bool audio = false, video = false;
    // Filled aside while the handlers are called without mutex_, then stored in one step, so
    // readers see the old selection or the new one, not a mix.
    std::vector<bool> selection(streams_.size(), false);
    for (size_t i = 0; i < streams_.size(); ++i) {
        ComPtr<IMFMediaTypeHandler> handler;
        GUID major = GUID_NULL;
        if (FAILED(streams_[i]->GetMediaTypeHandler(handler.ReleaseAndGetAddressOf())) ||
            FAILED(handler->GetMajorType(&major)))
            continue;
        // For a major type that is neither audio nor video this binds to the video flag, and the
        // test below then keeps it from being set. Streams of audio, video, audio give true, true,
        // false.
        bool& taken = major == MFMediaType_Audio ? audio : video;
        if ((major == MFMediaType_Audio || major == MFMediaType_Video) && !taken) {
            taken = true;
            selection[i] = true;
        }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    selected_ = selection;
}

// Makes a presentation of the given streams, all deselected. Any thread; the caller owns the
// returned reference.
HRESULT WINAPI MFCreatePresentationDescriptor(DWORD streamCount, IMFStreamDescriptor** streams,
                                              IMFPresentationDescriptor** descriptor) {
    if (!descriptor) return E_POINTER;
    *descriptor = nullptr;
    // A count of 0 with a null array is accepted and makes an empty presentation.
    if (streamCount && !streams) return E_POINTER;
    try {
        std::vector<ComPtr<IMFStreamDescriptor>> list;
        for (DWORD i = 0; i < streamCount; ++i) {
            if (!streams[i]) return E_POINTER;
            list.emplace_back(streams[i]);
        }
        *descriptor = MakeComObject<PresentationDescriptor>(std::move(list)).Detach();
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}
