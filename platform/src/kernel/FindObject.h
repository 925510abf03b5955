// The kernel object behind a find handle. A search finds its one entry (names are not expanded
// as patterns), so it holds nothing.
#pragma once

#include "kernel/KernelObject.h"

namespace tq {

class FindObject : public KernelObject {
public:
    static constexpr Kind kKind = Kind::Find;
    FindObject() : KernelObject(kKind) {}
};

}  // namespace tq
