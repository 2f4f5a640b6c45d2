#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tervane {

// The dictionary coder of tape files: fixed 16-bit codes, 0..255 for single bytes and
// 257.. for (code, byte) pairs in the order they are made; the dictionary starts over when
// code 65000 would be made. The last byte always ends the codes as a single-byte code.
std::vector<uint16_t> CompressTapeBytes(std::span<const uint8_t> bytes);

// The first size bytes the codes stand for. Nothing when a code refers to an entry not
// yet made or the codes run out before size bytes.
std::optional<std::vector<uint8_t>> DecompressTapeBytes(std::span<const uint16_t> codes, size_t size);

}  // namespace tervane
