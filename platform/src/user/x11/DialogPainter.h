// SPDX-License-Identifier: LGPL-2.1-or-later
// Draws a dialog box and its controls with a core X font: static texts, push buttons (the
// default one with a thicker frame). Icon controls stay empty: the platform has no icons.
// All members are for the thread that runs the box, with the DisplayLock held.
#pragma once

#include "DialogTemplate.h"  // beside this file, for the test the painter is compiled into

#include <X11/Xlib.h>

namespace tq::x11 {

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

// A left-aligned static text as it is drawn: wrapped at spaces to the control's width, the lines
// that would start below the control cut (the first line is always drawn).
struct StaticTextLayout {
    PixelRect box;                      // the control
    std::vector<std::u16string> lines;  // the lines drawn, from the top
    bool whole = true;                  // false when a line was cut or reaches past the control's edges
};

class DialogPainter {
public:
    // Loads the font whose metrics make the dialog units. DisplayLock held.
    DialogPainter(Display* display, const DialogTemplate& dialog);
    ~DialogPainter();  // DisplayLock held
    // Lets go of the font and GC without a request, for a connection that broke: what Xlib
    // holds of them locally is freed, nothing is sent. The destructor then touches nothing.
    void Abandon();
    DialogPainter(const DialogPainter&) = delete;
    DialogPainter& operator=(const DialogPainter&) = delete;

    // Dialog units to pixels: x * baseX / 4, y * baseY / 8, baseX the average character width and
    // baseY the height of the font.
    PixelRect ToPixels(short x, short y, short cx, short cy) const;
    PixelRect BoxRect() const { return ToPixels(0, 0, dialog_.cx, dialog_.cy); }
    unsigned long Background() const { return background_; }

    // Paints the whole client area of window. DisplayLock held.
    void PaintLocked(Window window);
    // The layout of a static control's text title, measured with the font: no request is sent.
    StaticTextLayout LayOutStatic(const DialogControl& control) const;

private:
    void LoadFont();
    void PaintStaticLocked(Window window, const DialogControl& control);
    void PaintButtonLocked(Window window, const DialogControl& control);
    void DrawTextLocked(Window window, const std::u16string& text, int x, int baseline);
    int TextWidth(const std::u16string& text) const;
    std::vector<std::u16string> Wrap(const std::u16string& text, int width) const;
    std::vector<XChar2b> Glyphs(const std::u16string& text) const;

    // Immutable after construction.
    Display* display_;
    const DialogTemplate& dialog_;
    XFontStruct* font_ = nullptr;  // nullptr when the server has no usable font
    int baseX_ = 6, baseY_ = 13;
    unsigned long background_, foreground_;
    // Made on the first paint.
    GC gc_ = nullptr;
};

}  // namespace tq::x11
