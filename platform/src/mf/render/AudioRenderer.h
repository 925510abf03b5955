// SPDX-License-Identifier: LGPL-2.1-or-later
// The audio renderer: a sink bin for raw audio with per-channel levels (IMFAudioStreamVolume).
#pragma once

#include "ChannelGain.h"
#include "mf/MfInternal.h"
#include "mf/objects/ComObject.h"

#include <mfidl.h>

#include <memory>

namespace tq::render {

// convert ! resample ! scaletempo ! convert ! F32LE interleaved ! <gains> ! sink.
// scaletempo keeps the pitch when the session seeks with a rate other than 1.
class AudioRenderer final : public ComObject<ITqRenderer, IMFAudioStreamVolume> {
public:
    // Builds the bin; throws (our internal failure) when an element is missing.
    AudioRenderer();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;

    // ITqRenderer. Any thread.
    GstElement* SinkElement() override { return bin_; }
    // Nothing to let go: the bin holds no outside resource.
    void Detach() override {}

    // IMFAudioStreamVolume. Any thread. See ChannelGain for the results before negotiation.
    HRESULT STDMETHODCALLTYPE GetChannelCount(UINT32* count) override;
    HRESULT STDMETHODCALLTYPE SetChannelVolume(UINT32 index, const float level) override;
    HRESULT STDMETHODCALLTYPE GetChannelVolume(UINT32 index, float* level) override;
    HRESULT STDMETHODCALLTYPE SetAllVolumes(UINT32 count, const float* volumes) override;
    HRESULT STDMETHODCALLTYPE GetAllVolumes(UINT32 count, float* volumes) override;

private:
    ~AudioRenderer() override;

    // Immutable after construction.
    GstElement* bin_ = nullptr;  // our reference (the session's pipeline takes its own)
    std::shared_ptr<ChannelGain> gain_ = std::make_shared<ChannelGain>();  // has its own lock
};

}  // namespace tq::render
