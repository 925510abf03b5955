// SPDX-License-Identifier: LGPL-2.1-or-later
// File names cross the API as bytes of the process code page; the file system takes UTF-8.
#pragma once

#include <windows.h>

#include <string>

namespace tq {

// The file system's (UTF-8) form of a name in the process code page. Throws std::bad_alloc.
std::string FileSystemName(const char* ansi);
// The process code page's form of a UTF-8 name from the file system. Throws std::bad_alloc.
std::string AnsiName(const std::string& fileSystemName);
// A UTF-8 name from the file system as the process code page shows it, back in UTF-8: each
// character the code page lacks is the '?' that stands in its place in AnsiName. Throws
// std::bad_alloc.
std::string CodePageView(const std::string& fileSystemName);
// The last error for a failed file call on `path`: a missing entry is ERROR_FILE_NOT_FOUND
// when its folder exists, else ERROR_PATH_NOT_FOUND; EACCES, EPERM, EISDIR and EROFS are
// ERROR_ACCESS_DENIED; EEXIST is ERROR_FILE_EXISTS.
DWORD ErrorOfFileCall(int error, const std::string& path);

}  // namespace tq
