// SPDX-License-Identifier: LGPL-2.1-or-later
// The kernel object behind a find handle: the entries a search found, each with what stat(2)
// said of it when the search was made, handed out one by one.
#pragma once

#include "kernel/KernelObject.h"

#include <windows.h>
#include <sys/stat.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tq {

class FindObject : public KernelObject {
public:
    static constexpr Kind kKind = Kind::Find;

    // Searches for `path` (a file-system name). Wildcards in its last component (see
    // NamePattern.h) match the entries of its folder, "." and ".." too, by their names as the
    // process code page shows them (CodePageView), in the order of their file-system names; any
    // other name finds that one entry. ERROR_SUCCESS with *found set (a search that matched
    // nothing has no entries), or the error of the failed look-up (ErrorOfFileCall). Throws
    // std::bad_alloc.
    static DWORD Search(const std::string& path, std::shared_ptr<FindObject>* found);

    // Fills `data` with the next entry: attributes (FILE_ATTRIBUTE_DIRECTORY or
    // FILE_ATTRIBUTE_NORMAL), times, the 64-bit size, cFileName the entry's name in the process
    // code page. False when every entry was handed out. Any thread.
    bool Next(WIN32_FIND_DATAA* data);

private:
    struct Entry {
        std::string name;  // file-system form
        struct stat status;
    };
    FindObject() : KernelObject(kKind) {}
    // Takes the entries of `folder` that match `pattern`, sorted; the errno of opening the
    // folder, or 0.
    int ListMatches(const std::string& folder, const std::string& pattern);

    // Guarded by mutex_ (Next may come from several threads at once).
    std::mutex mutex_;
    std::vector<Entry> entries_;
    size_t next_ = 0;
};

}  // namespace tq
