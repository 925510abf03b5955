// SPDX-License-Identifier: LGPL-2.1-or-later
// A node of a topology: its type, its object, its attributes and its connections.
//
// A node holds its downstream nodes (outputs) by reference and its upstream nodes (inputs) by
// plain pointer: the upstream end of a link keeps the downstream end alive, and a node
// disconnects its outputs when it goes, so no input pointer outlives its node.
//
// Thread safety: object and connections are guarded by mutex_. Lock order: an upstream node's
// mutex before its downstream node's.
#pragma once

#include "AttributesImpl.h"
#include "ComObject.h"

#include <mfidl.h>

#include <mutex>
#include <vector>

class TopologyNode final : public ComObject<AttributesImpl<IMFTopologyNode>> {
public:
    explicit TopologyNode(MF_TOPOLOGY_TYPE type);
    ~TopologyNode() override;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    HRESULT STDMETHODCALLTYPE SetObject(IUnknown* object) override;
    HRESULT STDMETHODCALLTYPE GetObject(IUnknown** object) override;
    HRESULT STDMETHODCALLTYPE GetNodeType(MF_TOPOLOGY_TYPE* type) override;
    HRESULT STDMETHODCALLTYPE GetTopoNodeID(TOPOID* id) override;
    HRESULT STDMETHODCALLTYPE SetTopoNodeID(TOPOID id) override;
    HRESULT STDMETHODCALLTYPE GetInputCount(DWORD* count) override;
    HRESULT STDMETHODCALLTYPE GetOutputCount(DWORD* count) override;
    HRESULT STDMETHODCALLTYPE ConnectOutput(DWORD outputIndex, IMFTopologyNode* downstream,
                                            DWORD inputIndexOnDownstream) override;
    HRESULT STDMETHODCALLTYPE DisconnectOutput(DWORD outputIndex) override;
    HRESULT STDMETHODCALLTYPE GetInput(DWORD inputIndex, IMFTopologyNode** upstream,
                                       DWORD* outputIndexOnUpstream) override;
    HRESULT STDMETHODCALLTYPE GetOutput(DWORD outputIndex, IMFTopologyNode** downstream,
                                        DWORD* inputIndexOnDownstream) override;

private:
    struct Output {
        ComPtr<TopologyNode> node;
        DWORD input = 0;
    };
    struct Input {
        TopologyNode* node = nullptr;
        DWORD output = 0;
    };
    // Drops the link of one output (both ends). Caller holds mutex_.
    void DisconnectOutputLocked(DWORD outputIndex);

    // Immutable after construction.
    const MF_TOPOLOGY_TYPE type_;
    // Guarded by mutex_.
    std::mutex mutex_;
    TOPOID id_;
    ComPtr<IUnknown> object_;
    std::vector<Output> outputs_;  // an empty node marks an unconnected index
    std::vector<Input> inputs_;
};
