#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tervane {

// Tervane's own firmware, assembled from the sources beside this file when the program is
// built: a monitor that boots the machine when the BK's own monitor is not installed.

// Where the free monitor sits, and its size: the monitor's socket.
inline constexpr uint16_t kFreeMonitorAddress = 0100000;
inline constexpr size_t kFreeMonitorSize = 020000;

// The free monitor's ROM image, kFreeMonitorSize bytes for kFreeMonitorAddress.
std::span<const uint8_t> FreeMonitorImage();

// A stretch of the free monitor's code: from start up to end, the address just after it.
struct FreeMonitorRange {
    uint16_t start;
    uint16_t end;
};

// The loop where the free monitor waits for a key, between its labels KEYWT and KEYWTE.
FreeMonitorRange FreeMonitorKeyWait();

// The demonstration program that a new program directory gets in bin/, as a program file
// (address, length, data).
std::string_view DemoProgramFile();

}  // namespace tervane
