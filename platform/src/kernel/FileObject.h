// SPDX-License-Identifier: LGPL-2.1-or-later
// The kernel object behind a file handle: an open file descriptor, closed with the handle.
#pragma once

#include "kernel/KernelObject.h"

#include <unistd.h>

namespace tq {

class FileObject : public KernelObject {
public:
    static constexpr Kind kKind = Kind::File;
    explicit FileObject(int fd) : KernelObject(kKind), fd_(fd) {}
    ~FileObject() override { ::close(fd_); }
    int fd() const { return fd_; }

private:
    const int fd_;
};

}  // namespace tq
