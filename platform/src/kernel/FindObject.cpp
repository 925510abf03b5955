// SPDX-License-Identifier: LGPL-2.1-or-later
#include "kernel/FindObject.h"

#include "kernel/FileNames.h"
#include "kernel/NamePattern.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tq {

namespace {

// Runs a search and hands out its results as WIN32_FIND_DATAA records. Search splits the path;
// wildcards in the last component send it through ListMatches, which reads the folder, while any
// other name costs a single stat. Both ways fill entries_ without taking the mutex, because the
// object is not shared until *found is set. Next then works from the stored status alone, moving
// next_ forward under the lock.
FILETIME FileTimeOf(const timespec& t) {
    // 100-ns units since 1601-01-01.
    const uint64_t ticks =
        (static_cast<uint64_t>(t.tv_sec) + 11644473600ull) * 10000000ull + static_cast<uint64_t>(t.tv_nsec) / 100u;
    // The tick count needs both halves: a time of 0 seconds gives 116444736000000000, far beyond
    // 32 bits.
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// Stops at one character, so "/" survives while "/a/b//" becomes "/a/b".
std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The folder part of a path ("." for a bare name) and its last component.
void SplitPath(const std::string& path, std::string& folder, std::string& last) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        folder = ".";
        last = path;
    } else {
        folder = slash == 0 ? "/" : path.substr(0, slash);
        last = path.substr(slash + 1);
    }
}

void FillFindData(const struct stat& st, const std::string& fileSystemName, WIN32_FIND_DATAA* data) {
    std::memset(data, 0, sizeof *data);
    data->dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    data->ftCreationTime = FileTimeOf(st.st_mtim);  // the file system keeps no creation time we can rely on
    data->ftLastAccessTime = FileTimeOf(st.st_atim);
    data->ftLastWriteTime = FileTimeOf(st.st_mtim);
    const uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size);
    const std::string name = AnsiName(fileSystemName);
    // At most MAX_PATH - 1 bytes are copied, so a longer name is cut and the last byte, zeroed
    // above, still ends the string.
    std::strncpy(data->cFileName, name.c_str(), MAX_PATH - 1);
}

class DirectoryReader {
public:
    explicit DirectoryReader(const std::string& folder) : dir_(opendir(folder.c_str())) {}
    ~DirectoryReader() {
        if (dir_) closedir(dir_);
    }
    DirectoryReader(const DirectoryReader&) = delete;
    DirectoryReader& operator=(const DirectoryReader&) = delete;
    bool Open() const { return dir_ != nullptr; }
    // The next entry's name; nullptr at the end.
    const char* Next() {
        // The returned name lives in the directory stream's buffer and may be overwritten by the
        // next readdir, so ListMatches copies it into an Entry at once.
        const dirent* entry = readdir(dir_);
        return entry ? entry->d_name : nullptr;
    }

private:
    DIR* dir_;
};

}  // namespace

DWORD FindObject::Search(const std::string& path, std::shared_ptr<FindObject>* found) {
    std::string folder, last;
    SplitPath(path, folder, last);
    std::shared_ptr<FindObject> search(new FindObject);
    if (HasWildcards(last)) {
        if (const int error = search->ListMatches(folder, last)) return ErrorOfFileCall(error, path);
    } else {
        Entry entry{};
        // The path is looked up as given: a trailing slash on a regular file makes stat fail with
        // ENOTDIR, which a stripped path would hide.
        if (stat(path.c_str(), &entry.status) != 0) return ErrorOfFileCall(errno, path);
        // Without the stripping, "/a/b/" would yield an empty name instead of "b".
        SplitPath(WithoutTrailingSlashes(path), folder, entry.name);
        // Only the root still has nothing after its last slash here.
        if (entry.name.empty()) entry.name = "/";
        search->entries_.push_back(std::move(entry));
    }
    *found = std::move(search);
    return ERROR_SUCCESS;
}

int FindObject::ListMatches(const std::string& folder, const std::string& pattern) {
    DirectoryReader reader(folder);
    if (!reader.Open()) return errno;
    const std::string prefix = folder == "/" ? folder : folder + "/";
    for (const char* name = reader.Next(); name; name = reader.Next()) {
        Entry entry{name, {}};
        // An entry gone since the listing (or a link to nothing) is not found.
        if (MatchesNamePattern(pattern, CodePageView(entry.name)) &&
            stat((prefix + entry.name).c_str(), &entry.status) == 0)
            entries_.push_back(std::move(entry));
    }
    // readdir promises no order; comparing the names' bytes makes the sequence repeatable.
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return 0;
}

bool FindObject::Next(WIN32_FIND_DATAA* data) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (next_ == entries_.size()) return false;
    const Entry& entry = entries_[next_++];
    FillFindData(entry.status, entry.name, data);
    return true;
}

}  // namespace tq
