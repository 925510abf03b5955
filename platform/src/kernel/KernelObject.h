// SPDX-License-Identifier: LGPL-2.1-or-later
// What a kernel handle stands for. Objects live in the HandleTable; a caller holds a shared
// reference while it uses one, so a concurrent CloseHandle never frees an object in use.
#pragma once

namespace tq {

class KernelObject {
public:
    enum class Kind { Event, File, Find };

    explicit KernelObject(Kind kind) : kind_(kind) {}
    virtual ~KernelObject() = default;
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;

    Kind kind() const { return kind_; }

private:
    const Kind kind_;
};

}  // namespace tq
