// SPDX-License-Identifier: LGPL-2.1-or-later
#include "DialogPainter.h"  // beside this file: the painter is also compiled into a test

namespace tq::x11 {

namespace {

// The face of the template (a Windows shell font) does not exist on X servers; the fixed font
// of the core protocol does, with Unicode coverage where the iso10646 variant is installed.
const char* const kFonts[] = {
    "-misc-fixed-medium-r-semicondensed--13-*-*-*-*-*-iso10646-1",
    "-misc-fixed-medium-r-normal--13-*-*-*-*-*-iso10646-1",
    "fixed",
};

unsigned long NamedColour(Display* display, const char* name, unsigned long fallback) {
    XColor exact{}, screen{};
    Colormap map = DefaultColormap(display, DefaultScreen(display));
    return XAllocNamedColor(display, map, name, &screen, &exact) ? screen.pixel : fallback;
}

// Titles mark a mnemonic with '&' ("&&" is a literal ampersand); no mnemonics are drawn here.
std::u16string WithoutPrefixes(const std::u16string& text) {
    // "&OK" becomes "OK" and "A&&B" becomes "A&B", since the character after an '&' is copied
    // unexamined. A single '&' at the very end marks nothing and stays.
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace

DialogPainter::DialogPainter(Display* display, const DialogTemplate& dialog)
    : display_(display),
      dialog_(dialog),
      background_(NamedColour(display, "#f0f0f0", WhitePixel(display, DefaultScreen(display)))),
      foreground_(BlackPixel(display, DefaultScreen(display))) {
    LoadFont();
}

DialogPainter::~DialogPainter() {
    if (gc_) XFreeGC(display_, gc_);
    if (font_) XFreeFont(display_, font_);
}

void DialogPainter::Abandon() {
    // With a null display Xlib frees only its local font data. Clearing both pointers keeps the
    // destructor from sending requests or freeing them twice.
    if (font_) XFreeFontInfo(nullptr, font_, 1);
    font_ = nullptr;
    if (gc_) XFree(gc_);  // the GC's local part; the server side went with the connection
    gc_ = nullptr;
}

void DialogPainter::LoadFont() {
    for (const char* name : kFonts) {
        font_ = XLoadQueryFont(display_, name);
        if (font_) break;
    }
    if (!font_) return;
    // The average width the way dialog units define it: of the 52 Latin letters, rounded.
    std::u16string letters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // Dividing by 26 gives twice the average, and adding 1 before halving rounds it: letters 6
    // pixels wide sum to 312, 312 / 26 = 12, 13 / 2 = 6.
    baseX_ = (TextWidth(letters) / 26 + 1) / 2;
    baseY_ = font_->ascent + font_->descent;
    if (baseX_ <= 0) baseX_ = 6;
    if (baseY_ <= 0) baseY_ = 13;
}

PixelRect DialogPainter::ToPixels(short x, short y, short cx, short cy) const {
    // Multiplying first keeps precision, as the division drops the fraction: with a base of 6 by
    // 13, 50 by 14 units become 75 by 22 pixels.
    return PixelRect{x * baseX_ / 4, y * baseY_ / 8, cx * baseX_ / 4, cy * baseY_ / 8};
}

std::vector<XChar2b> DialogPainter::Glyphs(const std::u16string& text) const {
    // An 8-bit font has one row of glyphs; what lies beyond it shows as '?'.
    bool twoByte = font_ && font_->max_byte1 > 0;
    std::vector<XChar2b> glyphs;
    for (char16_t c : text) {
        if (!twoByte && c > 0xFF) c = u'?';
        glyphs.push_back(XChar2b{static_cast<unsigned char>(c >> 8), static_cast<unsigned char>(c & 0xFF)});
    }
    return glyphs;
}

int DialogPainter::TextWidth(const std::u16string& text) const {
    // Without a font no text is drawn, but layouts still get an estimate from the default width.
    if (!font_) return static_cast<int>(text.size()) * baseX_;
    std::vector<XChar2b> glyphs = Glyphs(text);
    return XTextWidth16(font_, glyphs.data(), static_cast<int>(glyphs.size()));
}

void DialogPainter::DrawTextLocked(Window window, const std::u16string& text, int x, int baseline) {
    if (!font_ || text.empty()) return;
    std::vector<XChar2b> glyphs = Glyphs(text);
    XDrawString16(display_, window, gc_, x, baseline, glyphs.data(), static_cast<int>(glyphs.size()));
}

void DialogPainter::PaintLocked(Window window) {
    // X creates a GC for a drawable, so this waits until there is a window to paint.
    if (!gc_) {
        gc_ = XCreateGC(display_, window, 0, nullptr);
        if (font_) XSetFont(display_, gc_, font_->fid);
    }
    XSetWindowBackground(display_, window, background_);
    XClearWindow(display_, window);
    XSetForeground(display_, gc_, foreground_);
    for (const DialogControl& control : dialog_.controls) {
        if (control.IsClass(DialogControl::kStatic)) PaintStaticLocked(window, control);
        if (control.IsClass(DialogControl::kButton)) PaintButtonLocked(window, control);
    }
}

void DialogPainter::PaintStaticLocked(Window window, const DialogControl& control) {
    if ((control.style & SS_TYPEMASK) != SS_LEFT || control.title.isOrdinal) return;
    const StaticTextLayout layout = LayOutStatic(control);
    int baseline = layout.box.y + (font_ ? font_->ascent : baseY_);
    for (const std::u16string& line : layout.lines) {
        DrawTextLocked(window, line, layout.box.x, baseline);
        baseline += baseY_;
    }
}

StaticTextLayout DialogPainter::LayOutStatic(const DialogControl& control) const {
    const DWORD kNoPrefix = 0x80;  // SS_NOPREFIX
    StaticTextLayout layout;
    layout.box = ToPixels(control.x, control.y, control.cx, control.cy);
    const std::u16string text = control.style & kNoPrefix ? control.title.text : WithoutPrefixes(control.title.text);
    int bottom = layout.box.y;
    for (const std::u16string& line : Wrap(text, layout.box.width)) {
        bottom += baseY_;
        // The flag is set before the break, so a cut is recorded too. With a box 20 pixels high
        // and lines of 13, the first ends at 13 and stays; the second would end at 26 and is
        // dropped.
        const bool below = bottom > layout.box.y + layout.box.height;
        if (below || TextWidth(line) > layout.box.width) layout.whole = false;
        if (below && !layout.lines.empty()) break;
        layout.lines.push_back(line);
    }
    return layout;
}

// Greedy: a word joins the last line while the result fits, otherwise it starts a new one. At 6
// pixels a character and a width of 60, "Save the file" (78) breaks after "Save the" (48). A word
// wider than the control is not split, and empty text yields one empty line.
std::vector<std::u16string> DialogPainter::Wrap(const std::u16string& text, int width) const {
    std::vector<std::u16string> lines(1);
    size_t start = 0;
    for (;;) {
        size_t end = text.find(u' ', start);
        std::u16string word = text.substr(start, end == std::u16string::npos ? end : end - start);
        std::u16string joined = lines.back().empty() ? word : lines.back() + u' ' + word;
        if (!lines.back().empty() && TextWidth(joined) > width)
            lines.push_back(word);
        else
            lines.back() = joined;
        if (end == std::u16string::npos) return lines;
        start = end + 1;
    }
}

// A framed rectangle with the title centred; the default button has a second frame inside.
void DialogPainter::PaintButtonLocked(Window window, const DialogControl& control) {
    DWORD type = control.style & BS_TYPEMASK;
    if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) return;
    PixelRect r = ToPixels(control.x, control.y, control.cx, control.cy);
    if (r.width < 2 || r.height < 2) return;
    XDrawRectangle(display_, window, gc_, r.x, r.y, static_cast<unsigned>(r.width - 1),
                   static_cast<unsigned>(r.height - 1));
    if (type == BS_DEFPUSHBUTTON && r.width > 4 && r.height > 4)
        XDrawRectangle(display_, window, gc_, r.x + 1, r.y + 1, static_cast<unsigned>(r.width - 3),
                       static_cast<unsigned>(r.height - 3));
    if (control.title.isOrdinal) return;
    std::u16string text = WithoutPrefixes(control.title.text);
    int ascent = font_ ? font_->ascent : baseY_;
    int descent = font_ ? font_->descent : 0;
    int x = r.x + (r.width - TextWidth(text)) / 2;
    int baseline = r.y + (r.height - ascent - descent) / 2 + ascent;
    DrawTextLocked(window, text, x, baseline);
}

}  // namespace tq::x11
