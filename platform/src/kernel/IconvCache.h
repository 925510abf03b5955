// SPDX-License-Identifier: LGPL-2.1-or-later
// The calling thread's iconv descriptors, opened on first use and closed when the thread ends.
#pragma once

#include <iconv.h>

#include <map>
#include <string>
#include <utility>

namespace tq {

class IconvCache {
public:
    // A descriptor from `from` to `to` in its initial state, for one conversion on the calling
    // thread: the thread's cached one, or (after the thread's cache is gone) one of its own.
    // get() is (iconv_t)-1 when iconv cannot convert between them.
    class Lease {
    public:
        Lease(const std::string& from, const std::string& to);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        iconv_t get() const { return cd_; }

    private:
        iconv_t cd_;
        bool owned_ = false;
    };

    ~IconvCache();

private:
    std::map<std::pair<std::string, std::string>, iconv_t> open_;
};

}  // namespace tq
