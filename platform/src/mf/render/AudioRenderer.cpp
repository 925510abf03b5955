// SPDX-License-Identifier: LGPL-2.1-or-later
#include "AudioRenderer.h"

#include "AudioSinkChoice.h"
#include "RenderBin.h"

#include <mferror.h>

namespace tq::render {

// Builds the audio playback bin and answers the volume interface for it. The constructor chains
// the converters, the float capsfilter and the sink, then hooks gain_ onto the capsfilter's source
// pad, so samples are scaled just before the sink. The volume methods pass straight to gain_,
// which the pad's probe shares, so a level set through them applies to the buffers scaled after
// it. TqCreateAudioRenderer turns exceptions from construction into HRESULTs.
AudioRenderer::AudioRenderer() {
    GstElement* caps = MakeElement("capsfilter");
    if (caps) {
        GstCaps* f32 = gst_caps_from_string("audio/x-raw,format=F32LE,layout=interleaved");
        g_object_set(caps, "caps", f32, nullptr);
        gst_caps_unref(f32);
    }
    bin_ = MakeChainBin("tq-audio-renderer",
                        {MakeElement("audioconvert"), MakeElement("audioresample"), MakeElement("scaletempo"),
                         MakeElement("audioconvert"), caps, MakeAudioSink()});
    // caps is not null here: MakeChainBin throws on a null element before this line is reached.
    GstPad* gained = gst_element_get_static_pad(caps, "src");
    ChannelGain::Attach(gain_, gained);
    gst_object_unref(gained);
}

AudioRenderer::~AudioRenderer() {
    if (bin_) gst_object_unref(bin_);
}

HRESULT AudioRenderer::QueryInterface(REFIID riid, void** ppv) {
    return ComQueryInterface(riid, ppv,
                             {{&IID_ITqRenderer, static_cast<ITqRenderer*>(this)},
                              {&IID_IMFAudioStreamVolume, static_cast<IMFAudioStreamVolume*>(this)}});
}

HRESULT AudioRenderer::GetChannelCount(UINT32* count) {
    if (!count) return E_POINTER;
    *count = gain_->ChannelCount();
    // Before the caps arrive the count is 0, so the caller gets both a zero and the error.
    return *count ? S_OK : MF_E_NOT_INITIALIZED;
}

HRESULT AudioRenderer::SetChannelVolume(UINT32 index, const float level) { return gain_->SetOne(index, level); }
HRESULT AudioRenderer::GetChannelVolume(UINT32 index, float* level) { return gain_->GetOne(index, level); }
HRESULT AudioRenderer::SetAllVolumes(UINT32 count, const float* volumes) { return gain_->SetAll(count, volumes); }
HRESULT AudioRenderer::GetAllVolumes(UINT32 count, float* volumes) { return gain_->GetAll(count, volumes); }

}  // namespace tq::render

// Made by the audio renderer's activation object. Any thread; the caller owns the reference.
HRESULT TqCreateAudioRenderer(ITqRenderer** renderer) {
    if (!renderer) return E_POINTER;
    *renderer = nullptr;
    try {
        ComPtr<tq::render::AudioRenderer> made = MakeComObject<tq::render::AudioRenderer>();
        *renderer = made.Detach();
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        // RenderFailure from MakeChainBin lands here, so a missing element and a failed link give
        // the same code.
        return MF_E_TOPO_CODEC_NOT_FOUND;
    }
}
