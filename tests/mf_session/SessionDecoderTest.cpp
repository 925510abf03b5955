// SPDX-License-Identifier: LGPL-2.1-or-later
// The session decodes each stream with the decoder GStreamer ranks first for it, whatever the
// renderers take: the audio renderer converts any samples it is given.
#include "SessionTestSupport.h"

#include <gst/gst.h>

#include <string>

namespace {

// The renderer behind the topology's output node of that major type; null when none.
ComPtr<ITqRenderer> RendererOf(IMFTopology* topology, const GUID& major) {
    WORD count = 0;
    topology->GetNodeCount(&count);
    for (WORD i = 0; i < count; ++i) {
        ComPtr<IMFTopologyNode> node;
        MF_TOPOLOGY_TYPE type = MF_TOPOLOGY_MAX;
        if (FAILED(topology->GetNode(i, node.GetAddressOf())) || FAILED(node->GetNodeType(&type)) ||
            type != MF_TOPOLOGY_SOURCESTREAM_NODE)
            continue;
        ComPtr<IMFStreamDescriptor> stream;
        ComPtr<IMFMediaTypeHandler> handler;
        GUID streamMajor = GUID_NULL;
        ComPtr<IMFTopologyNode> output;
        DWORD input = 0;
        ComPtr<IUnknown> object;
        ComPtr<ITqRenderer> renderer;
        if (SUCCEEDED(node->GetUnknown(MF_TOPONODE_STREAM_DESCRIPTOR, IID_IMFStreamDescriptor,
                                       reinterpret_cast<void**>(stream.GetAddressOf()))) &&
            SUCCEEDED(stream->GetMediaTypeHandler(handler.GetAddressOf())) &&
            SUCCEEDED(handler->GetMajorType(&streamMajor)) && streamMajor == major &&
            SUCCEEDED(node->GetOutput(0, output.GetAddressOf(), &input)) &&
            SUCCEEDED(output->GetObject(object.GetAddressOf())) && SUCCEEDED(object.As(IID_ITqRenderer, &renderer)))
            return renderer;
    }
    return nullptr;
}

// The top of the pipeline that holds element.
GstObject* TopOf(GstElement* element) {
    auto* top = static_cast<GstObject*>(gst_object_ref(element));
    while (GstObject* parent = gst_object_get_parent(top)) {
        gst_object_unref(top);
        top = parent;
    }
    return top;
}

// The first element of the pipeline that holds sink whose factory is of that type; a new
// reference, or null.
GstElement* FindInPipeline(GstElement* sink, GstElementFactoryListType type) {
    GstObject* top = TopOf(sink);
    GstElement* found = nullptr;
    GstIterator* it = gst_bin_iterate_recurse(GST_BIN(top));
    GValue item = G_VALUE_INIT;
    while (!found && gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        auto* element = static_cast<GstElement*>(g_value_get_object(&item));
        GstElementFactory* factory = gst_element_get_factory(element);
        if (factory && gst_element_factory_list_is_type(factory, type))
            found = static_cast<GstElement*>(gst_object_ref(element));
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    gst_object_unref(top);
    return found;
}

struct Decoders {
    std::string plugged;    // the factory of the audio decoder in the pipeline
    std::string firstRank;  // the audio decoder of the highest rank for the caps it was given
};

// The audio decoder in the pipeline that holds sink, and the one GStreamer ranks first for its caps.
Decoders AudioDecodersAround(GstElement* sink) {
    Decoders found;
    GstElement* decoder = FindInPipeline(sink, GST_ELEMENT_FACTORY_TYPE_DECODER | GST_ELEMENT_FACTORY_TYPE_MEDIA_AUDIO);
    if (!decoder) return found;
    found.plugged = GST_OBJECT_NAME(gst_element_get_factory(decoder));
    GstPad* pad = gst_element_get_static_pad(decoder, "sink");
    GstCaps* caps = gst_pad_get_current_caps(pad);
    GList* all = gst_element_factory_list_get_elements(
        GST_ELEMENT_FACTORY_TYPE_DECODER | GST_ELEMENT_FACTORY_TYPE_MEDIA_AUDIO, GST_RANK_MARGINAL);
    GList* accepting = caps ? gst_element_factory_list_filter(all, caps, GST_PAD_SINK, FALSE) : nullptr;
    accepting = g_list_sort(accepting, gst_plugin_feature_rank_compare_func);
    if (accepting) found.firstRank = GST_OBJECT_NAME(accepting->data);
    gst_plugin_feature_list_free(accepting);
    gst_plugin_feature_list_free(all);
    if (caps) gst_caps_unref(caps);
    gst_object_unref(pad);
    gst_object_unref(decoder);
    return found;
}

using SessionDecoderTest = SessionTest;

// AAC: libav's decoder, GStreamer's first, gives planar samples, which no audio sink takes as
// they are; faad, of a lower rank, gives interleaved ones.
TEST_F(SessionDecoderTest, AudioGoesToTheDecoderOfTheHighestRank) {
    LoadAndWaitReady("audio_only.m4a", RendererKind::Fake);
    StartAndWait();
    ComPtr<ITqRenderer> audio = RendererOf(media_.topology.Get(), MFMediaType_Audio);
    ASSERT_TRUE(audio);
    const Decoders decoders = AudioDecodersAround(audio->SinkElement());
    ASSERT_FALSE(decoders.plugged.empty()) << "no audio decoder in the pipeline";
    EXPECT_EQ(decoders.firstRank, decoders.plugged);
}

struct ThreadsCase {
    const char* fixture;
    int threads;
};

class SessionDecoderThreadsTest : public SessionTest, public ::testing::WithParamInterface<ThreadsCase> {};

// Frame threads pay off from high definition on; a smaller picture decodes on one thread.
TEST_P(SessionDecoderThreadsTest, VideoDecodesOnThreadsForItsSize) {
    LoadAndWaitReady(GetParam().fixture, RendererKind::Fake);
    StartAndWait();
    ComPtr<ITqRenderer> video = RendererOf(media_.topology.Get(), MFMediaType_Video);
    ASSERT_TRUE(video);
    GstElement* decoder =
        FindInPipeline(video->SinkElement(), GST_ELEMENT_FACTORY_TYPE_DECODER | GST_ELEMENT_FACTORY_TYPE_MEDIA_VIDEO);
    ASSERT_NE(decoder, nullptr);
    int threads = 0;
    g_object_get(decoder, "max-threads", &threads, nullptr);
    gst_object_unref(decoder);
    EXPECT_EQ(GetParam().threads, threads);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SessionDecoderThreadsTest,
                         ::testing::Values(ThreadsCase{"video_only.mp4", 1}, ThreadsCase{"hd_video.mp4", 4}));

}  // namespace
