# SPDX-License-Identifier: LGPL-2.1-or-later
# The SDK declarations Tarquen.dll is compiled with, shared by its build and by the check of the
# platform layer's identifiers: Windows 10 (the FLAC, ALAC and Opus subtypes), its version 1703
# (the spatial float subtype), and no min/max macros, which would replace std::min and std::max.
set(TQ_WINDOWS_DEFINITIONS _WIN32_WINNT=0x0A00 WINVER=0x0A00 NTDDI_VERSION=0x0A000003 NOMINMAX)
