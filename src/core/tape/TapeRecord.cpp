/*
 * Packs a tape file header into its 20 tape bytes and back, address and length low byte first with
 * the 16 name bytes from offset 4, and sums a record's data into the monitor's 16-bit checksum.
 */
#include "tape/TapeRecord.h"

#include <algorithm>

#include "common/LittleEndian.h"

namespace tervane {

std::array<uint8_t, TapeHeader::kSize> TapeHeader::ToBytes() const
{
    std::array<uint8_t, kSize> bytes{};
    bytes[0] = static_cast<uint8_t>(address);
    bytes[1] = static_cast<uint8_t>(address >> 8);
    bytes[2] = static_cast<uint8_t>(length);
    bytes[3] = static_cast<uint8_t>(length >> 8);
    std::copy(name.begin(), name.end(), bytes.begin() + 4);
    return bytes;
}

TapeHeader TapeHeader::FromBytes(const std::array<uint8_t, kSize>& bytes)
{
    TapeHeader header;
    header.address = GetLittleEndian<uint16_t>(&bytes[0]);
    header.length = GetLittleEndian<uint16_t>(&bytes[2]);
    std::copy(bytes.begin() + 4, bytes.end(), header.name.begin());
    return header;
}

uint16_t TapeChecksum(std::span<const uint8_t> data)
{
    uint32_t sum = 0;
    for (const uint8_t byte : data) {
        sum += byte;
        // A carry out of bit 15 is folded back in: 0xFFFF + 0x02 = 0x10001 becomes 0x0001 + 1 =
        // 0x0002. One fold is enough, as each byte adds at most 0xFF.
        if (sum > 0xFFFF) sum = (sum & 0xFFFF) + 1;
    }
    return static_cast<uint16_t>(sum);
}

}  // namespace tervane
