// SPDX-License-Identifier: LGPL-2.1-or-later
// A classic (non-extended) dialog template, read from the little-endian bytes of an RT_DIALOG
// resource. Pure: no X, no platform state.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

// Style bits of templates and controls, and the click notification (windows.h may come to
// declare them too).
#ifndef DS_SETFONT
#define DS_SETFONT 0x0040u
#endif
#ifndef DS_MODALFRAME
#define DS_MODALFRAME 0x0080u
#endif
#ifndef DS_CENTER
#define DS_CENTER 0x0800u
#endif
#ifndef SS_LEFT
#define SS_LEFT 0x0000u
#endif
#ifndef SS_ICON
#define SS_ICON 0x0003u
#endif
#ifndef SS_TYPEMASK
#define SS_TYPEMASK 0x001Fu
#endif
#ifndef BS_PUSHBUTTON
#define BS_PUSHBUTTON 0x0000u
#endif
#ifndef BS_DEFPUSHBUTTON
#define BS_DEFPUSHBUTTON 0x0001u
#endif
#ifndef BS_TYPEMASK
#define BS_TYPEMASK 0x000Fu
#endif
#ifndef BN_CLICKED
#define BN_CLICKED 0u
#endif

namespace tq::x11 {

// A name field of a template: absent, an ordinal (0xFFFF and a 16-bit value) or UTF-16 text.
struct TemplateName {
    bool isOrdinal = false;
    WORD ordinal = 0;
    std::u16string text;

    bool Empty() const { return !isOrdinal && text.empty(); }
};

struct DialogControl {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    WORD id = 0;
    TemplateName windowClass;  // ordinal: a predefined class atom (kButton, kStatic, ...)
    TemplateName title;        // ordinal: a resource identifier (an icon of a static control)
    std::vector<BYTE> creationData;

    static constexpr WORD kButton = 0x0080;
    static constexpr WORD kEdit = 0x0081;
    static constexpr WORD kStatic = 0x0082;
    bool IsClass(WORD atom) const { return windowClass.isOrdinal && windowClass.ordinal == atom; }
};

struct DialogTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    TemplateName menu;
    TemplateName windowClass;
    std::u16string title;
    WORD pointSize = 0;  // with DS_SETFONT only
    std::u16string typeface;
    std::vector<DialogControl> controls;
};

// Reads a template from size bytes at data (no alignment needed). False when the bytes are cut
// short or are an extended template, which this platform does not read. Any thread.
bool ParseDialogTemplate(const void* data, size_t size, DialogTemplate& out);

}  // namespace tq::x11
