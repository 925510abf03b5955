// SPDX-License-Identifier: LGPL-2.1-or-later
#include "DialogTemplate.h"  // beside this file: the parser is also compiled into its tests

namespace tq::x11 {

namespace {

// Reads little-endian fields from the template; any read past the end marks the reader failed
// and yields zeros, so the parser checks once at the end of each part.
class TemplateReader {
public:
    TemplateReader(const void* data, size_t size) : data_(static_cast<const BYTE*>(data)), size_(size) {}

    bool Ok() const { return ok_; }
    WORD Word() {
        if (!Need(2)) return 0;
        WORD v = static_cast<WORD>(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    DWORD Dword() {
        DWORD lo = Word();
        return lo | (static_cast<DWORD>(Word()) << 16);
    }
    short Short() { return static_cast<short>(Word()); }
    // UTF-16 text up to and including its NUL.
    std::u16string Text() {
        std::u16string s;
        for (WORD c = Word(); ok_ && c != 0; c = Word()) s.push_back(static_cast<char16_t>(c));
        return s;
    }
    TemplateName Name() {
        TemplateName name;
        WORD first = Word();
        if (first == 0xFFFF) {
            name.isOrdinal = true;
            name.ordinal = Word();
        } else if (first != 0) {
            name.text.push_back(static_cast<char16_t>(first));
            name.text += Text();
        }
        return name;
    }
    std::vector<BYTE> Bytes(size_t n) {
        if (!Need(n)) return {};
        std::vector<BYTE> out(data_ + pos_, data_ + pos_ + n);
        pos_ += n;
        return out;
    }
    // Controls start on 4-byte boundaries from the start of the template.
    void AlignDword() { pos_ = (pos_ + 3) & ~static_cast<size_t>(3); }

private:
    bool Need(size_t n) {
        if (ok_ && n <= size_ && pos_ <= size_ - n) return true;
        ok_ = false;
        return false;
    }

    const BYTE* data_;
    size_t size_;
    size_t pos_ = 0;
    bool ok_ = true;
};

DialogControl ReadControl(TemplateReader& in) {
    DialogControl control;
    in.AlignDword();
    control.style = in.Dword();
    control.exStyle = in.Dword();
    control.x = in.Short();
    control.y = in.Short();
    control.cx = in.Short();
    control.cy = in.Short();
    control.id = in.Word();
    control.windowClass = in.Name();
    control.title = in.Name();
    // The size word counts the bytes of creation data that follow it.
    WORD extra = in.Word();
    control.creationData = in.Bytes(extra);
    return control;
}

}  // namespace

bool ParseDialogTemplate(const void* data, size_t size, DialogTemplate& out) {
    if (!data) return false;
    TemplateReader in(data, size);
    out = DialogTemplate{};
    out.style = in.Dword();
    out.exStyle = in.Dword();
    // An extended template starts with version 1 and the signature 0xFFFF where a classic one has
    // its style.
    if ((out.style & 0xFFFF) == 1 && (out.style >> 16) == 0xFFFF) return false;
    WORD count = in.Word();
    out.x = in.Short();
    out.y = in.Short();
    out.cx = in.Short();
    out.cy = in.Short();
    out.menu = in.Name();
    out.windowClass = in.Name();
    out.title = in.Text();
    if (out.style & DS_SETFONT) {
        out.pointSize = in.Word();
        out.typeface = in.Text();
    }
    for (WORD i = 0; i < count && in.Ok(); ++i) out.controls.push_back(ReadControl(in));
    return in.Ok();
}

}  // namespace tq::x11
