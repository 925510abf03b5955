// SPDX-License-Identifier: LGPL-2.1-or-later
#include "DependencyPreload.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>

namespace {

constexpr unsigned char kNativeClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;

// A file mapped for reading, unmapped with the object.
class MappedFile {
public:
    explicit MappedFile(const std::string& path) {
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        struct stat st {};
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            void* map = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (map != MAP_FAILED) {
                data_ = static_cast<const unsigned char*>(map);
                size_ = static_cast<size_t>(st.st_size);
            }
        }
        close(fd);
    }
    ~MappedFile() {
        if (data_) munmap(const_cast<unsigned char*>(data_), size_);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // The object of type T at offset, or null when it does not fit in the file.
    template <typename T>
    const T* At(size_t offset, size_t count = 1) const {
        if (!data_ || offset > size_ || count > (size_ - offset) / sizeof(T)) return nullptr;
        return reinterpret_cast<const T*>(data_ + offset);
    }
    size_t Size() const { return size_; }

private:
    const unsigned char* data_ = nullptr;
    size_t size_ = 0;
};

// The names in the DT_NEEDED entries of the ELF object at path, in order; empty for anything
// that is not a well-formed object of this process's class, and for an object that names
// folders of its own to find them in (DT_RUNPATH, DT_RPATH): the loader looks there first, and
// those are left to the object's own load.
std::vector<std::string> NeededNames(const std::string& path) {
    MappedFile file(path);
    const auto* header = file.At<ElfW(Ehdr)>(0);
    if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != kNativeClass)
        return {};
    const auto* segments = file.At<ElfW(Phdr)>(header->e_phoff, header->e_phnum);
    if (!segments) return {};
    const ElfW(Phdr)* dynamic = nullptr;
    for (size_t i = 0; i < header->e_phnum; ++i)
        if (segments[i].p_type == PT_DYNAMIC) dynamic = &segments[i];
    if (!dynamic) return {};
    // The string table is named by its address once loaded: its place in the file is found
    // through the loadable segment that holds it.
    auto fileOffset = [&](ElfW(Addr) address) -> size_t {
        for (size_t i = 0; i < header->e_phnum; ++i) {
            const ElfW(Phdr)& s = segments[i];
            if (s.p_type == PT_LOAD && address >= s.p_vaddr && address - s.p_vaddr < s.p_filesz)
                return address - s.p_vaddr + s.p_offset;
        }
        return file.Size();
    };
    const size_t entries = dynamic->p_filesz / sizeof(ElfW(Dyn));
    const auto* dyn = file.At<ElfW(Dyn)>(dynamic->p_offset, entries);
    if (!dyn) return {};
    size_t strings = file.Size();
    for (size_t i = 0; i < entries && dyn[i].d_tag != DT_NULL; ++i) {
        if (dyn[i].d_tag == DT_RUNPATH || dyn[i].d_tag == DT_RPATH) return {};
        if (dyn[i].d_tag == DT_STRTAB) strings = fileOffset(dyn[i].d_un.d_ptr);
    }
    std::vector<std::string> names;
    for (size_t i = 0; i < entries && dyn[i].d_tag != DT_NULL; ++i) {
        if (dyn[i].d_tag != DT_NEEDED || strings >= file.Size() || dyn[i].d_un.d_val >= file.Size() - strings) continue;
        const size_t at = strings + dyn[i].d_un.d_val;
        const char* name = file.At<char>(at);
        if (name) names.emplace_back(name, strnlen(name, file.Size() - at));
    }
    return names;
}

// The loader's default directories for this process (LD_LIBRARY_PATH's, then the system's).
std::vector<std::string> SearchDirectories() {
    std::vector<std::string> dirs;
    void* self = dlopen(nullptr, RTLD_LAZY);
    if (!self) return dirs;
    Dl_serinfo size{};
    if (dlinfo(self, RTLD_DI_SERINFOSIZE, &size) == 0 && size.dls_size >= sizeof(Dl_serinfo)) {
        auto* info = static_cast<Dl_serinfo*>(std::malloc(size.dls_size));
        if (info) {
            *info = size;
            if (dlinfo(self, RTLD_DI_SERINFO, info) == 0)
                for (unsigned i = 0; i < info->dls_cnt; ++i) dirs.emplace_back(info->dls_serpath[i].dls_name);
            std::free(info);
        }
    }
    dlclose(self);
    return dirs;
}

// The file names of the objects the process has loaded, in the order they came in. An object
// the loader found by its name (as it finds dependencies) has that name as the last part of its
// path.
std::vector<std::string> LoadedObjectNames() {
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](struct dl_phdr_info* info, size_t, void* out) {
            const char* path = info->dlpi_name;
            if (path && *path) {
                const char* slash = std::strrchr(path, '/');
                static_cast<std::vector<std::string>*>(out)->push_back(slash ? slash + 1 : path);
            }
            return 0;
        },
        &names);
    return names;
}

class DependencyLoader {
public:
    std::vector<void*> handles;

    // Loads what the object at path needs, each after what it needs in turn. The files are read
    // between two loads, with the loader's lock free.
    void LoadNeededBy(const std::string& path) {
        for (const std::string& name : NeededNames(path)) {
            // Names seen before and those of the objects loaded at the start are passed over.
            if (!visited_.insert(name).second) continue;
            const std::string file = Find(name);
            if (file.empty()) continue;
            LoadNeededBy(file);
            // As GStreamer opens a plugin: symbols bound at once, kept out of the global scope.
            if (void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL))
                handles.push_back(handle);
            else
                dlerror();
        }
    }

private:
    std::string Find(const std::string& name) const {
        if (name.find('/') != std::string::npos) return name;
        for (const std::string& dir : dirs_) {
            std::string file = dir + "/" + name;
            if (access(file.c_str(), R_OK) == 0) return file;
        }
        return {};
    }

    const std::vector<std::string> dirs_ = SearchDirectories();
    std::set<std::string> visited_ = [] {
        const std::vector<std::string> loaded = LoadedObjectNames();
        return std::set<std::string>(loaded.begin(), loaded.end());
    }();
};

}  // namespace

std::vector<void*> LoadDependenciesOneByOne(const std::string& path) {
    DependencyLoader loader;
    loader.LoadNeededBy(path);
    return loader.handles;
}
