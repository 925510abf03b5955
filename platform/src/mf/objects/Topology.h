// SPDX-License-Identifier: LGPL-2.1-or-later
// A topology: its nodes in the order they were added, its attributes and a process-unique id.
//
// Thread safety: the node list is guarded by mutex_.
#pragma once

#include "AttributesImpl.h"
#include "ComObject.h"

#include <mfidl.h>

#include <mutex>
#include <vector>

class Topology final : public ComObject<AttributesImpl<IMFTopology>> {
public:
    Topology();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    HRESULT STDMETHODCALLTYPE GetTopologyID(TOPOID* id) override;
    HRESULT STDMETHODCALLTYPE AddNode(IMFTopologyNode* node) override;
    HRESULT STDMETHODCALLTYPE RemoveNode(IMFTopologyNode* node) override;
    HRESULT STDMETHODCALLTYPE GetNodeCount(WORD* count) override;
    HRESULT STDMETHODCALLTYPE GetNode(WORD index, IMFTopologyNode** node) override;
    HRESULT STDMETHODCALLTYPE Clear() override;

private:
    // Immutable after construction.
    const TOPOID id_;
    // Guarded by mutex_.
    std::mutex mutex_;
    std::vector<ComPtr<IMFTopologyNode>> nodes_;
};
