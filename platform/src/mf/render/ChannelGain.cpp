// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ChannelGain.h"

#include <gst/audio/audio.h>
#include <mferror.h>

#include <algorithm>

namespace tq::render {

namespace {

// Levels before negotiation may name channels up to this index.
constexpr UINT32 kMaxChannels = 64;

bool InRange(float level) { return level >= 0.0f && level <= 1.0f; }

// FIXME: buffer lists pass unscaled; audioconvert, the element before us, pushes single buffers.

bool AllUnity(const std::vector<float>& gains) {
    return std::all_of(gains.begin(), gains.end(), [](float g) { return g == 1.0f; });
}

}  // namespace

using GainRef = std::shared_ptr<ChannelGain>;

void ChannelGain::Attach(const GainRef& gain, GstPad* pad) {
    // The probe owns a heap copy of the shared_ptr, deleted by the notify when the probe goes
    // away, so the gain outlives its renderer while the pad can still call OnProbe.
    gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                      &ChannelGain::OnProbe, new GainRef(gain), [](gpointer p) { delete static_cast<GainRef*>(p); });
}

// Streaming thread. Never throws: a buffer that cannot be scaled passes as it is.
GstPadProbeReturn ChannelGain::OnProbe(GstPad*, GstPadProbeInfo* info, gpointer self) {
    ChannelGain* gain = static_cast<GainRef*>(self)->get();
    if (info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
        GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
            GstCaps* caps = nullptr;
            gst_event_parse_caps(event, &caps);
            // The resize in OnCaps can throw, and an exception must not unwind through GStreamer's
            // C code.
            try {
                gain->OnCaps(caps);
            } catch (...) {
            }
        }
        return GST_PAD_PROBE_OK;
    }
    if (info->type & GST_PAD_PROBE_TYPE_BUFFER) {
        try {
            // Scale may return a different buffer, so the result goes back into the probe info;
            // the pad then pushes that one and not the old pointer, whose reference was given up.
            GST_PAD_PROBE_INFO_DATA(info) = gain->Scale(GST_PAD_PROBE_INFO_BUFFER(info));
        } catch (...) {
        }
    }
    return GST_PAD_PROBE_OK;
}

void ChannelGain::OnCaps(GstCaps* caps) {
    GstAudioInfo audio;
    if (!caps || !gst_audio_info_from_caps(&audio, caps)) return;
    std::lock_guard<std::mutex> lock(mutex_);
    channels_ = static_cast<UINT32>(GST_AUDIO_INFO_CHANNELS(&audio));
    // Kept levels survive by index: {0.5} with stereo caps becomes {0.5, 1.0}, while {0.5, 0.2,
    // 0.8} is cut to its first two. gains_ now matches channels_ in size, which Scale and GetAll
    // rely on.
    gains_.resize(channels_, 1.0f);
    unity_ = AllUnity(gains_);
}

GstBuffer* ChannelGain::Scale(GstBuffer* buffer) {
    // Scaled under the lock: the host changes levels rarely, and a copy of the gains per buffer
    // would allocate on the streaming thread.
    std::lock_guard<std::mutex> lock(mutex_);
    // Until the channels are known, the number of kept levels says nothing of the frame size, so
    // the buffer passes unscaled.
    if (unity_ || channels_ == 0) return buffer;
    const std::vector<float>& gains = gains_;
    // Takes over our reference and copies the buffer if it is shared, so other holders keep their
    // unscaled samples.
    buffer = gst_buffer_make_writable(buffer);
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READWRITE)) return buffer;
    auto* samples = reinterpret_cast<float*>(map.data);
    const size_t channels = gains.size();
    // Whole frames only: 4096 bytes of stereo give 4096 / (4 * 2) = 512 frames.
    const size_t frames = map.size / (sizeof(float) * channels);
    for (size_t f = 0; f < frames; ++f, samples += channels) {
        for (size_t c = 0; c < channels; ++c) samples[c] *= gains[c];
    }
    gst_buffer_unmap(buffer, &map);
    return buffer;
}

UINT32 ChannelGain::ChannelCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return channels_;
}

HRESULT ChannelGain::SetAll(UINT32 count, const float* levels) {
    if (!levels) return E_POINTER;
    if (!std::all_of(levels, levels + count, InRange)) return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(mutex_);
    // Once negotiated the count must match exactly; before that, 1 to 64 levels are kept for
    // OnCaps to fit.
    if (channels_ ? count != channels_ : (count == 0 || count > kMaxChannels)) return E_INVALIDARG;
    gains_.assign(levels, levels + count);
    unity_ = AllUnity(gains_);
    return S_OK;
}

HRESULT ChannelGain::GetAll(UINT32 count, float* levels) {
    if (!levels) return E_POINTER;
    std::lock_guard<std::mutex> lock(mutex_);
    if (channels_ == 0) return MF_E_NOT_INITIALIZED;
    if (count != channels_) return E_INVALIDARG;
    std::copy(gains_.begin(), gains_.end(), levels);
    return S_OK;
}

HRESULT ChannelGain::SetOne(UINT32 index, float level) {
    if (!InRange(level)) return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(mutex_);
    if (channels_ ? index >= channels_ : index >= kMaxChannels) return E_INVALIDARG;
    // Grows only before negotiation, since afterwards index is below the size: index 2 on an empty
    // vector gives {1.0, 1.0, level}.
    if (index >= gains_.size()) gains_.resize(index + 1, 1.0f);
    gains_[index] = level;
    // Checked over all gains, so that setting the last lowered channel back to 1.0 lets Scale skip
    // its work again.
    unity_ = AllUnity(gains_);
    return S_OK;
}

HRESULT ChannelGain::GetOne(UINT32 index, float* level) {
    if (!level) return E_POINTER;
    std::lock_guard<std::mutex> lock(mutex_);
    if (channels_ == 0) return MF_E_NOT_INITIALIZED;
    if (index >= channels_) return E_INVALIDARG;
    *level = gains_[index];
    return S_OK;
}

}  // namespace tq::render
