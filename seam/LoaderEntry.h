// How each platform's loader runs the library's entry point (DllMain).
#pragma once

// Windows runs DllMain under its loader lock, where a thread must not enter or leave a COM
// apartment (either may load or free modules and wait on other threads) nor wait on the
// framework's threads. The Linux loader glue runs it from a static object's constructor and
// destructor, where the platform library asks nothing of the kind.
#ifdef _WIN32
inline constexpr bool kEntryUnderLoaderLock = true;
#else
inline constexpr bool kEntryUnderLoaderLock = false;
#endif
