// SPDX-License-Identifier: LGPL-2.1-or-later
#include "CorpusMutator.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace {

// Only the engine's raw output is used (not std::uniform_int_distribution), so that the corpus
// is the same with every standard library.
uint64_t Below(std::mt19937_64& random, uint64_t n) { return n ? random() % n : 0; }

void FlipBytes(std::vector<uint8_t>& data, std::mt19937_64& random) {
    const uint64_t flips = 1 + Below(random, 16);
    for (uint64_t i = 0; i < flips; ++i) {
        // Half the flips land in the first 4 KiB, where containers keep their headers.
        const uint64_t range = (random() & 1) ? std::min<uint64_t>(data.size(), 4096) : data.size();
        // The xor always changes the byte, by one bit, though a later flip of the same bit
        // restores it.
        data[Below(random, range)] ^= static_cast<uint8_t>(1u << Below(random, 8));
    }
}

// Keeps fewer bytes than there were, possibly none; about half the cuts fall within the first 8
// KiB.
void Truncate(std::vector<uint8_t>& data, std::mt19937_64& random) {
    const uint64_t keep =
        (random() & 1) ? Below(random, std::min<uint64_t>(data.size(), 8192)) : Below(random, data.size());
    data.resize(keep);
}

void Splice(std::vector<uint8_t>& data, const std::vector<uint8_t>& other, std::mt19937_64& random) {
    // The head can exceed a short file, hence the clamp below: 20 bytes give a head of 16 to 35,
    // of which at most 20 are copied.
    const uint64_t head = 16 + Below(random, std::min<uint64_t>(data.size(), 2048));
    const uint64_t from = Below(random, other.size());
    std::vector<uint8_t> spliced(data.begin(), data.begin() + std::min<uint64_t>(head, data.size()));
    spliced.insert(spliced.end(), other.begin() + from, other.end());
    data.swap(spliced);
}

void ZeroRange(std::vector<uint8_t>& data, std::mt19937_64& random) {
    const uint64_t start = Below(random, data.size());
    // Below stays under its bound, so the range ends inside the data: with 100 bytes and start 90,
    // the length is 1 to 10.
    const uint64_t length = 1 + Below(random, std::min<uint64_t>(data.size() - start, 1 + Below(random, 65536)));
    std::fill(data.begin() + start, data.begin() + std::min<uint64_t>(start + length, data.size()), 0);
}

// The order must match the switch in Make, since descriptions and file names index this table.
const char* const kKinds[] = {"flip", "truncate", "splice", "zero"};

}  // namespace

CorpusMutator::CorpusMutator(const std::vector<std::string>& sources) {
    for (const std::string& path : sources) {
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Later code divides by these sizes and draws offsets below them, so an empty source is
        // refused here.
        if (bytes.empty()) throw std::runtime_error("corpus source missing or empty: " + path);
        // Without a slash, npos + 1 wraps to 0 and the whole path is the name.
        names_.push_back(path.substr(path.find_last_of('/') + 1));
        contents_.push_back(std::move(bytes));
    }
    if (contents_.empty()) throw std::runtime_error("no corpus sources");
}

std::vector<uint8_t> CorpusMutator::Make(uint32_t index, std::string& description) const {
    // Seeding from the index makes each entry independent of which others were made before it.
    std::mt19937_64 random(0x7a7175656e000000ull + index);
    const size_t source = index % contents_.size();
    // The kind advances after a full round of sources: with 16 sources, index 37 takes source 5
    // and kind 2, a splice.
    const unsigned kind = (index / contents_.size()) % 4;
    std::vector<uint8_t> data = contents_[source];
    switch (kind) {
        case 0: FlipBytes(data, random); break;
        case 1: Truncate(data, random); break;
        // The second file is drawn from the same engine and may be the source itself.
        case 2: Splice(data, contents_[Below(random, contents_.size())], random); break;
        default: ZeroRange(data, random); break;
    }
    description = std::string(kKinds[kind]) + " " + names_[source];
    return data;
}

std::string CorpusMutator::Write(uint32_t index, const std::string& directory) const {
    std::string description;
    std::vector<uint8_t> data = Make(index, description);
    // Source and kind are worked out again as in Make, so both formulas must change together.
    const std::string& name = names_[index % names_.size()];
    const std::string path =
        directory + "/" + std::to_string(index) + "-" + kKinds[(index / names_.size()) % 4] + "-" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // A failed open is caught here too, because the stream stays in its failed state.
    if (!out) throw std::runtime_error("cannot write " + path);
    return path;
}
