// SPDX-License-Identifier: LGPL-2.1-or-later
// Tarquen platform: what stands in for the operating system's module loader. A module that carries
// resources registers them with the platform when it is loaded, under the handle the platform then
// answers for it (GetModuleHandle, FindResourceW, LoadStringA, DialogBoxParamW).
#pragma once

#include <windows.h>

// data: the module's compiled resource file (the .res format), kept alive by the module.
TQ_PLATFORM_API void WINAPI TqRegisterModuleResources(HMODULE module, const void* data, SIZE_T size);
TQ_PLATFORM_API void WINAPI TqUnregisterModuleResources(HMODULE module);
