// SPDX-License-Identifier: LGPL-2.1-or-later
#include "Topology.h"

#include <mfapi.h>

#include <algorithm>
#include <atomic>

namespace {

// Keeps an ordered list of nodes under one mutex and numbers each topology from a process-wide
// atomic counter starting at 1, so topologies made on several threads at once get different ids.
// Nodes are told apart by interface pointer. An index is a position in the list, so removing a
// node moves the later ones down by one.
TOPOID NextTopologyId() {
    static std::atomic<TOPOID> next{1};
    return next++;
}

}  // namespace

Topology::Topology() : id_(NextTopologyId()) {}

HRESULT Topology::QueryInterface(REFIID riid, void** ppv) {
    return ComQueryInterface(
        riid, ppv,
        {{&IID_IMFTopology, static_cast<IMFTopology*>(this)}, {&IID_IMFAttributes, static_cast<IMFAttributes*>(this)}});
}

HRESULT Topology::GetTopologyID(TOPOID* id) {
    if (!id) return E_POINTER;
    *id = id_;
    return S_OK;
}

// A node is in a topology at most once (E_INVALIDARG for a second add).
HRESULT Topology::AddNode(IMFTopologyNode* node) {
    if (!node) return E_POINTER;
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& n : nodes_)
        if (n.Get() == node) return E_INVALIDARG;
    // GetNodeCount reports a WORD, so the list stops at 65535 nodes: with 65534 present an add
    // succeeds, with 65535 it fails.
    if (nodes_.size() >= 0xFFFF) return E_INVALIDARG;
    nodes_.emplace_back(node);
    return S_OK;
}

HRESULT Topology::RemoveNode(IMFTopologyNode* node) {
    if (!node) return E_POINTER;
    ComPtr<IMFTopologyNode> removed;  // released after the lock is dropped
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find_if(nodes_.begin(), nodes_.end(), [&](const auto& n) { return n.Get() == node; });
    if (it == nodes_.end()) return MF_E_NOT_FOUND;
    // Takes the reference out first, so that erase does not release the node while mutex_ is held.
    removed = std::move(*it);
    nodes_.erase(it);
    return S_OK;
}

HRESULT Topology::GetNodeCount(WORD* count) {
    if (!count) return E_POINTER;
    std::lock_guard<std::mutex> lock(mutex_);
    *count = static_cast<WORD>(nodes_.size());
    return S_OK;
}

HRESULT Topology::GetNode(WORD index, IMFTopologyNode** node) {
    if (!node) return E_POINTER;
    *node = nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    if (index >= nodes_.size()) return MF_E_INVALIDINDEX;
    return ComReturn(nodes_[index], node);
}

HRESULT Topology::Clear() {
    // Declared before the lock so that it is destroyed after the unlock: releasing the nodes,
    // which may run their destructors, happens without mutex_.
    std::vector<ComPtr<IMFTopologyNode>> removed;
    std::lock_guard<std::mutex> lock(mutex_);
    removed.swap(nodes_);
    return S_OK;
}

// Makes an empty topology with a process-unique identifier. Any thread; the caller owns the
// returned reference.
HRESULT WINAPI MFCreateTopology(IMFTopology** topology) {
    if (!topology) return E_POINTER;
    *topology = nullptr;
    try {
        *topology = MakeComObject<Topology>().Detach();
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}
