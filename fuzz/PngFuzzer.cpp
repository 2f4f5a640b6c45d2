// PNG pictures from arbitrary bytes, as --expect-screen reads them.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "video/PngImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    const std::optional<tervane::RgbPicture> picture =
        tervane::DecodePng(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    // A decoded picture must hold exactly width times height pixels; both sizes are widened to
    // size_t before the product is taken.
    if (picture && picture->pixels.size() != size_t(picture->width) * size_t(picture->height)) __builtin_trap();
    return 0;
}
