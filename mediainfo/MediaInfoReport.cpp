// SPDX-License-Identifier: LGPL-2.1-or-later
// The report lines: each built as ANSI text (label, then value), turned into wide text and
// stored in its slot.
#include "MediaInfoReport.h"

#include "MessageTexts.h"
#include "text/DurationText.h"
#include "text/TextConvert.h"

#include <new>

namespace {

// Positions in the host's slot array, 0 to 13, which kMediaInfoSlotCount must cover. The host can
// only tell lines apart by position, so changing a value here moves that text to another slot.
enum TSlot {
    slFrameRate = 0,
    slFileName = 1,
    slFrameSize = 2,
    slFormat = 3,
    slChannels = 4,
    slFormatTag = 5,
    slDuration = 6,
    slSamplesPerSec = 7,
    slBitsPerSample = 8,
    slAspectRatio = 9,
    slAudioInfo = 10,
    slVideoInfo = 11,
    slFileSize = 12,
    slCompressed = 13,
};

// The slot must hold null or a valid BSTR, because its old text is freed or reallocated here. An
// empty line ends as a null slot, not as an empty string.
void StoreLine(BSTR& slot, const TqWideString& line) {
    if (line.empty()) {
        SysFreeString(slot);
        slot = nullptr;
        return;
    }
    // Counted in characters without the terminator, as the BSTR functions expect, not in bytes.
    UINT length = static_cast<UINT>(line.size());
    if (slot) {
        if (!SysReAllocStringLen(&slot, line.data(), length)) throw std::bad_alloc();
    } else {
        slot = SysAllocStringLen(line.data(), length);
        if (!slot) throw std::bad_alloc();
    }
}

void WriteAnsiLine(BSTR* slots, TSlot slot, const std::string& line) { StoreLine(slots[slot], AnsiToWide(line)); }

// What the video lines read for a ratio the stream does not store: a picture without a pixel
// aspect ratio has square pixels, as the media types define it; a missing frame rate reads 0, as
// the report's other missing values do (the size of a file that is not found).
constexpr double kSquarePixels = 1.0;
constexpr double kNoFrameRate = 0.0;

void WriteVideoLines(BSTR* slots, const _StreamContents& r) {
    const TMessageText2& m = MessageText;
    WriteAnsiLine(slots, slVideoInfo, m.VideoInfoText);
    WriteAnsiLine(slots, slAspectRatio,
                  m.AspectRatioText + RatioText(r.PixelAspectNumerator, r.PixelAspectDenominator, kSquarePixels));
    WriteAnsiLine(slots, slFrameRate,
                  m.FrameRateText + RatioText(r.FrameRateNumerator, r.FrameRateDenominator, kNoFrameRate));
    WriteAnsiLine(slots, slFrameSize, m.FrameSizeText + std::to_string(r.Width) + " x " + std::to_string(r.Height));
}

void WriteAudioLines(BSTR* slots, const _StreamContents& r, UINT64 duration) {
    const TMessageText2& m = MessageText;
    WriteAnsiLine(slots, slAudioInfo, m.AudioInfoText);
    // The format name is already wide: only the label is converted.
    StoreLine(slots[slFormat], AnsiToWide(m.FormatText) + r.FormatName);
    WriteAnsiLine(slots, slChannels, m.ChannelsText + std::to_string(r.Channels));
    WriteAnsiLine(slots, slFormatTag, m.FormatTagText + std::to_string(r.FormatTag));
    WriteAnsiLine(slots, slSamplesPerSec, m.SamplesPerSecText + std::to_string(r.SamplesPerSec) + " Hz");
    WriteAnsiLine(slots, slBitsPerSample, m.BitsPerSampleText + std::to_string(r.BitsPerSample) + " Bits");
    WriteAnsiLine(slots, slDuration, m.DurationText + TicksToTimeText(duration, false));
    WriteAnsiLine(slots, slCompressed, m.CompressedText + BoolToText(r.Compressed));
}

}  // namespace

// Outside file mode the report is written only while playing. When either check returns early, the
// slots keep their earlier texts.
void WriteMediaInfoSlots(const TMediaInfoInput& input, BSTR* slots) {
    if (input.PlayMode != pmFile && input.State != stPlaying) return;
    if (!input.Streams || input.Streams->empty()) return;
    // The same name and size lines go with every record; the file is looked up once.
    const std::string fileNameLine = MessageText.FileNameText + LastPathComponent(input.FileName, GetACP());
    const std::string fileSizeLine = MessageText.FileSizeText + FormatFileSize(input.FileName);
    // All records share one set of slots, so with two audio streams the lines of the second
    // replace those of the first. A record that is neither audio nor video writes only the file
    // name and size.
    for (const _StreamContents& record : *input.Streams) {
        WriteAnsiLine(slots, slFileName, fileNameLine);
        if (record.MediaTypeCode == mtVideo)
            WriteVideoLines(slots, record);
        else if (record.MediaTypeCode == mtAudio)
            WriteAudioLines(slots, record, input.Duration);
        WriteAnsiLine(slots, slFileSize, fileSizeLine);
    }
}
