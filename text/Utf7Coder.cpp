// SPDX-License-Identifier: LGPL-2.1-or-later
#include "Utf7Coder.h"

#include "BitAccumulator.h"

#include <cstring>

namespace {

// Converts between UTF-16 text and UTF-7 bytes. One loop for each direction walks the input once,
// switching between characters that stand for themselves and runs of base64 digits opened by '+';
// a bit accumulator carries the bits that straddle digit and unit borders. Both loops take their
// character classes from tables built out of the strings below. The string wrappers size a buffer
// for the longest result, run a loop over it and cut it to what was written.
const char Base64Chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char DirectChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789'(),-./:?";
const char OptionalChars[] = "!\"#$%&*;<=>@[]^_`{|}";
const char SpaceChars[] = "\t\r\n ";

TUtf7Tables BuildTables() {
    TUtf7Tables t;
    // Everything starts as must-encode and only listed characters are cleared, so '+', '\', '~'
    // and the control characters other than tab, CR and LF stay encoded in both tables.
    std::memset(t.MustEncodeStrict, 1, sizeof(t.MustEncodeStrict));
    for (const char* p = DirectChars; *p; ++p) t.MustEncodeStrict[static_cast<uint8_t>(*p)] = 0;
    for (const char* p = SpaceChars; *p; ++p) t.MustEncodeStrict[static_cast<uint8_t>(*p)] = 0;
    // Copied once the direct and space characters are cleared, so only the optional ones remain to
    // be cleared here.
    std::memcpy(t.MustEncodeLoose, t.MustEncodeStrict, sizeof(t.MustEncodeLoose));
    for (const char* p = OptionalChars; *p; ++p) t.MustEncodeLoose[static_cast<uint8_t>(*p)] = 0;
    for (int16_t& v : t.Base64Value) v = -1;
    // The position in the string is the digit's value: 'A' is 0, 'a' is 26, '/' is 63.
    for (int16_t i = 0; i < 64; ++i) t.Base64Value[static_cast<uint8_t>(Base64Chars[i])] = i;
    return t;
}

// The bound is tested first because the table has only 128 entries.
bool IsBase64Digit(TqWideChar c) { return c < 128 && Utf7Tables().Base64Value[c] >= 0; }

template <typename TUnit, typename TValue>
bool Put(TUnit*& target, const TUnit* targetEnd, TValue value) {
    // A full buffer leaves target where it was; the coders turn the false into usOutputFull.
    if (target >= targetEnd) return false;
    *target++ = static_cast<TUnit>(value);
    return true;
}

}  // namespace

const TUtf7Tables& Utf7Tables() {
    static const TUtf7Tables tables = BuildTables();  // built once, before any first use returns
    return tables;
}

TUtf7Status EncodeUtf7(const TqWideChar*& source, const TqWideChar* sourceEnd, char*& target, const char* targetEnd,
                       bool directOptional, bool alwaysClose) {
    const uint8_t* mustEncodeTable = directOptional ? Utf7Tables().MustEncodeLoose : Utf7Tables().MustEncodeStrict;
    bool inRun = false;
    TBitAccumulator bits;
    for (;;) {
        // The end of input gets a pass of its own with r as 0, which flushes an open run below. A
        // zero unit in the text differs by done being false, and is encoded.
        const bool done = source >= sourceEnd;
        const TqWideChar r = done ? 0 : *source++;
        const bool mustEncode = !done && (r >= 128 || mustEncodeTable[r] != 0);
        if (mustEncode && !inRun) {
            if (!Put(target, targetEnd, '+')) return usOutputFull;
            if (r == TQ_WIDE('+')) {  // a plus sign becomes the pair "+-" and goes no further
                if (!Put(target, targetEnd, '-')) return usOutputFull;
                continue;
            }
            inRun = true;
        }
        if (inRun) {
            // One unit of 16 bits fills two digits and leaves 4 bits, which two zero bits
            // complete: U+00E9 alone gives the digits 0, 14 and 36, "+AOk".
            if (mustEncode)
                bits.Append(16, r);
            else
                bits.Append((6 - bits.Count() % 6) % 6, 0);  // completes the last digit
            while (target < targetEnd && bits.Count() >= 6) *target++ = Base64Chars[bits.Take(6)];
            // Six bits or more left over mean that the loop above stopped for want of room.
            if (bits.Count() >= 6) return usOutputFull;
            if (!mustEncode) {
                // A following digit or '-' would be read as part of the run, so the run is closed.
                const bool close = alwaysClose || (!done && (IsBase64Digit(r) || r == TQ_WIDE('-')));
                // After U+00E9, a 'b' needs the close and gives "+AOk-b", while '.' ends the run
                // by itself: "+AOk.".
                if (close && !Put(target, targetEnd, '-')) return usOutputFull;
                inRun = false;
            }
        }
        if (!mustEncode && !done && !Put(target, targetEnd, r)) return usOutputFull;
        if (done) return usOk;
    }
}

namespace {

// Decoder state between bytes.
struct TDecodeRun {
    bool Open = false;
    bool Empty = false;     // no digit since the '+'
    bool Produced = false;  // a unit was written since the '+'
    TBitAccumulator Bits;
};

}  // namespace

// Malformed input is noted in status and decoding goes on, whereas a full target returns at once.
TUtf7Status DecodeUtf7(const char*& source, const char* sourceEnd, TqWideChar*& target, const TqWideChar* targetEnd) {
    const int16_t* base64Value = Utf7Tables().Base64Value;
    TDecodeRun run;
    TUtf7Status status = usOk;
    for (;;) {
        bool done = source >= sourceEnd;
        unsigned c = done ? 0 : static_cast<uint8_t>(*source++);
        if (run.Open) {
            // The test for 128 must precede the look-up, which has no entry for higher bytes.
            const bool ends = done || c >= 128 || base64Value[c] == -1;
            if (ends) {
                run.Open = false;
                if (!done && c == '-') {  // the closing '-' is consumed; the next byte is read now
                    if (source < sourceEnd)
                        c = static_cast<uint8_t>(*source++);
                    else
                        done = true;
                    if (run.Empty) {
                        // "+-" stands for a plain plus sign.
                        if (!Put(target, targetEnd, TQ_WIDE('+'))) return usOutputFull;
                    } else if (!run.Produced) {
                        status = usBadInput;
                    }
                } else if (!run.Produced) {
                    status = usBadInput;
                }
            } else {
                run.Bits.Append(6, static_cast<uint16_t>(base64Value[c]));
                run.Empty = false;
            }
            // Fewer than 16 bits remain from the byte before, so a digit completes at most one
            // unit.
            while (run.Bits.Count() >= 16 && target < targetEnd) {
                *target++ = static_cast<TqWideChar>(run.Bits.Take(16));
                run.Produced = true;
            }
            if (run.Bits.Count() >= 16) return usOutputFull;
            // The bits left at the end of a run are padding and must be zero: "+AOk" leaves 00,
            // but "+AOl" leaves 01 and is reported, with its unit already written.
            if (ends && run.Bits.Take(run.Bits.Count()) != 0) status = usBadInput;
        }
        // Not an else of the block above: the byte that ended a run, or the one read after its
        // '-', is handled in this same pass and may open the next run.
        if (!run.Open && !done) {
            if (c == '+') {
                run.Open = true;
                run.Empty = true;
                run.Produced = false;
            } else {
                if (c >= 128) status = usBadInput;  // written all the same
                if (!Put(target, targetEnd, c)) return usOutputFull;
            }
        }
        if (done) return status;
    }
}

std::string WideToUtf7(const TqWideString& wide) {
    if (wide.empty()) return std::string();
    // At most 5 bytes per unit ("+" three digits "-"); 7 leave room to spare.
    std::string out(wide.size() * 7, '\0');
    const TqWideChar* source = wide.data();
    char* target = out.data();
    // Optional characters are written directly, and a run that reaches the end of the text gets no
    // closing '-'.
    EncodeUtf7(source, wide.data() + wide.size(), target, out.data() + out.size(), true, false);
    out.resize(static_cast<size_t>(target - out.data()));
    return out;
}

TqWideString Utf7ToWide(const std::string& utf7) {
    if (utf7.empty()) return TqWideString();
    TqWideString out(utf7.size(), TQ_WIDE('\0'));  // no byte yields more than one unit
    const char* source = utf7.data();
    TqWideChar* target = out.data();
    DecodeUtf7(source, utf7.data() + utf7.size(), target,
               out.data() + out.size());  // malformed input decodes as far as it goes
    out.resize(static_cast<size_t>(target - out.data()));
    return out;
}
