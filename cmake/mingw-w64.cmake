# SPDX-License-Identifier: LGPL-2.1-or-later
# Cross-compiling for Windows with Debian's mingw-w64: the posix-thread compiler (its C++ runtime
# has std::thread and std::mutex) of TQ_MINGW_TARGET against the SDK headers and import libraries
# it ships. Included by the toolchain files of the two machines, mingw-i686.cmake and
# mingw-x86_64.cmake, which set CMAKE_SYSTEM_PROCESSOR and TQ_MINGW_TARGET first.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${TQ_MINGW_TARGET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TQ_MINGW_TARGET}-g++-posix)
set(CMAKE_RC_COMPILER ${TQ_MINGW_TARGET}-windres)
set(CMAKE_DLLTOOL ${TQ_MINGW_TARGET}-dlltool)

set(CMAKE_FIND_ROOT_PATH /usr/${TQ_MINGW_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
