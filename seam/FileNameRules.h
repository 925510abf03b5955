// SPDX-License-Identifier: LGPL-2.1-or-later
// Which bytes of an ANSI path end its folder or drive part: the report names the file by what
// follows the last of them.
#pragma once

#include <windows.h>

// '\' and ':' on every platform; the platform's own folder separator where it is another (on
// Linux '/': without it every name would come out whole with its folders). Windows paths may be
// written with '/' too, but a file name there is what follows the last '\' or ':'.
bool SplitsFileName(BYTE byte);
