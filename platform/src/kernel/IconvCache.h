// The calling thread's iconv descriptors, opened on first use and closed when the thread ends.
#pragma once

#include <iconv.h>

#include <map>
#include <string>
#include <utility>

namespace tq {

class IconvCache {
public:
    // The calling thread's descriptor from `from` to `to`, reset to its initial state;
    // (iconv_t)-1 when iconv cannot convert between them.
    static iconv_t Get(const std::string& from, const std::string& to);

    ~IconvCache();

private:
    std::map<std::pair<std::string, std::string>, iconv_t> open_;
};

}  // namespace tq
