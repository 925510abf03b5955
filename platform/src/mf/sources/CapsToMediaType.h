// SPDX-License-Identifier: LGPL-2.1-or-later
// Media types from GStreamer caps, by one table: major type, subtype, whether the format is
// compressed (everything but raw audio and raw video), and the audio and video attributes the
// caps state. Attributes the caps do not state are left out rather than guessed.
#pragma once

#include "mf/objects/ComObject.h"

#include <gst/gst.h>
#include <mfapi.h>

// Streams that are neither audio, video nor subtitles.
TQ_DEFINE_GUID(TqMediaType_Other, 0x5b51c5a8, 0x7b22, 0x45d8, 0x8c, 0xa3, 0xdd, 0x1e, 0x34, 0xf0, 0x60, 0xb6);
// Subtypes of formats that no known subtype names.
TQ_DEFINE_GUID(TqAudioFormat_Other, 0xb4d1f69a, 0xd7bb, 0x4d0c, 0x98, 0x17, 0xcf, 0xdb, 0xc0, 0x10, 0xfc, 0x8b);
TQ_DEFINE_GUID(TqVideoFormat_Other, 0x20718022, 0x7405, 0x4335, 0xae, 0x49, 0x67, 0xe1, 0x41, 0x49, 0x9b, 0xbd);
TQ_DEFINE_GUID(TqSubtitleFormat_Other, 0xe64eb54c, 0x98ac, 0x492d, 0xaa, 0x93, 0x24, 0x72, 0x8a, 0x2b, 0xfe, 0x94);

// What discovery knows about an audio stream beyond its caps; 0 for unknown. Used only where
// the caps leave the value out (depth only for lossless formats).
struct AudioStreamFacts {
    UINT32 channels = 0;
    UINT32 rate = 0;
    UINT32 depth = 0;
};

// A new media type for the first structure of caps; a type of major type TqMediaType_Other for
// null or empty caps. Any thread; throws std::bad_alloc when memory runs out.
ComPtr<IMFMediaType> MediaTypeFromCaps(const GstCaps* caps, const AudioStreamFacts& facts = {});
