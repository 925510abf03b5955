// SPDX-License-Identifier: LGPL-2.1-or-later
// A deterministic corpus of broken media made from the generated fixtures: entry i is always the
// same file for the same fixtures. Four kinds of damage, in turn: flipped bytes, a truncation, a
// header spliced onto another file's body, a zeroed range.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CorpusMutator {
public:
    // sources are the paths of the media the corpus is made from; all are read at once.
    explicit CorpusMutator(const std::vector<std::string>& sources);
    // Writes entry index into directory; its path, named after the index, source and kind.
    std::string Write(uint32_t index, const std::string& directory) const;
    // The bytes of entry index and a short description ("flip h264_aac.mp4", ...).
    std::vector<uint8_t> Make(uint32_t index, std::string& description) const;

private:
    std::vector<std::string> names_;
    std::vector<std::vector<uint8_t>> contents_;
};
