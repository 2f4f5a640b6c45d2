/*
 * Tests the PNG reader and writer and the picture comparison. Pictures hold 0xRRGGBB values row by
 * row. WritePng takes a picture's View, ReadPng returns a result that tests false on failure, and
 * each fills the optional error string with a reason. The tests write into a per-test folder and
 * feed the reader other colour types built with libpng's simplified write API. They also damage
 * files in several ways, check a conformance picture when it is present, and count differing
 * pixels against an expected picture that may hold a wildcard.
 */
#include "video/PngImage.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/TestPaths.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;

RgbPicture MakePicture(int width, int height, std::vector<uint32_t> pixels)
{
    return RgbPicture{width, height, std::move(pixels)};
}

std::vector<char> ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const fs::path& path, const std::vector<char>& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class PngTest : public ::testing::Test {
protected:
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir = test::MakeTempDir("tervane-png");
};

TEST_F(PngTest, RoundTripKeepsEveryChannel)
{
    // Distinct red, green and blue values so that a swapped channel shows.
    const RgbPicture picture = MakePicture(3, 2, {0x123456, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000});
    const fs::path path = m_dir / "picture.png";
    std::string error;
    ASSERT_TRUE(WritePng(path, picture.View(), &error)) << error;

    const auto read = ReadPng(path, &error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->width, 3);
    EXPECT_EQ(read->height, 2);
    // Comparing the whole vector checks each pixel in place, so a swapped channel or a misplaced
    // row fails.
    EXPECT_EQ(read->pixels, picture.pixels);
}

TEST_F(PngTest, WriteIgnoresTheUnusedTopByte)
{
    const RgbPicture picture = MakePicture(1, 1, {0xAB102030});
    ASSERT_TRUE(WritePng(m_dir / "p.png", picture.View()));
    // 0xAB102030 comes back as 0x102030: the top byte is dropped on writing and reads back as
    // zero.
    EXPECT_EQ(ReadPng(m_dir / "p.png")->pixels, std::vector<uint32_t>{0x102030});
}

TEST_F(PngTest, WriteRefusesAnEmptyPictureOrAMissingFolder)
{
    std::string error;
    // A default picture has no pixels and is refused. A path under folders that do not exist fails
    // when opening. Both cases leave a reason.
    EXPECT_FALSE(WritePng(m_dir / "empty.png", RgbPicture{}.View(), &error));
    EXPECT_FALSE(error.empty());
    error.clear();
    const RgbPicture picture = MakePicture(1, 1, {0});
    EXPECT_FALSE(WritePng(m_dir / "no" / "such" / "folder.png", picture.View(), &error));
    EXPECT_FALSE(error.empty());
}

// Other colour types come back as plain RGB; transparency lies over black.
TEST_F(PngTest, ReadsGrayAndAlphaPictures)
{
    struct Case {
        png_uint_32 format;
        std::vector<uint8_t> bytes;  // two pixels
        std::vector<uint32_t> expected;
    };
    // In the RGBA case, opaque magenta FF,00,FF stays 0xFF00FF and fully transparent green reads
    // as black. Gray-alpha does the same with white.
    const Case cases[] = {
        {PNG_FORMAT_GRAY, {0x00, 0xFF}, {0x000000, 0xFFFFFF}},
        {PNG_FORMAT_RGBA, {0xFF, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0x00}, {0xFF00FF, 0x000000}},
        {PNG_FORMAT_GA, {0xFF, 0xFF, 0xFF, 0x00}, {0xFFFFFF, 0x000000}},
    };
    for (const Case& c : cases) {
        // Zero-initialising clears every field the simplified API does not need here, such as the
        // flags and the colour map entries.
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = 2;
        image.height = 1;
        image.format = c.format;
        const fs::path path = m_dir / "other.png";
        // Convert-to-8-bit is 0, a row stride of 0 lets libpng use the packed row size, and no
        // colour map is passed. On failure libpng leaves its reason in image.message.
        ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, c.bytes.data(), 0, nullptr)) << image.message;

        const auto read = ReadPng(path);
        ASSERT_TRUE(read) << "format " << c.format;
        EXPECT_EQ(read->pixels, c.expected) << "format " << c.format;
    }
}

TEST_F(PngTest, DamagedFilesAreRefusedWithAReason)
{
    const RgbPicture picture = MakePicture(64, 64, std::vector<uint32_t>(64 * 64, 0x00FF00));
    const fs::path good = m_dir / "good.png";
    ASSERT_TRUE(WritePng(good, picture.View()));
    const std::vector<char> bytes = ReadBytes(good);
    // The file must exceed 60 bytes so that the overwritten range, from byte 45 to 12 bytes before
    // the end, is not empty.
    ASSERT_GT(bytes.size(), 60u);

    std::vector<char> corruptData = bytes;
    // The last 12 bytes are kept, which in a PNG are the end chunk, and so are the signature and
    // header at the start. The reader therefore gets past the opening and must notice the damage
    // in the image data.
    for (size_t i = 45; i < corruptData.size() - 12; ++i) corruptData[i] = static_cast<char>(0x5A);

    const std::pair<const char*, std::vector<char>> cases[] = {
        {"empty", {}},
        {"garbage", std::vector<char>(300, 'x')},
        {"signature only", std::vector<char>(bytes.begin(), bytes.begin() + 8)},
        {"truncated", std::vector<char>(bytes.begin(), bytes.begin() + bytes.size() / 2)},
        {"corrupt data", corruptData},
    };
    for (const auto& [name, content] : cases) {
        const fs::path path = m_dir / "bad.png";
        WriteBytes(path, content);
        std::string error;
        EXPECT_FALSE(ReadPng(path, &error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
    std::string error;
    EXPECT_FALSE(ReadPng(m_dir / "missing.png", &error));
    EXPECT_FALSE(error.empty());
}

TEST(ConformancePictureTest, BasicBootPictureLoads)
{
    const fs::path path = test::ConformanceDir() / "basic-boot.png";
    if (!fs::exists(path)) GTEST_SKIP() << "conformance pictures not found beside the project";
    std::string error;
    const auto picture = ReadPng(path, &error);
    ASSERT_TRUE(picture) << error;
    EXPECT_EQ(picture->width, 512);
    EXPECT_EQ(picture->height, 256);
    // A pixel counts as lit when it is anything but 0, so a picture that read back all black fails
    // even though black is allowed.
    bool lit = false;
    for (uint32_t pixel : picture->pixels) {
        EXPECT_TRUE(pixel == 0x000000 || pixel == 0x0000FF || pixel == 0x00FF00 || pixel == 0xFF0000 ||
                    pixel == 0xFFFFFF || pixel == kWildcardColor)
            << std::hex << pixel;
        lit = lit || pixel != 0;
    }
    EXPECT_TRUE(lit);
}

// --- comparing with an expected picture ----------------------------------------------------

TEST(CompareTest, CountsDifferingPixelsWithTheWildcard)
{
    // These cases treat the expected second pixel, 0xFF00FF, as the wildcard: any actual value
    // there matches.
    const RgbPicture expected = MakePicture(2, 2, {0xFFFFFF, 0xFF00FF, 0x000000, 0x0000FF});
    struct Case {
        const char* name;
        std::vector<uint32_t> actual;
        size_t differing;
    };
    // Magenta in the actual picture is no wildcard, so where black is expected it counts as one
    // difference. The top-byte case matches in every place once the top byte is dropped. The all
    // case counts 3 of 4, because the wildcard place matches even 0.
    const Case cases[] = {
        {"same", {0xFFFFFF, 0xFF00FF, 0x000000, 0x0000FF}, 0},
        {"wildcard matches anything", {0xFFFFFF, 0x123456, 0x000000, 0x0000FF}, 0},
        {"one pixel", {0xFFFFFF, 0xFF00FF, 0xFF0000, 0x0000FF}, 1},
        {"magenta where black is expected", {0xFFFFFF, 0xFF00FF, 0xFF00FF, 0x0000FF}, 1},
        {"top byte ignored", {0xFFFFFFFF, 0, 0x01000000, 0x7F0000FF}, 0},
        {"all", {0, 0, 0xFFFFFF, 0}, 3},
    };
    for (const Case& c : cases) {
        const RgbPicture actual = MakePicture(2, 2, c.actual);
        EXPECT_EQ(CountDifferentPixels(actual.View(), expected.View()), c.differing) << c.name;
    }
}

TEST(CompareTest, DifferentSizesDifferEverywhere)
{
    const RgbPicture small = MakePicture(2, 1, {0, 0});
    const RgbPicture wide = MakePicture(4, 1, {0, 0, 0, 0});
    const RgbPicture tall = MakePicture(1, 2, {0, 0});
    // Every case equals the larger pixel count. 2 against 4 gives 4 either way, 2 by 1 against 1
    // by 2 gives 2, and an empty picture against 2 pixels gives 2.
    EXPECT_EQ(CountDifferentPixels(small.View(), wide.View()), 4u);
    EXPECT_EQ(CountDifferentPixels(wide.View(), small.View()), 4u);
    EXPECT_EQ(CountDifferentPixels(small.View(), tall.View()), 2u);
    EXPECT_EQ(CountDifferentPixels(RgbPicture{}.View(), small.View()), 2u);
}

}  // namespace
}  // namespace tervane
