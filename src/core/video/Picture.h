#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "machine/MachineArchive.h"

namespace tervane {

// A picture that owns its pixels: 0x00RRGGBB each, rows top first, no padding.
struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    bool IsEmpty() const { return pixels.empty(); }
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    ScreenPicture View() const { return ScreenPicture{pixels.data(), width, height}; }
};

// Marks a pixel of an expected picture that any actual colour matches.
inline constexpr uint32_t kWildcardColor = 0xFF00FF;

// The number of pixels of actual that differ from expected, where the wildcard colour in
// expected matches anything and the unused top byte is ignored. Pictures of different sizes
// differ in every pixel (the larger count, at least one).
size_t CountDifferentPixels(const ScreenPicture& actual, const ScreenPicture& expected);

}  // namespace tervane
