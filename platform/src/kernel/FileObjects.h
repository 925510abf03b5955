// The kernel objects behind file and find handles.
#pragma once

#include "kernel/KernelObject.h"

#include <unistd.h>

namespace tq {

// An open file descriptor, closed with the handle.
class FileObject : public KernelObject {
public:
    static constexpr Kind kKind = Kind::File;
    explicit FileObject(int fd) : KernelObject(kKind), fd_(fd) {}
    ~FileObject() override { ::close(fd_); }
    int fd() const { return fd_; }

private:
    const int fd_;
};

// A search that found its one entry (names are not expanded as patterns), so it holds nothing.
class FindObject : public KernelObject {
public:
    static constexpr Kind kKind = Kind::Find;
    FindObject() : KernelObject(kKind) {}
};

}  // namespace tq
