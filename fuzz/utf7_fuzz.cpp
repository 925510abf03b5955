// SPDX-License-Identifier: LGPL-2.1-or-later
// libFuzzer target of the UTF-7 coder: arbitrary bytes decode without fault, into a target of any
// room; arbitrary UTF-16 encodes with every choice and decodes back to itself.
#include "text/TextConvert.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Aborts instead of using assert, so a failed check still stops the fuzzer in a build with NDEBUG.
void Check(bool condition) {
    if (!condition) std::abort();
}

// Decoding never writes past the target and leaves the positions inside their ranges.
void DecodeInto(const char* bytes, size_t size, size_t room) {
    // A room of 0 is a valid case: both target ends are then equal and nothing may be written.
    std::vector<char16_t> target(room);
    const char* source = bytes;
    char16_t* out = target.data();
    const TUtf7Status status = DecodeUtf7(source, bytes + size, out, target.data() + room);
    Check(source >= bytes && source <= bytes + size);
    Check(out >= target.data() && out <= target.data() + room);
    Check(status == usOk || status == usBadInput || status == usOutputFull);
    // Only a full target may stop the decoder early; after bad input it must still have consumed
    // every byte.
    if (status != usOutputFull) Check(source == bytes + size);
}

void RoundTrip(const std::u16string& wide, bool directOptional, bool alwaysClose) {
    // One unit alone takes at most five bytes: '+', three base64 digits for its 16 bits, and '-'.
    std::string utf7(wide.size() * 5 + 1, '\0');
    const char16_t* source = wide.data();
    char* target = utf7.data();
    Check(EncodeUtf7(source, wide.data() + wide.size(), target, utf7.data() + utf7.size(), directOptional,
                     alwaysClose) == usOk);
    Check(source == wide.data() + wide.size());
    utf7.resize(static_cast<size_t>(target - utf7.data()));
    for (char c : utf7) Check(static_cast<unsigned char>(c) < 128);

    // One unit per byte is room enough, since a direct character takes one byte and an encoded one
    // more than two digits.
    std::u16string back(utf7.size(), u'\0');
    const char* in = utf7.data();
    char16_t* out = back.data();
    Check(DecodeUtf7(in, utf7.data() + utf7.size(), out, back.data() + back.size()) == usOk);
    back.resize(static_cast<size_t>(out - back.data()));
    Check(back == wide);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t choice = data[0];
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const size_t count = size - 1;

    DecodeInto(bytes, count, count);
    // The divisor runs from 1 to 8: with low bits 3, a count of 100 leaves room for 25 units.
    DecodeInto(bytes, count, count / (1 + (choice & 7)));
    Check(Utf7ToWide(std::string(bytes, count)).size() <= count);

    // An odd last byte is dropped, so five bytes give two units.
    std::u16string wide(count / 2, u'\0');
    if (!wide.empty()) std::memcpy(wide.data(), bytes, wide.size() * 2);
    RoundTrip(wide, choice & 1, choice & 2);
    Check(Utf7ToWide(WideToUtf7(wide)) == wide);
    return 0;
}
