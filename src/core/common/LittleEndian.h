#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tervane {

// Little-endian integers in file bytes, whatever the host's byte order.
template <typename Unsigned>
Unsigned GetLittleEndian(const uint8_t* bytes)
{
    Unsigned value = 0;
    for (size_t i = sizeof(Unsigned); i-- > 0;) value = static_cast<Unsigned>(value << 8 | bytes[i]);
    return value;
}

template <typename Unsigned>
void AppendLittleEndian(std::string& out, Unsigned value)
{
    for (size_t i = 0; i < sizeof(Unsigned); ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

}  // namespace tervane
