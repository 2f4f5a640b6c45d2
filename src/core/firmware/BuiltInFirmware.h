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

// The demonstration program that a new program directory gets in bin/, as a program file
// (address, length, data).
std::string_view DemoProgramFile();

}  // namespace tervane
