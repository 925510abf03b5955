#include "kernel/IconvCache.h"

namespace tq {

namespace {
thread_local IconvCache threadCache;
}  // namespace

iconv_t IconvCache::Get(const std::string& from, const std::string& to) {
    auto key = std::make_pair(from, to);
    auto it = threadCache.open_.find(key);
    if (it == threadCache.open_.end()) {
        // A failed open is remembered too, so an unknown pair costs one attempt per thread.
        it = threadCache.open_.emplace(key, iconv_open(to.c_str(), from.c_str())).first;
    }
    if (it->second != reinterpret_cast<iconv_t>(-1)) iconv(it->second, nullptr, nullptr, nullptr, nullptr);
    return it->second;
}

IconvCache::~IconvCache() {
    for (auto& entry : open_)
        if (entry.second != reinterpret_cast<iconv_t>(-1)) iconv_close(entry.second);
}

}  // namespace tq
