#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "video/Picture.h"

namespace tervane {

// Writes the picture as an 8-bit RGB PNG file, replacing an existing file only once the
// new one is whole. On failure returns false and, when error is given, puts the reason there.
bool WritePng(const std::filesystem::path& path, const ScreenPicture& picture, std::string* error = nullptr);

// Reads a PNG file of any colour type into a picture (transparency is laid over black).
// A missing, damaged or oversized file gives nothing and, when error is given, the reason.
std::optional<RgbPicture> ReadPng(const std::filesystem::path& path, std::string* error = nullptr);
// The same for the bytes of a PNG file.
std::optional<RgbPicture> DecodePng(std::string_view bytes, std::string* error = nullptr);

}  // namespace tervane
