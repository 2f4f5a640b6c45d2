#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tervane {

// The header of one file on tape, 20 bytes on the tape itself: load address, data length
// (both little-endian words) and the name in KOI-8, padded with spaces.
struct TapeHeader {
    static constexpr size_t kSize = 20;
    static constexpr size_t kNameSize = 16;

    uint16_t address = 0;
    uint16_t length = 0;
    std::array<uint8_t, kNameSize> name{};

    std::array<uint8_t, kSize> ToBytes() const;
    static TapeHeader FromBytes(const std::array<uint8_t, kSize>& bytes);

    bool operator==(const TapeHeader&) const = default;
};

// Where the parts of one record lie in a tape wave, in samples, with the header and the
// checksum as they were read. A fresh one reads as all bytes 0xFF: positions not reached
// by a decoding stay -1.
struct TapeRecordInfo {
    int32_t pilotStart = -1;
    int32_t pilotEnd = -1;
    int32_t pilot2Start = -1;
    int32_t pilot2End = -1;
    int32_t headerStart = -1;
    TapeHeader header{0xFFFF, 0xFFFF, FilledName(0xFF)};
    int32_t pilot3Start = -1;
    int32_t pilot3End = -1;
    int32_t dataStart = -1;
    uint16_t checksum = 0xFFFF;
    uint16_t spare = 0xFFFF;
    int32_t dataEnd = -1;
    int32_t trailerStart = -1;
    int32_t trailerEnd = -1;

    static constexpr std::array<uint8_t, TapeHeader::kNameSize> FilledName(uint8_t value)
    {
        std::array<uint8_t, TapeHeader::kNameSize> name{};
        name.fill(value);
        return name;
    }
};

// The checksum the monitor keeps for the data of a record: a 16-bit sum of the bytes in
// which every carry out of the top bit is added back at the bottom.
uint16_t TapeChecksum(std::span<const uint8_t> data);

}  // namespace tervane
