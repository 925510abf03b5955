// SPDX-License-Identifier: LGPL-2.1-or-later
#include "TopologyNode.h"

#include <mfapi.h>

#include <atomic>

namespace {

// Node identifiers are unique in the process.
TOPOID NextNodeId() {
    // Counts separately from the topology ids, so a node and a topology can carry the same number.
    static std::atomic<TOPOID> next{1};
    return next++;
}

// A slot past the end grows the list; trailing empty slots are trimmed so that the count is
// one past the last connected index.
template <class T, class Empty>
void Trim(std::vector<T>& v, Empty empty) {
    while (!v.empty() && empty(v.back())) v.pop_back();
}

}  // namespace

TopologyNode::TopologyNode(MF_TOPOLOGY_TYPE type) : type_(type), id_(NextNodeId()) {}

TopologyNode::~TopologyNode() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Clears the plain back pointers that downstream nodes hold to this one. The size is read anew
    // on each pass because disconnecting trims the list: with outputs 0 and 2 linked, pass 0
    // leaves three slots, pass 1 does nothing, and pass 2 empties the list and ends the loop.
    for (DWORD i = 0; i < outputs_.size(); ++i) DisconnectOutputLocked(i);
}

HRESULT TopologyNode::QueryInterface(REFIID riid, void** ppv) {
    return ComQueryInterface(riid, ppv,
                             {{&IID_IMFTopologyNode, static_cast<IMFTopologyNode*>(this)},
                              {&IID_IMFAttributes, static_cast<IMFAttributes*>(this)}});
}

HRESULT TopologyNode::SetObject(IUnknown* object) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A null object empties the slot, after which GetObject returns E_FAIL.
    object_ = ComPtr<IUnknown>(object);
    return S_OK;
}

HRESULT TopologyNode::GetObject(IUnknown** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!object_) return E_FAIL;
    return ComReturn(object_, object);
}

HRESULT TopologyNode::GetNodeType(MF_TOPOLOGY_TYPE* type) {
    if (!type) return E_POINTER;
    *type = type_;
    return S_OK;
}

HRESULT TopologyNode::GetTopoNodeID(TOPOID* id) {
    if (!id) return E_POINTER;
    // Locked, unlike the type, because SetTopoNodeID can change the id later.
    std::lock_guard<std::mutex> lock(mutex_);
    *id = id_;
    return S_OK;
}

HRESULT TopologyNode::SetTopoNodeID(TOPOID id) {
    std::lock_guard<std::mutex> lock(mutex_);
    id_ = id;
    return S_OK;
}

HRESULT TopologyNode::GetInputCount(DWORD* count) {
    if (!count) return E_POINTER;
    std::lock_guard<std::mutex> lock(mutex_);
    *count = static_cast<DWORD>(inputs_.size());
    return S_OK;
}

HRESULT TopologyNode::GetOutputCount(DWORD* count) {
    if (!count) return E_POINTER;
    std::lock_guard<std::mutex> lock(mutex_);
    *count = static_cast<DWORD>(outputs_.size());
    return S_OK;
}

// An index that is out of range or empty is ignored, which lets the destructor and ConnectOutput
// call this unchecked. The downstream mutex is taken while the caller holds this node's, in the
// upstream-first order.
void TopologyNode::DisconnectOutputLocked(DWORD outputIndex) {
    if (outputIndex >= outputs_.size() || !outputs_[outputIndex].node) return;
    // Holds the downstream node until the function returns. If this was its last reference,
    // releasing it earlier would destroy the node while its own mutex is locked below.
    ComPtr<TopologyNode> down = std::move(outputs_[outputIndex].node);
    {
        std::lock_guard<std::mutex> downLock(down->mutex_);
        DWORD in = outputs_[outputIndex].input;
        // The input is cleared only while it still names this node, so a link made by another
        // upstream node stays.
        if (in < down->inputs_.size() && down->inputs_[in].node == this) down->inputs_[in] = Input{};
        Trim(down->inputs_, [](const Input& i) { return i.node == nullptr; });
    }
    outputs_[outputIndex] = Output{};
    Trim(outputs_, [](const Output& o) { return !o.node; });
}

// Links output outputIndex to the downstream node's input, replacing what either end was
// linked to. Only nodes made by MFCreateTopologyNode can be linked (E_INVALIDARG otherwise).
HRESULT TopologyNode::ConnectOutput(DWORD outputIndex, IMFTopologyNode* downstream, DWORD inputIndexOnDownstream) {
    if (!downstream) return E_POINTER;
    auto* down = dynamic_cast<TopologyNode*>(downstream);
    // A node linked to itself would have to lock the same mutex twice further down.
    if (!down || down == this) return E_INVALIDARG;
    // Whoever feeds that input now gives it up first (its lock, then the downstream's).
    ComPtr<TopologyNode> previous;
    DWORD previousOutput = 0;
    {
        std::lock_guard<std::mutex> downLock(down->mutex_);
        if (inputIndexOnDownstream < down->inputs_.size() && down->inputs_[inputIndexOnDownstream].node) {
            previous = ComPtr<TopologyNode>(down->inputs_[inputIndexOnDownstream].node);
            previousOutput = down->inputs_[inputIndexOnDownstream].output;
        }
    }
    // Called with neither lock held, because it takes the previous node's mutex and then the
    // downstream's. The previous node may also be this one, when the input moves from one of its
    // outputs to another.
    if (previous) previous->DisconnectOutput(previousOutput);
    std::lock_guard<std::mutex> lock(mutex_);
    DisconnectOutputLocked(outputIndex);
    // Must follow the disconnect, which may have trimmed the list: relinking output 2 when it is
    // the only one linked shrinks the list to 0, and this grows it back to 3 with slots 0 and 1
    // empty.
    if (outputs_.size() <= outputIndex) outputs_.resize(outputIndex + 1);
    outputs_[outputIndex] = Output{ComPtr<TopologyNode>(down), inputIndexOnDownstream};
    // Taken only now because DisconnectOutputLocked may have locked this same downstream node.
    std::lock_guard<std::mutex> downLock(down->mutex_);
    if (down->inputs_.size() <= inputIndexOnDownstream) down->inputs_.resize(inputIndexOnDownstream + 1);
    down->inputs_[inputIndexOnDownstream] = Input{this, outputIndex};
    return S_OK;
}

HRESULT TopologyNode::DisconnectOutput(DWORD outputIndex) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Checked here because the locked helper skips an unlinked output silently, while callers of
    // this method are told.
    if (outputIndex >= outputs_.size() || !outputs_[outputIndex].node) return MF_E_NOT_FOUND;
    DisconnectOutputLocked(outputIndex);
    return S_OK;
}

HRESULT TopologyNode::GetInput(DWORD inputIndex, IMFTopologyNode** upstream, DWORD* outputIndexOnUpstream) {
    if (!upstream || !outputIndexOnUpstream) return E_POINTER;
    *upstream = nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    // Past the end and unlinked are different errors: with only input 2 linked, index 1 gives
    // MF_E_NOT_FOUND and index 3 gives E_INVALIDARG.
    if (inputIndex >= inputs_.size()) return E_INVALIDARG;
    if (!inputs_[inputIndex].node) return MF_E_NOT_FOUND;
    *outputIndexOnUpstream = inputs_[inputIndex].output;
    return ComReturn(ComPtr<TopologyNode>(inputs_[inputIndex].node), upstream);
}

HRESULT TopologyNode::GetOutput(DWORD outputIndex, IMFTopologyNode** downstream, DWORD* inputIndexOnDownstream) {
    if (!downstream || !inputIndexOnDownstream) return E_POINTER;
    *downstream = nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    if (outputIndex >= outputs_.size()) return E_INVALIDARG;
    if (!outputs_[outputIndex].node) return MF_E_NOT_FOUND;
    *inputIndexOnDownstream = outputs_[outputIndex].input;
    return ComReturn(outputs_[outputIndex].node, downstream);
}

// Makes an unconnected node of the given type with a process-unique identifier. Any thread;
// the caller owns the returned reference.
HRESULT WINAPI MFCreateTopologyNode(MF_TOPOLOGY_TYPE type, IMFTopologyNode** node) {
    if (!node) return E_POINTER;
    *node = nullptr;
    // The node types are consecutive values from output (0) to tee (3), so one range test covers
    // them.
    if (type < MF_TOPOLOGY_OUTPUT_NODE || type > MF_TOPOLOGY_TEE_NODE) return E_INVALIDARG;
    try {
        *node = MakeComObject<TopologyNode>(type).Detach();
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}
