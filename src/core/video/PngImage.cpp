/*
 * Converts between 0x00RRGGBB pictures and PNG bytes through libpng's simplified png_image
 * interface, in memory both ways. Writing packs pixels into RGB byte triples, asks libpng for the
 * encoded size, encodes, then hands the bytes to WriteFileReplacing. Reading loads a size-capped
 * regular file and decodes it, checking the header's pixel count before any pixel buffer is
 * allocated. Errors travel as text through an optional string pointer.
 */
#include "video/PngImage.h"

#include <png.h>

#include <cstdint>
#include <vector>

#include "common/Files.h"

namespace tervane {

namespace {

// Far beyond any picture of the screen; keeps a hostile header from asking for gigabytes.
constexpr uint64_t kMaxPixels = uint64_t{4096} * 4096;
// The largest file that can hold such a picture, with room for ancillary chunks.
constexpr size_t kLargestFile = size_t{128} << 20;

// A null error pointer means the caller wants no reason, so the text is dropped.
void SetError(std::string* error, std::string text)
{
    if (error) *error = std::move(text);
}

}  // namespace

bool WritePng(const std::filesystem::path& path, const ScreenPicture& picture, std::string* error)
{
    if (!picture.pixels || picture.width <= 0 || picture.height <= 0) {
        SetError(error, "empty picture");
        return false;
    }
    // Width and height are positive here; a 512×512 picture gives 262144 pixels and a 786432-byte
    // RGB buffer.
    const size_t count = static_cast<size_t>(picture.width) * picture.height;
    std::vector<uint8_t> rgb(count * 3);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t pixel = picture.pixels[i];
        // The top byte of each pixel is dropped, and red goes first in the triple.
        rgb[3 * i] = static_cast<uint8_t>(pixel >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(pixel >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(pixel);
    }

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    // Written to memory first: libpng's own file writing removes the target when it fails.
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the needed size in size; a zero stride means rows
    // follow each other without padding.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) {
        SetError(error, image.message);
        png_image_free(&image);
        return false;
    }
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), 0, nullptr)) {
        SetError(error, image.message);
        png_image_free(&image);
        return false;
    }
    // The second call stores the number of bytes actually written, which may be fewer than the
    // first estimate.
    bytes.resize(size);
    return WriteFileReplacing(path.string(), bytes, error);
}

std::optional<RgbPicture> ReadPng(const std::filesystem::path& path, std::string* error)
{
    std::string cause;
    const std::optional<std::string> bytes = ReadRegularFile(path.string(), kLargestFile, &cause);
    if (!bytes) {
        SetError(error, cause);
        return std::nullopt;
    }
    return DecodePng(*bytes, error);
}

std::optional<RgbPicture> DecodePng(std::string_view bytes, std::string* error)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        SetError(error, image.message);
        png_image_free(&image);
        return std::nullopt;
    }
    // Checked when only the header has been read: 4096×4096 allows at most 16777216 pixels, a 48
    // MiB RGB buffer.
    if (uint64_t{image.width} * image.height > kMaxPixels) {
        SetError(error, "picture too large");
        png_image_free(&image);
        return std::nullopt;
    }

    // Asking for RGB makes libpng convert any colour type and bit depth to three 8-bit channels.
    image.format = PNG_FORMAT_RGB;
    // Zeroed: without a background colour, transparent pixels are composed onto the buffer.
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        SetError(error, image.message);
        png_image_free(&image);
        return std::nullopt;
    }

    RgbPicture picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    // Repacks each triple as 0x00RRGGBB, red in bits 16 to 23.
    for (size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels[i] = uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
    return picture;
}

}  // namespace tervane
