// SPDX-License-Identifier: LGPL-2.1-or-later
// The demo hosts' sample clip: colour bars with a ball moving over them and a tone, 10 s of
// H.264 and AAC in MP4, made with GStreamer's encoders. The same arguments serve gst-launch-1.0
// on Linux and on Windows. The video is 4:2:0, which every H.264 decoder plays (x264 would
// otherwise keep the compositor's 4:4:4).
#pragma once

#include <string>
#include <vector>

// The arguments after "gst-launch-1.0" that write the clip to `location`.
std::vector<std::string> SampleClipPipeline(const std::string& location);
