/*
 * Counts how many pixels of a rendered picture miss an expected one; only the low 24 bits of each
 * pixel take part.
 */
#include "video/Picture.h"

#include <algorithm>

namespace tervane {

size_t CountDifferentPixels(const ScreenPicture& actual, const ScreenPicture& expected)
{
    const size_t actualCount = static_cast<size_t>(actual.width) * actual.height;
    const size_t expectedCount = static_cast<size_t>(expected.width) * expected.height;
    // A size mismatch counts every pixel as differing: 512×512 against 512×256 gives 262144.
    if (actual.width != expected.width || actual.height != expected.height)
        return std::max({actualCount, expectedCount, size_t{1}});

    size_t differing = 0;
    for (size_t i = 0; i < expectedCount; ++i) {
        const uint32_t want = expected.pixels[i] & 0xFFFFFF;
        if (want != kWildcardColor && want != (actual.pixels[i] & 0xFFFFFF)) ++differing;
    }
    return differing;
}

}  // namespace tervane
