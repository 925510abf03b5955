// SPDX-License-Identifier: LGPL-2.1-or-later
// Linux: the shared object is marked never to be unloaded.
#include <LoaderEntry.h>
#include <dlfcn.h>

void KeepLibraryLoaded() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&KeepLibraryLoaded), &info) == 0 || info.dli_fname == nullptr) return;
    // Reopening the loaded object with RTLD_NODELETE marks it; the handle is not needed after that.
    if (void* self = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(self);
}
