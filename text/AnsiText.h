// SPDX-License-Identifier: LGPL-2.1-or-later
// Conversion by an ordinary code page: the platform's converter with the two-call protocol
// (count, then fill), flags 0. Characters the code page lacks come out as its replacements.
#pragma once

#include <windows.h>
#include <TqWide.h>

#include <string>

std::string WideToCodePage(UINT codePage, const TqWideString& wide);
TqWideString CodePageToWide(UINT codePage, const std::string& ansi);
