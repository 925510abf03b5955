// SPDX-License-Identifier: LGPL-2.1-or-later
// TMfPlayer::SaveCurrentFrame: the renderer's current image written as a 32-bit BMP file.
// Host thread only.
#include "BoundedCall.h"
#include "FrameSnapshot.h"
#include "MfPlayerClass.h"
#include "text/TextConvert.h"

#include <InternalFailure.h>
#include <TaskMemory.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace {

// How long the renderer may take to hand over its current image (it takes milliseconds).
constexpr DWORD kImageWaitMs = 3000;

constexpr DWORD kHeadersSize = 14 + 40;

void PutWord(BYTE* p, WORD v) {
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
}
void PutDword(BYTE* p, DWORD v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}

// The file header and the image description of a bottom-up 32-bit picture.
void MakeHeaders(BYTE (&h)[kHeadersSize], DWORD width, DWORD height) {
    const DWORD pixels = 4u * width * height;
    for (BYTE& b : h) b = 0;
    h[0] = 'B';
    h[1] = 'M';
    PutDword(h + 2, kHeadersSize + pixels);
    PutDword(h + 10, kHeadersSize);
    PutDword(h + 14, 40);
    PutDword(h + 18, width);
    PutDword(h + 22, height);
    PutWord(h + 26, 1);
    PutWord(h + 28, 32);
    PutDword(h + 30, BI_RGB);
    PutDword(h + 34, pixels);
}

// The working picture: |H| scan lines of 4 x |W| bytes, numbered from the top, kept in file order
// (bottom line first) so that it is written in one piece.
struct TPicture {
    DWORD Width = 0;
    DWORD Height = 0;
    std::vector<BYTE> Bits;
    BYTE* ScanLine(DWORD line) { return Bits.data() + static_cast<size_t>(Height - 1 - line) * 4u * Width; }
};

// The buffer's rows back to back from its start, the first landing on the bottom scan line. A
// row is R = B x W / 8 bytes; at most a scan line is taken, and never past the buffer's end.
void CopyRows(const BITMAPINFOHEADER& header, const BYTE* image, DWORD imageBytes, TPicture& picture) {
    const LONG rowBytes = static_cast<LONG>(header.biBitCount) * header.biWidth / 8;
    if (rowBytes <= 0) return;
    const size_t take = std::min<size_t>(static_cast<size_t>(rowBytes), 4u * picture.Width);
    size_t offset = 0;
    for (LONG line = static_cast<LONG>(picture.Height) - 1; line >= 0; --line) {
        if (offset + take > imageBytes) break;
        std::copy(image + offset, image + offset + take, picture.ScanLine(static_cast<DWORD>(line)));
        offset += static_cast<size_t>(rowBytes);
    }
}

// Creates (or empties) the file and writes the picture. False when that cannot be done.
bool WriteBitmapFile(const std::string& name, const TPicture& picture) {
    if (name.empty()) return false;
    HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BYTE headers[kHeadersSize];
    MakeHeaders(headers, picture.Width, picture.Height);
    DWORD written = 0;
    bool ok = WriteFile(file, headers, kHeadersSize, &written, nullptr) && written == kHeadersSize;
    const DWORD bytes = static_cast<DWORD>(picture.Bits.size());
    if (ok && bytes > 0) ok = WriteFile(file, picture.Bits.data(), bytes, &written, nullptr) && written == bytes;
    return CloseHandle(file) && ok;
}

}  // namespace

void TMfPlayer::SaveCurrentFrame(BSTR fileName) {
    ComPtr<IMFVideoDisplayControl> display = VideoDisplay();  // a counted copy: the event thread may replace it
    SaveDisplayImage(display.Get(), fileName);
}

void SaveDisplayImage(IMFVideoDisplayControl* display, BSTR fileName) {
    const TqWideString wideName(fileName ? fileName : TQ_WIDE(""), fileName ? SysStringLen(fileName) : 0);
    // A NUL within the string's length would cut the name short: another file than the one named.
    if (wideName.find(TQ_WIDE('\0')) != TqWideString::npos) throw EInternalFailure("the snapshot name holds a NUL");
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    BYTE* dib = nullptr;
    DWORD dibBytes = 0;

    HRESULT hr = S_OK;
    if (display) {
        // Wine's renderer now and then never returns from GetCurrentImage: the snapshot is then
        // none, and the call, left behind, frees what it gets.
        struct TImage {
            ComPtr<IMFVideoDisplayControl> Display;
            BITMAPINFOHEADER Header{};
            BYTE* Dib = nullptr;
            DWORD Bytes = 0;
            HRESULT Result = E_PENDING;
            ~TImage() {
                if (Dib) pCoTaskMemFree(Dib);
            }
        };
        auto taken = std::make_shared<TImage>();
        taken->Display = ComPtr<IMFVideoDisplayControl>(display);
        taken->Header.biSize = sizeof(BITMAPINFOHEADER);
        if (!CallWithin(kImageWaitMs, [taken] {
                LONGLONG timeStamp = 0;
                taken->Result = taken->Display->GetCurrentImage(&taken->Header, &taken->Dib, &taken->Bytes, &timeStamp);
            }))
            return;
        hr = taken->Result;
        header = taken->Header;
        dib = std::exchange(taken->Dib, nullptr);
        dibBytes = taken->Bytes;
    }
    TTaskMemPtr<BYTE> image(dib);
    if (FAILED(hr) || header.biSizeImage == 0 || !image) return;

    TPicture picture;
    picture.Width = static_cast<DWORD>(std::labs(header.biWidth));
    picture.Height = static_cast<DWORD>(std::labs(header.biHeight));
    picture.Bits.assign(4u * static_cast<size_t>(picture.Width) * picture.Height, 0);
    CopyRows(header, image.get(), dibBytes, picture);

    const std::string name = WideToAnsi(wideName);
    const bool written = WriteBitmapFile(name, picture);
    // Both buffers go before the failure is raised.
    image.reset();
    std::vector<BYTE>().swap(picture.Bits);
    if (!written) throw EInternalFailure("the snapshot file cannot be written");
}
