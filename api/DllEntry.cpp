// Loader glue of the shared object: what the operating system's loader does for a library on the
// platform the system was designed for. It registers the embedded resources under the library's
// module handle and runs the entry point on load and unload, on the loading thread.
#include "LibraryMain.h"

#include <tq_loader.h>

#include <dlfcn.h>

extern "C" const unsigned char tq_resource_data[];
extern "C" const unsigned char tq_resource_data_end[];

namespace {

HINSTANCE OwnModule() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&OwnModule), &info) == 0) return nullptr;
    return static_cast<HINSTANCE>(info.dli_fbase);
}

__attribute__((constructor)) void ProcessAttach() {
    HINSTANCE module = OwnModule();
    TqRegisterModuleResources(module, tq_resource_data, static_cast<SIZE_T>(tq_resource_data_end - tq_resource_data));
    DllMain(module, DLL_PROCESS_ATTACH, nullptr);
}

__attribute__((destructor)) void ProcessDetach() {
    HINSTANCE module = OwnModule();
    DllMain(module, DLL_PROCESS_DETACH, nullptr);
    TqUnregisterModuleResources(module);
}

}  // namespace
