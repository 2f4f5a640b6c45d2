#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tervane {

// Compressed tape files (".tap"): a state file container with one tape chunk holding the
// number M of packed bytes and the compressed codes of those bytes. Each packed byte keeps
// eight samples as bits, the first sample in the least significant bit, 1 for a high
// sample; the bits past the last sample are 0.

// The samples of a tape file: 255 for every 1 bit and 0 for every 0 bit, 8 x M in all.
// Nothing when the file is no container, has no tape chunk, its codes are damaged, or it
// claims more than the longest tape wave.
std::optional<std::vector<uint8_t>> ReadTapeFile(const std::string& path);

// Packs, compresses and writes the samples as a tape file.
bool WriteTapeFile(const std::string& path, std::span<const uint8_t> samples);

}  // namespace tervane
