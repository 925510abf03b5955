/*
 * Tests one byte against two separators; in "C:\a/b.mp4" the last match is '\'.
 */
#include <FileNameRules.h>

bool SplitsFileName(BYTE byte) { return byte == '\\' || byte == ':'; }
