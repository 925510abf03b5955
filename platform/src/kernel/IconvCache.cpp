// SPDX-License-Identifier: LGPL-2.1-or-later
#include "kernel/IconvCache.h"

namespace tq {

namespace {
const iconv_t kNone = reinterpret_cast<iconv_t>(-1);
// Trivial, so it stays readable after the thread's destructors ran.
thread_local bool cacheGone = false;
thread_local IconvCache threadCache;
}  // namespace

IconvCache::Lease::Lease(const std::string& from, const std::string& to) {
    if (cacheGone) {
        cd_ = iconv_open(to.c_str(), from.c_str());
        owned_ = true;
        return;
    }
    auto key = std::make_pair(from, to);
    auto it = threadCache.open_.find(key);
    // A failed open is remembered too, so an unknown pair costs one attempt per thread.
    if (it == threadCache.open_.end()) it = threadCache.open_.emplace(key, iconv_open(to.c_str(), from.c_str())).first;
    cd_ = it->second;
    if (cd_ != kNone) iconv(cd_, nullptr, nullptr, nullptr, nullptr);
}

IconvCache::Lease::~Lease() {
    if (owned_ && cd_ != kNone) iconv_close(cd_);
}

IconvCache::~IconvCache() {
    cacheGone = true;
    for (auto& entry : open_)
        if (entry.second != kNone) iconv_close(entry.second);
}

}  // namespace tq
