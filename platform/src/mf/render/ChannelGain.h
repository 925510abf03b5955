// SPDX-License-Identifier: LGPL-2.1-or-later
// Per-channel gains applied to the audio renderer's interleaved 32-bit float samples, so that
// the levels the stream volume service reports are what reaches the audio server.
#pragma once

#include <windows.h>
#include <gst/gst.h>

#include <memory>
#include <mutex>
#include <vector>

namespace tq::render {

class ChannelGain {
public:
    ChannelGain() = default;
    ChannelGain(const ChannelGain&) = delete;
    ChannelGain& operator=(const ChannelGain&) = delete;

    // Starts scaling the buffers that leave `pad` (whose caps are F32LE, interleaved) and
    // learning the channel count from its caps. The pad's probe shares `gain`, so a buffer in
    // flight never finds it gone. Once, before the pad streams. Any thread.
    static void Attach(const std::shared_ptr<ChannelGain>& gain, GstPad* pad);

    // Channel count of the negotiated caps; 0 before negotiation. Any thread.
    UINT32 ChannelCount();

    // Levels are 0.0 to 1.0. Before negotiation the levels given are kept (any count) and
    // applied to the channels the caps bring; channels without a kept level play at 1.0.
    // Results: E_INVALIDARG for a level out of range or, once negotiated, a count or index that
    // does not match the channels; MF_E_NOT_INITIALIZED for reads before negotiation.
    // Any thread.
    HRESULT SetAll(UINT32 count, const float* levels);
    HRESULT GetAll(UINT32 count, float* levels);
    HRESULT SetOne(UINT32 index, float level);
    HRESULT GetOne(UINT32 index, float* level);

private:
    static GstPadProbeReturn OnProbe(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    void OnCaps(GstCaps* caps);
    GstBuffer* Scale(GstBuffer* buffer);

    // Guarded by mutex_.
    std::mutex mutex_;
    UINT32 channels_ = 0;       // 0 until the caps are known
    std::vector<float> gains_;  // one per channel once negotiated; the kept levels before
    bool unity_ = true;         // every gain is 1.0: buffers pass untouched
};

}  // namespace tq::render
