// SPDX-License-Identifier: LGPL-2.1-or-later
// The streams of a presentation in container order, which of them are selected, and its
// attributes (MF_PD_DURATION). Clones share the stream descriptors and copy the selection and
// the attributes, so a clone's selection changes leave the original alone.
//
// Thread safety: the streams are fixed at construction; the selection is guarded by mutex_.
#pragma once

#include "AttributesImpl.h"
#include "ComObject.h"

#include <mfidl.h>

#include <mutex>
#include <vector>

class PresentationDescriptor final : public ComObject<AttributesImpl<IMFPresentationDescriptor>> {
public:
    // All streams start deselected.
    explicit PresentationDescriptor(std::vector<ComPtr<IMFStreamDescriptor>> streams);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    HRESULT STDMETHODCALLTYPE GetStreamDescriptorCount(DWORD* count) override;
    HRESULT STDMETHODCALLTYPE GetStreamDescriptorByIndex(DWORD index, BOOL* selected,
                                                         IMFStreamDescriptor** descriptor) override;
    HRESULT STDMETHODCALLTYPE SelectStream(DWORD index) override;
    HRESULT STDMETHODCALLTYPE DeselectStream(DWORD index) override;
    HRESULT STDMETHODCALLTYPE Clone(IMFPresentationDescriptor** copy) override;

    // Selects the first audio and the first video stream, deselects the others.
    void SelectDefaultStreams();

private:
    HRESULT SetSelected(DWORD index, bool selected);

    // Immutable after construction.
    const std::vector<ComPtr<IMFStreamDescriptor>> streams_;
    // Guarded by mutex_.
    std::mutex mutex_;
    std::vector<bool> selected_;
};
