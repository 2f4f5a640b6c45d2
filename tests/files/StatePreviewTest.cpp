/*
 * Tests ReadStatePreview, which reads a state file from disk and returns its variant together with
 * an optional picture. Each case writes a hand-built image to a temporary file and sorts the
 * result into three outcomes: nothing for unreadable, foreign, too short or revision-9 files; a
 * variant with no picture when the picture chunk is absent, cut short or invalid; and a decoded 4
 * x 3 picture otherwise. Bitmap, StateBytes and Truncated build these images with the same
 * little-endian layout as the container.
 */
#include "files/StatePreview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "files/StateFile.h"
#include "support/TestPaths.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

void PutLong(Bytes& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutWord(Bytes& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// A 32-bit bottom-up bitmap of width x height whose stored header may claim other sizes.
Bytes Bitmap(int32_t width, int32_t height, size_t storedPixels)
{
    Bytes out;
    PutLong(out, CStateFile::kBitmapHeaderSize);
    PutLong(out, static_cast<uint32_t>(width));
    PutLong(out, static_cast<uint32_t>(height));
    PutWord(out, 1);
    PutWord(out, 32);
    for (int i = 0; i < 6; ++i) PutLong(out, 0);
    // Bottom row blue, the others red.
    for (size_t i = 0; i < storedPixels; ++i) PutLong(out, i < size_t(width) ? 0x0000FF : 0xFF0000);
    return out;
}

struct Chunk {
    uint32_t id;
    Bytes data;
};

Bytes StateBytes(uint32_t revision, const std::vector<Chunk>& chunks, uint32_t variant = 4)
{
    Bytes out;
    PutLong(out, CStateFile::kFormatWord);
    PutLong(out, revision);
    PutLong(out, variant);
    for (const Chunk& chunk : chunks) {
        PutLong(out, chunk.id);
        PutLong(out, static_cast<uint32_t>(chunk.data.size() + CStateFile::kChunkHeaderSize));
        out.insert(out.end(), chunk.data.begin(), chunk.data.end());
    }
    return out;
}

// The file without its last cut bytes (shrinking only: a resize that could grow makes GCC
// warn of a huge fill).
Bytes Truncated(Bytes bytes, size_t cut)
{
    // The cut is clamped to the size, so a cut larger than the image empties it instead of erasing
    // before begin.
    bytes.erase(bytes.end() - static_cast<std::ptrdiff_t>(std::min(cut, bytes.size())), bytes.end());
    return bytes;
}

// Only 64 bytes; the PictureFirst and NoPictureChunk cases still give a result, so the preview
// read does not require chunk 0 to be whole.
const Bytes kMemory(64, 0);
const Bytes kPicture = Bitmap(4, 3, 12);

enum class Shows { Nothing, NoPicture, Picture };

struct PreviewCase {
    const char* name;
    Bytes bytes;
    Shows shows;
};

class StatePreviewCases : public ::testing::TestWithParam<PreviewCase> {};

TEST_P(StatePreviewCases, ShowsWhatTheFileHolds)
{
    const fs::path dir = test::MakeTempDir("preview");
    const fs::path path = dir / "state.msf";
    // The temporary stream is closed at the end of the statement, so the bytes are on disk before
    // ReadStatePreview opens the path.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(GetParam().bytes.data()), std::streamsize(GetParam().bytes.size()));

    const std::optional<StatePreview> preview = ReadStatePreview(path.string());

    switch (GetParam().shows) {
    case Shows::Nothing: EXPECT_FALSE(preview); break;
    case Shows::NoPicture:
        ASSERT_TRUE(preview);
        EXPECT_EQ(preview->variant, 4);
        EXPECT_FALSE(preview->picture);
        break;
    case Shows::Picture:
        ASSERT_TRUE(preview);
        EXPECT_EQ(preview->variant, 4);
        ASSERT_TRUE(preview->picture);
        EXPECT_EQ(preview->picture->width, 4);
        EXPECT_EQ(preview->picture->height, 3);
        // Stored bottom-up: the first stored row is the picture's last.
        EXPECT_EQ(preview->picture->At(0, 2), 0x0000FFu);
        EXPECT_EQ(preview->picture->At(0, 0), 0xFF0000u);
        break;
    }
    fs::remove_all(dir);
}

// In ChunkHeaderCutShort the image is 12 + 72 + 96 = 180 bytes; cutting 92 leaves 88, so after
// chunk 0 only the 4-byte id of the picture chunk remains.
INSTANTIATE_TEST_SUITE_P(
    Files, StatePreviewCases,
    ::testing::Values(
        PreviewCase{"PictureFirst", StateBytes(10, {{2, kPicture}, {0, kMemory}}), Shows::Picture},
        PreviewCase{"PictureLast", StateBytes(10, {{0, kMemory}, {1, Bytes(18)}, {2, kPicture}}), Shows::Picture},
        PreviewCase{"NoPictureChunk", StateBytes(10, {{0, kMemory}}), Shows::NoPicture},
        PreviewCase{"OldRevision", StateBytes(9, {{2, kPicture}}), Shows::Nothing},
        PreviewCase{"NotAStateFile", Bytes{'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0}, Shows::Nothing},
        PreviewCase{"ShorterThanItsHeader", Bytes{0, 0, 1, 0, 10}, Shows::Nothing},
        PreviewCase{"EmptyFile", Bytes{}, Shows::Nothing},
        PreviewCase{"PictureCutShort", Truncated(StateBytes(10, {{2, kPicture}}), 5), Shows::NoPicture},
        PreviewCase{"ChunkHeaderCutShort", Truncated(StateBytes(10, {{0, kMemory}, {2, kPicture}}), 40 + 48 + 4),
                    Shows::NoPicture},
        // A header that claims a picture of four billion pixels in a file of a few bytes.
        PreviewCase{"AbsurdPictureSize", StateBytes(10, {{2, Bitmap(65535, 65535, 4)}}), Shows::NoPicture},
        PreviewCase{"NegativeWidth", StateBytes(10, {{2, Bitmap(-4, 3, 12)}}), Shows::NoPicture}),
    [](const ::testing::TestParamInfo<PreviewCase>& testCase) { return std::string(testCase.param.name); });

TEST(StatePreview, FolderOrMissingFileShowsNothing)
{
    const fs::path dir = test::MakeTempDir("preview");
    // A folder and a missing path both give nullopt, not a variant without a picture.
    EXPECT_FALSE(ReadStatePreview(dir.string()));
    EXPECT_FALSE(ReadStatePreview((dir / "absent.msf").string()));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tervane
