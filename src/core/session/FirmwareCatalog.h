#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tervane {

// A firmware dump Tervane knows: the module it is, the file name it usually goes by, and
// its size and CRC-32 (as zlib computes it), by which it is told apart whatever its name.
struct KnownDump {
    const char* key;  // the "Rom modules" key
    const char* fileName;
    const char* description;
    uint64_t size;
    uint32_t crc32;
};

std::span<const KnownDump> KnownDumps();

uint32_t Crc32(std::span<const uint8_t> bytes);

// The known dump these bytes are, if any.
const KnownDump* IdentifyDump(std::span<const uint8_t> bytes);

// The file's bytes when it could be a firmware module (a regular file of a module's size);
// nothing otherwise, without reading a file of another size.
std::optional<std::vector<uint8_t>> ReadModuleCandidate(const std::string& path);

}  // namespace tervane
