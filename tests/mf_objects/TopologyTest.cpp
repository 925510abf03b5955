// SPDX-License-Identifier: LGPL-2.1-or-later
// Topologies and their nodes: membership, links both ways, objects and identifiers.
#include "MfTestSupport.h"

namespace {

// EXPECT is used because a fatal ASSERT can only stand in a function returning void. If creation
// fails, the caller gets whatever the pointer holds, possibly null, and goes on.
ComPtr<IMFTopologyNode> NewNode(MF_TOPOLOGY_TYPE type) {
    ComPtr<IMFTopologyNode> node;
    EXPECT_HR(S_OK, MFCreateTopologyNode(type, node.GetAddressOf()));
    return node;
}

// Asserts that up's output `out` leads to down's input `in`, seen from both ends.
void ExpectLinked(IMFTopologyNode* up, DWORD out, IMFTopologyNode* down, DWORD in) {
    ComPtr<IMFTopologyNode> seen;
    // Starts at a value no caller links to, so a GetOutput that succeeds without writing the index
    // is caught.
    DWORD index = 99;
    // ASSERT leaves only this helper. The calling test carries on after a failure here.
    ASSERT_HR(S_OK, up->GetOutput(out, seen.GetAddressOf(), &index));
    EXPECT_EQ(down, seen.Get());
    EXPECT_EQ(in, index);
    // The reference from GetOutput is dropped before the pointer is filled again; plain
    // GetAddressOf would risk leaking it.
    ASSERT_HR(S_OK, down->GetInput(in, seen.ReleaseAndGetAddressOf(), &index));
    EXPECT_EQ(up, seen.Get());
    EXPECT_EQ(out, index);
}

}  // namespace

TEST(Topology, NodesKeepTheirOrderAndMembership) {
    ComPtr<IMFTopology> topology;
    ASSERT_HR(S_OK, MFCreateTopology(topology.GetAddressOf()));
    auto a = NewNode(MF_TOPOLOGY_SOURCESTREAM_NODE);
    auto b = NewNode(MF_TOPOLOGY_OUTPUT_NODE);
    auto c = NewNode(MF_TOPOLOGY_OUTPUT_NODE);
    for (auto* n : {a.Get(), b.Get(), c.Get()}) ASSERT_HR(S_OK, topology->AddNode(n));
    EXPECT_HR(E_INVALIDARG, topology->AddNode(b.Get())) << "a node is in a topology once";
    // One reference is the local b and the other the topology's, which also shows that the refused
    // second AddNode kept none.
    EXPECT_EQ(2u, RefCount(b.Get())) << "the topology holds one reference";
    WORD count = 0;
    EXPECT_HR(S_OK, topology->GetNodeCount(&count));
    EXPECT_EQ(3, count);
    ComPtr<IMFTopologyNode> got;
    // Indexes start at zero, so with three nodes 2 is the last valid one and 3 is already out of
    // range.
    EXPECT_HR(S_OK, topology->GetNode(2, got.GetAddressOf()));
    EXPECT_EQ(c.Get(), got.Get());
    EXPECT_HR(MF_E_INVALIDINDEX, topology->GetNode(3, got.ReleaseAndGetAddressOf()));
    // The pointer was emptied before the failing call, so this checks that the failure wrote
    // nothing into it.
    EXPECT_FALSE(got);

    EXPECT_HR(S_OK, topology->RemoveNode(b.Get()));
    EXPECT_HR(MF_E_NOT_FOUND, topology->RemoveNode(b.Get()));
    // Back to the local reference alone: removal released the topology's, and the failed second
    // removal did not release another.
    EXPECT_EQ(1u, RefCount(b.Get()));
    // With b gone the order is a, c, so c has moved from index 2 to index 1.
    EXPECT_HR(S_OK, topology->GetNode(1, got.GetAddressOf()));
    EXPECT_EQ(c.Get(), got.Get()) << "later nodes move up";
    got.Reset();
    EXPECT_HR(S_OK, topology->Clear());
    EXPECT_HR(S_OK, topology->GetNodeCount(&count));
    EXPECT_EQ(0, count);
    // Clear must release the nodes as well as forget them, which leaves a with just its local
    // reference.
    EXPECT_EQ(1u, RefCount(a.Get()));

    ComPtr<IMFTopology> other;
    ASSERT_HR(S_OK, MFCreateTopology(other.GetAddressOf()));
    TOPOID id1 = 0, id2 = 0;
    EXPECT_HR(S_OK, topology->GetTopologyID(&id1));
    EXPECT_HR(S_OK, other->GetTopologyID(&id2));
    EXPECT_NE(id1, id2);
}

TEST(TopologyNode, ConnectionsAreSeenFromBothEnds) {
    auto source = NewNode(MF_TOPOLOGY_SOURCESTREAM_NODE);
    auto tee = NewNode(MF_TOPOLOGY_TEE_NODE);
    auto out1 = NewNode(MF_TOPOLOGY_OUTPUT_NODE);
    auto out2 = NewNode(MF_TOPOLOGY_OUTPUT_NODE);
    // The graph built here is source 0 to tee 0, then tee 0 to out1 0 and tee 1 to out2 0. The
    // later steps move these links one at a time, so their order matters.
    ASSERT_HR(S_OK, source->ConnectOutput(0, tee.Get(), 0));
    ASSERT_HR(S_OK, tee->ConnectOutput(0, out1.Get(), 0));
    ASSERT_HR(S_OK, tee->ConnectOutput(1, out2.Get(), 0));
    ExpectLinked(source.Get(), 0, tee.Get(), 0);
    ExpectLinked(tee.Get(), 0, out1.Get(), 0);
    ExpectLinked(tee.Get(), 1, out2.Get(), 0);
    DWORD n = 0;
    // The tee has one input but two outputs, so mixing up the two counts would show.
    EXPECT_HR(S_OK, tee->GetInputCount(&n));
    EXPECT_EQ(1u, n);
    EXPECT_HR(S_OK, tee->GetOutputCount(&n));
    EXPECT_EQ(2u, n);

    // Relinking an output drops its old downstream link.
    ASSERT_HR(S_OK, tee->ConnectOutput(1, out1.Get(), 1));
    ComPtr<IMFTopologyNode> seen;
    DWORD index = 0;
    EXPECT_HR(S_OK, out2->GetInputCount(&n));
    // out2 was fed by that one link alone, so its input count falls from 1 to 0 once the tee's
    // output 1 leads elsewhere.
    EXPECT_EQ(0u, n);
    // out1 now has two feeds from the same node: its input 0 from the tee's output 0 and its input
    // 1 from the tee's output 1.
    ExpectLinked(tee.Get(), 1, out1.Get(), 1);
    // Feeding an input that is fed already takes it from its old upstream.
    ASSERT_HR(S_OK, source->ConnectOutput(1, out1.Get(), 0));
    // The tee's output 0 lost its link when source took over out1's input 0. Output 1 is still
    // linked at this point, and the unlinked slot below it answers MF_E_NOT_FOUND.
    EXPECT_HR(MF_E_NOT_FOUND, tee->GetOutput(0, seen.GetAddressOf(), &index));
    ExpectLinked(source.Get(), 1, out1.Get(), 0);

    EXPECT_HR(S_OK, tee->DisconnectOutput(1));
    // Disconnecting is not idempotent: a second call on the same output reports that there is no
    // link left.
    EXPECT_HR(MF_E_NOT_FOUND, tee->DisconnectOutput(1));
    // Input 1 of out1 went with the link just cut, and asking for it is an invalid argument. The
    // unlinked output 0 of the tee answered MF_E_NOT_FOUND instead, so callers must expect either
    // code.
    EXPECT_HR(E_INVALIDARG, out1->GetInput(1, seen.GetAddressOf(), &index));
    EXPECT_HR(E_INVALIDARG, source->ConnectOutput(0, source.Get(), 0)) << "no link to itself";
    EXPECT_HR(E_POINTER, source->ConnectOutput(0, nullptr, 0));
}

TEST(TopologyNode, AGoneUpstreamNodeLeavesNoInputBehind) {
    auto down = NewNode(MF_TOPOLOGY_OUTPUT_NODE);
    {
        auto up = NewNode(MF_TOPOLOGY_SOURCESTREAM_NODE);
        ASSERT_HR(S_OK, up->ConnectOutput(0, down.Get(), 0));
        // The local pointer is one reference and the link is the other.
        EXPECT_EQ(2u, RefCount(down.Get())) << "the upstream end holds the downstream node";
    }
    // Leaving the block destroyed up, which released its hold on down. If the downstream end held
    // a counted reference back, the two would keep each other alive and this count would stay at
    // 2.
    EXPECT_EQ(1u, RefCount(down.Get()));
    DWORD n = 9;
    EXPECT_HR(S_OK, down->GetInputCount(&n));
    // The input entry has to go with the upstream node, or down would be left pointing at a
    // destroyed object.
    EXPECT_EQ(0u, n);
}

TEST(TopologyNode, ObjectTypeIdAndAttributes) {
    auto node = NewNode(MF_TOPOLOGY_OUTPUT_NODE);
    MF_TOPOLOGY_TYPE type = MF_TOPOLOGY_MAX;
    EXPECT_HR(S_OK, node->GetNodeType(&type));
    EXPECT_EQ(MF_TOPOLOGY_OUTPUT_NODE, type);
    ComPtr<IUnknown> object;
    // A node with no object set reports a failure, not success with a null pointer.
    EXPECT_HR(E_FAIL, node->GetObject(object.GetAddressOf()));
    ComPtr<IMFAttributes> thing;
    ASSERT_HR(S_OK, MFCreateAttributes(thing.GetAddressOf(), 0));
    ASSERT_HR(S_OK, node->SetObject(thing.Get()));
    EXPECT_EQ(2u, RefCount(thing.Get()));
    ASSERT_HR(S_OK, node->GetObject(object.GetAddressOf()));
    // Both sides are compared as IUnknown pointers, so the node must return the very object it was
    // given.
    EXPECT_EQ(static_cast<IUnknown*>(thing.Get()), object.Get());
    // GetObject returned a counted reference. It is released here so that the count below shows
    // only what SetObject(nullptr) gives up.
    object.Reset();
    ASSERT_HR(S_OK, node->SetObject(nullptr));
    EXPECT_EQ(1u, RefCount(thing.Get()));

    auto other = NewNode(MF_TOPOLOGY_OUTPUT_NODE);
    TOPOID a = 0, b = 0;
    EXPECT_HR(S_OK, node->GetTopoNodeID(&a));
    EXPECT_HR(S_OK, other->GetTopoNodeID(&b));
    EXPECT_NE(a, b);
    // An identifier may be overwritten, even with one that another node already carries; neither
    // node is in a topology here.
    EXPECT_HR(S_OK, other->SetTopoNodeID(a));
    EXPECT_HR(S_OK, other->GetTopoNodeID(&b));
    EXPECT_EQ(a, b);

    EXPECT_HR(S_OK, node->SetUINT32(MF_TOPONODE_STREAMID, 0));
    // Starts away from zero, so the stored 0 has to come from GetUINT32 and a zero value is seen
    // to count as set.
    UINT32 id = 5;
    EXPECT_HR(S_OK, node->GetUINT32(MF_TOPONODE_STREAMID, &id));
    EXPECT_EQ(0u, id);
    ComPtr<IMFTopologyNode> bad;
    // The cast passes a number that names no node type, and creation must refuse it.
    EXPECT_HR(E_INVALIDARG, MFCreateTopologyNode(static_cast<MF_TOPOLOGY_TYPE>(7), bad.GetAddressOf()));
}

TEST(Descriptors, ScriptedStreamsAndPresentation) {
    ComPtr<IMFMediaType> audio, video;
    ASSERT_HR(S_OK, MFCreateMediaType(audio.GetAddressOf()));
    ASSERT_HR(S_OK, MFCreateMediaType(video.GetAddressOf()));
    audio->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Audio);
    video->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Video);
    IMFMediaType* types[] = {audio.Get(), video.Get()};
    ComPtr<IMFStreamDescriptor> sd;
    // 7 is the stream identifier and 2 the length of the types array, whose order decides which
    // type is current at first.
    ASSERT_HR(S_OK, MFCreateStreamDescriptor(7, 2, types, sd.GetAddressOf()));
    DWORD id = 0;
    EXPECT_HR(S_OK, sd->GetStreamIdentifier(&id));
    EXPECT_EQ(7u, id);
    ComPtr<IMFMediaTypeHandler> handler;
    ASSERT_HR(S_OK, sd->GetMediaTypeHandler(handler.GetAddressOf()));
    DWORD count = 0;
    EXPECT_HR(S_OK, handler->GetMediaTypeCount(&count));
    EXPECT_EQ(2u, count);
    GUID major{};
    EXPECT_HR(S_OK, handler->GetMajorType(&major));
    EXPECT_TRUE(major == MFMediaType_Audio) << "the first type is current";
    EXPECT_HR(S_OK, handler->SetCurrentMediaType(video.Get()));
    // The major type is read from the current media type, so it follows the change from audio to
    // video.
    EXPECT_HR(S_OK, handler->GetMajorType(&major));
    EXPECT_TRUE(major == MFMediaType_Video);
    ComPtr<IMFMediaType> stranger;
    ASSERT_HR(S_OK, MFCreateMediaType(stranger.GetAddressOf()));
    stranger->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Subtitle);
    // A type whose major type matches none of the listed ones cannot become current.
    EXPECT_HR(MF_E_INVALIDMEDIATYPE, handler->SetCurrentMediaType(stranger.Get()));

    IMFStreamDescriptor* streams[] = {sd.Get()};
    ComPtr<IMFPresentationDescriptor> pd;
    ASSERT_HR(S_OK, MFCreatePresentationDescriptor(1, streams, pd.GetAddressOf()));
    // Starts as TRUE so that the FALSE expected below must have been written by the call: a stream
    // is not selected in a new presentation descriptor.
    BOOL selected = TRUE;
    ComPtr<IMFStreamDescriptor> back;
    ASSERT_HR(S_OK, pd->GetStreamDescriptorByIndex(0, &selected, back.GetAddressOf()));
    EXPECT_EQ(sd.Get(), back.Get());
    EXPECT_FALSE(selected);
    // A stream descriptor needs at least one media type, so a count of zero is refused even with a
    // valid array.
    EXPECT_HR(E_INVALIDARG, MFCreateStreamDescriptor(1, 0, types, sd.ReleaseAndGetAddressOf()));
}

TEST(AsyncResult, HoldsItsPartsAndStatus) {
    ComPtr<IMFAttributes> object, state;
    ASSERT_HR(S_OK, MFCreateAttributes(object.GetAddressOf(), 0));
    ASSERT_HR(S_OK, MFCreateAttributes(state.GetAddressOf(), 0));
    ComPtr<IMFAsyncResult> result;
    // The callback may be null; the object and the state are each held by one reference.
    ASSERT_HR(S_OK, MFCreateAsyncResult(object.Get(), nullptr, state.Get(), result.GetAddressOf()));
    EXPECT_EQ(2u, RefCount(object.Get()));
    EXPECT_EQ(2u, RefCount(state.Get()));
    EXPECT_HR(S_OK, result->GetStatus());
    EXPECT_HR(S_OK, result->SetStatus(E_ABORT));
    // GetStatus returns the stored status as its own result, so E_ABORT here is the value set
    // above and not a failure of the call.
    EXPECT_HR(E_ABORT, result->GetStatus());
    // This getter lends its pointer without a reference, so the caller must not release it.
    // GetState below returns a counted one.
    EXPECT_EQ(static_cast<IUnknown*>(state.Get()), result->GetStateNoAddRef());
    ComPtr<IUnknown> got;
    EXPECT_HR(S_OK, result->GetObject(got.GetAddressOf()));
    EXPECT_EQ(static_cast<IUnknown*>(object.Get()), got.Get());
    EXPECT_HR(S_OK, result->GetState(got.ReleaseAndGetAddressOf()));
    EXPECT_EQ(static_cast<IUnknown*>(state.Get()), got.Get());
    // got still holds the state, so it must let go before the counts can fall to 1.
    got.Reset();
    result.Reset();
    EXPECT_EQ(1u, RefCount(object.Get()));
    EXPECT_EQ(1u, RefCount(state.Get()));
    ASSERT_HR(S_OK, MFCreateAsyncResult(nullptr, nullptr, nullptr, result.GetAddressOf()));
    // A result may be made with no parts at all, but asking for an absent object or state is then
    // an error.
    EXPECT_HR(E_POINTER, result->GetObject(got.GetAddressOf()));
    EXPECT_HR(E_POINTER, result->GetState(got.GetAddressOf()));
}
