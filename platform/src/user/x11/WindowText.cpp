// SPDX-License-Identifier: LGPL-2.1-or-later
#include "user/x11/WindowText.h"

#include "user/x11/X11Access.h"
#include "user/x11/X11Window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <vector>

namespace tq::x11 {

namespace {

// Code points of UTF-8 text (invalid bytes stand for themselves: they come from X properties
// written by others).
std::u32string DecodeUtf8(const std::string& s) {
    // The lead byte tells how many continuation bytes follow; a sequence counts as whole only if
    // all of them lie inside the string and have the form 10xxxxxx.
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        bool whole = extra > 0 && i + extra < s.size();
        for (size_t k = 1; whole && k <= extra; ++k) whole = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        // Only one byte is consumed, so decoding picks up again at the next one: a lone E9 yields
        // U+00E9.
        if (!whole) {
            out.push_back(c);
            ++i;
            continue;
        }
        // The mask strips the length bits of the lead byte: for C3 A9, extra is 1, C3 & 1F gives
        // 3, and (3 << 6) | 29 is U+00E9.
        char32_t cp = c & (0x3F >> extra);
        for (size_t k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

// Latin-1 bytes of the text, false when a character lies beyond U+00FF.
bool Utf8ToLatin1(const std::string& utf8, std::string& latin1) {
    latin1.clear();
    for (char32_t cp : DecodeUtf8(utf8)) {
        if (cp > 0xFF) return false;
        latin1.push_back(static_cast<char>(cp));
    }
    return true;
}

// Bytes from 80 up need two UTF-8 bytes: E9 becomes C0 | 3 = C3, then 80 | 29 = A9.
std::string Latin1ToUtf8(const unsigned char* s, unsigned long n) {
    std::string out;
    for (unsigned long i = 0; i < n; ++i) {
        if (s[i] < 0x80) {
            out.push_back(static_cast<char>(s[i]));
        } else {
            out.push_back(static_cast<char>(0xC0 | (s[i] >> 6)));
            out.push_back(static_cast<char>(0x80 | (s[i] & 0x3F)));
        }
    }
    return out;
}

// Multi-byte text of code page cp to UTF-16 and on to code page to, by the platform's converters.
bool Convert(UINT from, const char* text, int length, UINT to, std::string& out) {
    out.clear();
    // Both converters answer 0 for a zero length, which would read as a failure below, so empty
    // text succeeds here.
    if (length == 0) return true;
    // Each converter runs twice, first to measure and then to fill; the explicit length keeps a
    // terminating zero out of the result.
    int wideLen = MultiByteToWideChar(from, 0, text, length, nullptr, 0);
    if (wideLen <= 0) return false;
    std::u16string wide(static_cast<size_t>(wideLen), u'\0');
    MultiByteToWideChar(from, 0, text, length, wide.data(), wideLen);
    int outLen = WideCharToMultiByte(to, 0, wide.data(), wideLen, nullptr, 0, nullptr, nullptr);
    if (outLen <= 0) return false;
    out.resize(static_cast<size_t>(outLen));
    WideCharToMultiByte(to, 0, wide.data(), wideLen, out.data(), outLen, nullptr, nullptr);
    return true;
}

}  // namespace

bool WindowText::AnsiToUtf8(const char* ansi, std::string& utf8) {
    return Convert(CP_ACP, ansi, static_cast<int>(std::char_traits<char>::length(ansi)), CP_UTF8, utf8);
}

bool WindowText::Utf8ToAnsi(const std::string& utf8, std::string& ansi) {
    return Convert(CP_UTF8, utf8.data(), static_cast<int>(utf8.size()), CP_ACP, ansi);
}

// The source is UTF-16 already, so this needs just the second half of Convert, with the same early
// success for empty text.
bool WindowText::WideToUtf8(const WCHAR* wide, std::string& utf8) {
    utf8.clear();
    int wideLen = static_cast<int>(std::char_traits<char16_t>::length(wide));
    if (wideLen == 0) return true;
    int outLen = WideCharToMultiByte(CP_UTF8, 0, wide, wideLen, nullptr, 0, nullptr, nullptr);
    if (outLen <= 0) return false;
    utf8.resize(static_cast<size_t>(outLen));
    WideCharToMultiByte(CP_UTF8, 0, wide, wideLen, utf8.data(), outLen, nullptr, nullptr);
    return true;
}

bool WindowText::SetLocked(Display* display, Window window, const std::string& utf8) {
    // One trap covers both properties, so an error on either fails the call.
    return Trapped([&] {
        XChangeProperty(display, window, AtomLocked(display, "_NET_WM_NAME"), AtomLocked(display, "UTF8_STRING"), 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(utf8.data()),
                        static_cast<int>(utf8.size()));
        SetWmNameLocked(display, window, utf8);
    });
}

// WM_NAME is STRING (Latin-1) when the caption fits, else compound text; '?' stands in for what
// neither can carry.
void WindowText::SetWmNameLocked(Display* display, Window window, const std::string& utf8) {
    std::string latin1;
    if (!Utf8ToLatin1(utf8, latin1)) {
        char* list[] = {const_cast<char*>(utf8.c_str())};
        XTextProperty prop{};
        if (Xutf8TextListToTextProperty(display, list, 1, XCompoundTextStyle, &prop) == Success) {
            XSetWMName(display, window, &prop);
            XFree(prop.value);
            return;
        }
        // Utf8ToLatin1 leaves the characters before the one that failed, so the text is rebuilt
        // from empty.
        latin1.clear();
        for (char32_t cp : DecodeUtf8(utf8)) latin1.push_back(cp > 0xFF ? '?' : static_cast<char>(cp));
    }
    XChangeProperty(display, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(latin1.data()), static_cast<int>(latin1.size()));
}

bool WindowText::GetLocked(Display* display, Window window, std::string& utf8) {
    bool found = false;
    bool ok =
        Trapped([&] { found = ReadNetWmNameLocked(display, window, utf8) || ReadWmNameLocked(display, window, utf8); });
    if (!found) utf8.clear();
    return ok;
}

bool WindowText::ReadNetWmNameLocked(Display* display, Window window, std::string& utf8) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so at most 262144 bytes are read.
    if (XGetWindowProperty(display, window, AtomLocked(display, "_NET_WM_NAME"), 0, 1 << 16, False,
                           AtomLocked(display, "UTF8_STRING"), &type, &format, &count, &after, &data) != Success)
        return false;
    // An absent property has type None; one that is set but empty counts as found and keeps
    // WM_NAME from being read.
    bool found = type != None && format == 8;
    if (found) utf8.assign(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    return found;
}

bool WindowText::ReadWmNameLocked(Display* display, Window window, std::string& utf8) {
    XTextProperty prop{};
    if (!XGetWMName(display, window, &prop) || !prop.value) return false;
    if (prop.encoding == XA_STRING) {
        utf8 = Latin1ToUtf8(prop.value, prop.nitems);
    } else {
        char** list = nullptr;
        int n = 0;
        utf8.clear();
        // Negative results are errors; a positive one counts characters that were replaced, and
        // that text is still used.
        if (Xutf8TextPropertyToTextList(display, &prop, &list, &n) >= Success && list) {
            for (int i = 0; i < n; ++i) utf8 += list[i];
            XFreeStringList(list);
        }
    }
    XFree(prop.value);
    return true;
}

}  // namespace tq::x11
