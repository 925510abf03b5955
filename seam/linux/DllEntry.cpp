// SPDX-License-Identifier: LGPL-2.1-or-later
// Loader glue of the shared object: what the operating system's loader does for a library on the
// platform the system was designed for. It registers the embedded resources under the library's
// module handle and runs the entry point on load and unload, on the loading thread.
//
// The glue is a static object rather than constructor/destructor functions so that the unload
// runs in C++ destruction order, both at dlclose and at process exit: before the destructors of
// everything constructed ahead of it (the labels, the platform library's state), never after.
#include <LoaderEntry.h>
#include <dlfcn.h>
#include <tq_loader.h>

extern "C" const unsigned char tq_resource_data[];
extern "C" const unsigned char tq_resource_data_end[];

namespace {

HINSTANCE OwnModule() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&OwnModule), &info) == 0) return nullptr;
    return static_cast<HINSTANCE>(info.dli_fbase);
}

class LoaderGlue {
public:
    LoaderGlue() : module_(OwnModule()) {
        TqRegisterModuleResources(module_, tq_resource_data,
                                  static_cast<SIZE_T>(tq_resource_data_end - tq_resource_data));
        DllMain(module_, DLL_PROCESS_ATTACH, nullptr);
    }
    ~LoaderGlue() {
        DllMain(module_, DLL_PROCESS_DETACH, nullptr);
        TqUnregisterModuleResources(module_);
    }

private:
    HINSTANCE module_;
};

LoaderGlue glue;

}  // namespace
