/*
 * Lists the arguments of a pipeline in which two video sources meet in the compositor "mix", and
 * the encoded video and audio meet in "mux" before the file is written.
 */
#include "SampleClipPipeline.h"

std::vector<std::string> SampleClipPipeline(const std::string& location) {
    // 300 frames at 30 per second last 10 s; 470 audio buffers of GStreamer's default 1024 samples
    // at 48000 Hz last about 10.03 s.
    return {"-q", "videotestsrc", "num-buffers=300", "pattern=smpte", "!",
            "video/x-raw,width=640,height=480,framerate=30/1", "!", "mix.sink_0", "videotestsrc",
            "num-buffers=300", "pattern=ball", "background-color=0x00000000", "!",
            "video/x-raw,width=640,height=480,framerate=30/1", "!", "videoconvert", "!",
            "video/x-raw,format=BGRA", "!", "mix.sink_1", "compositor", "name=mix", "!", "videoconvert", "!",
            "video/x-raw,format=I420", "!", "x264enc", "speed-preset=ultrafast", "!", "h264parse", "!", "mux.", "audiotestsrc",
            "num-buffers=470", "wave=sine", "freq=440", "volume=0.3", "!", "audio/x-raw,rate=48000,channels=2",
            "!", "avenc_aac", "!", "aacparse", "!", "mux.", "mp4mux", "name=mux", "!", "filesink",
            "location=" + location};
}
