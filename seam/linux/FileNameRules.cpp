// SPDX-License-Identifier: LGPL-2.1-or-later
#include <FileNameRules.h>

// Tests one byte against three separators; in "C:\a/b.mp4" the last match is '/'.
bool SplitsFileName(BYTE byte) { return byte == '\\' || byte == ':' || byte == '/'; }
