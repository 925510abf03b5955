# Cross-compiling for 64-bit Windows with Debian's mingw-w64: the posix-thread compiler (its C++
# runtime has std::thread and std::mutex) against the SDK headers and import libraries it ships.
#   cmake -S . -B build-windows64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TQ_MINGW_TARGET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TQ_MINGW_TARGET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TQ_MINGW_TARGET}-g++-posix)
set(CMAKE_RC_COMPILER ${TQ_MINGW_TARGET}-windres)
set(CMAKE_DLLTOOL ${TQ_MINGW_TARGET}-dlltool)

set(CMAKE_FIND_ROOT_PATH /usr/${TQ_MINGW_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
