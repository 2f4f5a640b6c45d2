/*
 * Tests the state container: a 12-byte header of three little-endian words (format word, revision,
 * variant), then chunks, each an id and a size that counts its own 8-byte header. Hand-built
 * images from Container reach the class through OpenBytes or a file on disk, and are checked
 * through Directory, FindChunk and the typed readers. Written files are checked through Bytes()
 * before Commit and on disk after it. A CStateFile is opened once, for loading (second argument
 * true) or for saving (false), and only the calls of that direction succeed. Further tests cover
 * the 32-bit preview bitmap and MakePreview's 200 x 200 area averaging.
 */
#include "files/StateFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "support/TestPaths.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Appends the value low byte first, the order the container uses; for example 0x00020000 becomes
// 00 00 02 00.
void PutLong(Bytes& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Inverse of PutLong; the caller must keep offset + 3 inside the vector, since operator[] does no
// bounds check.
uint32_t LongAt(const Bytes& bytes, size_t offset)
{
    return uint32_t{bytes[offset]} | uint32_t{bytes[offset + 1]} << 8 | uint32_t{bytes[offset + 2]} << 16 |
           uint32_t{bytes[offset + 3]} << 24;
}

// A chunk to lay into a hand-made file; the stored size may lie about the data.
struct Chunk {
    uint32_t id;
    Bytes data;
    // When set, this is written as the chunk's size in place of data.size() + 8, so tests can make
    // chunks claim too little or too much.
    std::optional<uint32_t> storedSize = std::nullopt;
};

// Defaults give revision 10 and variant 1, the header a freshly saved file starts with; each
// chunk's default size counts its 8 header bytes, so 5 data bytes are stored as size 13.
Bytes Container(const std::vector<Chunk>& chunks, uint32_t revision = 10, uint32_t variant = 1,
                uint32_t format = CStateFile::kFormatWord)
{
    Bytes out;
    PutLong(out, format);
    PutLong(out, revision);
    PutLong(out, variant);
    for (const Chunk& chunk : chunks) {
        PutLong(out, chunk.id);
        PutLong(out, chunk.storedSize.value_or(static_cast<uint32_t>(chunk.data.size() + 8)));
        out.insert(out.end(), chunk.data.begin(), chunk.data.end());
    }
    return out;
}

// count bytes counting up from first.
Bytes Pattern(size_t count, uint8_t first = 1)
{
    Bytes bytes(count);
    // Values are uint8_t, so they wrap after 255: Pattern(0x10000, 7) repeats every 256 bytes,
    // which still catches misplaced or shifted data.
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

// Turns the string that Bytes() returns into a vector so it compares directly with Container
// output.
Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

void WriteFile(const fs::path& path, const Bytes& bytes)
{
    std::ofstream file(path, std::ios::binary);
    // The stream closes when it leaves scope, so the whole image is on disk before the caller
    // opens the path.
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint32_t> Ids(const CStateFile& file)
{
    std::vector<uint32_t> ids;
    for (const CStateFile::ChunkEntry& entry : file.Directory()) ids.push_back(entry.id);
    return ids;
}

// ---------------------------------------------------------------------------------------
// The header

TEST(StateFileHeader, SavingStartsWithFormatRevisionAndVariant)
{
    CStateFile file;
    file.SetVariant(3);
    // Opening for saving does not read the path, so a name that does not exist works; the image
    // holds only the header until chunks are written.
    ASSERT_TRUE(file.Open("unused.msf", false));
    EXPECT_EQ(ToBytes(file.Bytes()), Container({}, 10, 3));
}

TEST(StateFileHeader, RevisionUpToTenOpensAndAnyVariantIsKept)
{
    // Every revision up to 10 is accepted, and the variant word is kept as given, with no range
    // check.
    for (uint32_t revision : {0u, 9u, 10u}) {
        const Bytes bytes = Container({}, revision, 77);
        CStateFile file;
        ASSERT_TRUE(file.OpenBytes(bytes)) << "revision " << revision;
        EXPECT_EQ(file.Revision(), revision);
        EXPECT_EQ(file.Variant(), 77u);
        EXPECT_TRUE(file.Directory().empty());
    }
}

TEST(StateFileHeader, RefusesWrongFormatWordLaterRevisionAndShortHeader)
{
    CStateFile file;
    // Revisions 11 and 0xFFFFFFFF are newer than the reader allows, and the two format words
    // differ from kFormatWord, so all four are refused.
    EXPECT_FALSE(file.OpenBytes(Container({}, 11)));
    EXPECT_FALSE(file.OpenBytes(Container({}, 0xFFFFFFFF)));
    EXPECT_FALSE(file.OpenBytes(Container({}, 10, 1, 0x00020000)));
    EXPECT_FALSE(file.OpenBytes(Container({}, 10, 1, 0x00000100)));
    const Bytes whole = Container({});
    // Every prefix shorter than the header, down to zero bytes, fails; since nothing ever opened,
    // IsOpen stays false afterwards.
    for (size_t length = 0; length < CStateFile::kHeaderSize; ++length)
        EXPECT_FALSE(file.OpenBytes({whole.data(), length})) << length << " bytes";
    EXPECT_FALSE(file.IsOpen());
}

TEST(StateFileHeader, MissingFileDoesNotOpen)
{
    const fs::path dir = test::MakeTempDir("tervane-statefile");
    CStateFile file;
    // Loading needs a readable regular file: a missing name and a directory both fail.
    EXPECT_FALSE(file.Open((dir / "absent.msf").string(), true));
    EXPECT_FALSE(file.Open(dir.string(), true));
    fs::remove_all(dir);
}

// ---------------------------------------------------------------------------------------
// The chunk directory

TEST(StateFileDirectory, ListsChunksInFileOrderWithOffsetsAndSizes)
{
    // Offsets point at each chunk's header: 12 for the first, then 12 + 13 = 25, then 25 + 8 = 33;
    // an empty chunk still takes its 8-byte header.
    const Bytes bytes = Container({{200, Pattern(5)}, {7, {}}, {0x54525600, Pattern(3)}});
    CStateFile file;
    ASSERT_TRUE(file.OpenBytes(bytes));
    ASSERT_EQ(file.Directory().size(), 3u);
    EXPECT_EQ(file.Directory()[0].offset, 12u);
    EXPECT_EQ(file.Directory()[0].size, 13u);
    EXPECT_EQ(file.Directory()[1].offset, 25u);
    EXPECT_EQ(file.Directory()[1].size, 8u);
    EXPECT_EQ(file.Directory()[2].offset, 33u);
    EXPECT_EQ(Ids(file), (std::vector<uint32_t>{200, 7, 0x54525600}));
}

TEST(StateFileDirectory, FirstChunkOfAnIdCountsAndUnknownIdsAreSkipped)
{
    // Chunk 99 takes 4 + 8 = 12 bytes, so the first chunk 200 sits at 24; the second chunk 200 is
    // never returned, because lookup stops at the first match.
    const Bytes bytes = Container({{99, Pattern(4, 90)}, {200, Pattern(3, 10)}, {200, Pattern(3, 20)}, {98, {}}});
    CStateFile file;
    ASSERT_TRUE(file.OpenBytes(bytes));
    ASSERT_NE(file.FindChunk(200), nullptr);
    EXPECT_EQ(file.FindChunk(200)->offset, 24u);
    EXPECT_EQ(file.ReadChunk(200), Pattern(3, 10));
    EXPECT_EQ(file.FindChunk(1), nullptr);
    EXPECT_EQ(file.ReadChunk(1), std::nullopt);
}

TEST(StateFileDirectory, ChunkSizeBelowItsHeaderEndsTheDirectory)
{
    for (uint32_t size = 0; size < 8; ++size) {
        // A stored size under 8 cannot even cover its own header, so the walk stops there: chunk
        // 200 before it stays readable and chunk 6 after it is never listed, yet the file still
        // opens.
        const Bytes bytes = Container({{200, Pattern(2)}, {5, {}, size}, {6, Pattern(16)}});
        CStateFile file;
        ASSERT_TRUE(file.OpenBytes(bytes)) << "size " << size;
        EXPECT_EQ(Ids(file), std::vector<uint32_t>{200}) << "size " << size;
        EXPECT_EQ(file.ReadChunk(200), Pattern(2));
    }
}

TEST(StateFileDirectory, ChunkRunningPastTheEndIsListedButUnreadable)
{
    // Sizes past the end, from one byte over (12 + 8 = 20 bytes are present) up to 0xFFFFFFFF
    // where an offset plus size would overflow 32 bits, leave the chunk listed but unreadable,
    // while the registers chunk before it still reads.
    for (uint32_t size : {21u, 1000u, 0xFFFFFFFFu}) {
        const Bytes bytes = Container({{1, Pattern(18)}, {200, Pattern(12), size}});
        CStateFile file;
        ASSERT_TRUE(file.OpenBytes(bytes));
        EXPECT_EQ(Ids(file), (std::vector<uint32_t>{1, 200}));
        EXPECT_EQ(file.ReadChunk(200), std::nullopt) << "size " << size;
        uint16_t words[9] = {};
        EXPECT_TRUE(file.ReadRegisters(words));
    }
}

TEST(StateFileDirectory, TrailingBytesShorterThanAHeaderAreIgnored)
{
    Bytes bytes = Container({{200, Pattern(4)}});
    // One to seven trailing bytes are too few for an id and a size, so no chunk is listed for
    // them.
    for (int extra = 1; extra < 8; ++extra) {
        bytes.push_back(0xFF);
        CStateFile file;
        ASSERT_TRUE(file.OpenBytes(bytes));
        EXPECT_EQ(Ids(file), std::vector<uint32_t>{200});
    }
}

// Every prefix of a file opens exactly when the header is whole, and a chunk can be read
// exactly when the prefix holds all of it.
TEST(StateFileDirectory, EveryTruncationReadsOnlyWholeChunks)
{
    const Bytes bytes = Container({{1, Pattern(18)}, {200, Pattern(31)}, {0x54525600, Pattern(6)}});
    // Registers take 18 bytes plus 8, ending at 38; chunk 200 takes 31 plus 8, ending at 77; the
    // last chunk takes 6 plus 8, ending at 91, the full length.
    const size_t registersEnd = 12 + 26, tapeEnd = registersEnd + 39;
    // Each length from 0 to 91 is tried in turn, so every cut point, including the middle of a
    // chunk header, is covered.
    for (size_t length = 0; length <= bytes.size(); ++length) {
        CStateFile file;
        const bool opened = file.OpenBytes({bytes.data(), length});
        ASSERT_EQ(opened, length >= 12) << length;
        if (!opened) continue;
        uint16_t words[9] = {};
        EXPECT_EQ(file.ReadRegisters(words), length >= registersEnd) << length;
        EXPECT_EQ(file.ReadChunk(200).has_value(), length >= tapeEnd) << length;
        EXPECT_EQ(file.ReadChunk(0x54525600).has_value(), length == bytes.size()) << length;
    }
}

TEST(StateFileDirectory, TruncatedDiskFilesBehaveAsInMemory)
{
    const fs::path dir = test::MakeTempDir("tervane-statefile");
    const fs::path path = dir / "cut.tap";
    const Bytes bytes = Container({{200, Pattern(10)}, {201, Pattern(2)}});
    for (size_t length = 0; length <= bytes.size(); ++length) {
        WriteFile(path, Bytes(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(length)));
        CStateFile file;
        const bool opened = file.Open(path.string(), true);
        ASSERT_EQ(opened, length >= 12) << length;
        if (opened) {
            // Chunk 200 ends at 12 + 8 + 10 = 30, so a file of that length or longer is the first
            // to read it.
            EXPECT_EQ(file.ReadChunk(200).has_value(), length >= 30) << length;
        }
    }
    fs::remove_all(dir);
}

// ---------------------------------------------------------------------------------------
// Chunks of each kind

struct ChunkSize {
    const char* kind;
    uint32_t id;
    // The full chunk size as stored, header included; kind only names the test instance.
    uint32_t size;
};

class StateFileChunkSize : public testing::TestWithParam<ChunkSize> {};

TEST_P(StateFileChunkSize, WrittenChunkHasTheFixedSize)
{
    const ChunkSize& expected = GetParam();
    // 0x10000 bytes is enough source for the largest kind, so every writer reads inside the
    // buffer.
    const Bytes memory(0x10000, 0x5A);
    const RgbPicture preview{200, 200, std::vector<uint32_t>(200 * 200, 0x123456)};
    uint16_t words[9] = {};

    CStateFile file;
    ASSERT_TRUE(file.Open("unused.msf", false));
    switch (expected.id) {
    case CStateFile::kChunkPreview: ASSERT_TRUE(file.WritePreview(preview)); break;
    case CStateFile::kChunkRegisters: ASSERT_TRUE(file.WriteRegisters(words)); break;
    case CStateFile::kChunkMemory: ASSERT_TRUE(file.WriteMemory(memory.data())); break;
    case CStateFile::kChunkExtendedMemory: ASSERT_TRUE(file.WriteExtendedMemory(2, memory.data())); break;
    case CStateFile::kChunkFloppyMemory:
        ASSERT_TRUE(file.WriteFloppyMemory(1, memory.data(), memory.data()));
        break;
    }
    const Bytes bytes = ToBytes(file.Bytes());
    // Nothing but the header and the one chunk may be written, so the length is exact.
    ASSERT_EQ(bytes.size(), 12u + expected.size);
    EXPECT_EQ(LongAt(bytes, 12), expected.id);
    EXPECT_EQ(LongAt(bytes, 16), expected.size);
}

// The sizes break down as 8 plus the data: 200 x 200 x 4 pixel bytes plus a 40-byte bitmap header,
// 9 words, 0x10000 bytes, a 4-byte mapping plus 0x8000 bytes, and a 4-byte mapping plus two
// 0x6000-byte blocks.
INSTANTIATE_TEST_SUITE_P(Kinds, StateFileChunkSize,
                         testing::Values(ChunkSize{"Preview", 2, 160048}, ChunkSize{"Registers", 1, 26},
                                         ChunkSize{"Memory", 0, 65544}, ChunkSize{"Extended", 4, 32780},
                                         ChunkSize{"Floppy", 3, 49164}),
                         [](const testing::TestParamInfo<ChunkSize>& testCase) { return std::string(testCase.param.kind); });

TEST(StateFileChunks, EveryKindReadsBackWhatWasWritten)
{
    // The octal values include all sixteen bits set and the top bit alone, so a round trip that
    // dropped high bits or sign-extended would fail.
    uint16_t words[9] = {1, 0177777, 3, 0100000, 5, 6, 0700, 01000, 0340};
    const Bytes memory = Pattern(0x10000, 7);
    const Bytes pages = Pattern(0x8000, 9);
    const Bytes basic = Pattern(0x6000, 11), saved = Pattern(0x6000, 13);
    const Bytes tape = Pattern(13, 200);

    CStateFile writer;
    ASSERT_TRUE(writer.Open("unused.msf", false));
    ASSERT_TRUE(writer.WriteRegisters(words));
    ASSERT_TRUE(writer.WriteMemory(memory.data()));
    // A negative mapping must come back as -2, so it is stored as a signed 32-bit value.
    ASSERT_TRUE(writer.WriteExtendedMemory(-2, pages.data()));
    ASSERT_TRUE(writer.WriteFloppyMemory(1, basic.data(), saved.data()));
    ASSERT_TRUE(writer.WriteChunk(CStateFile::kChunkTape, tape));
    // An empty chunk reads back as an empty vector, distinct from the nullopt given for an absent
    // chunk.
    ASSERT_TRUE(writer.WriteChunk(201, {}));
    const Bytes bytes = ToBytes(writer.Bytes());

    CStateFile reader;
    ASSERT_TRUE(reader.OpenBytes(bytes));
    uint16_t readWords[9] = {};
    ASSERT_TRUE(reader.ReadRegisters(readWords));
    EXPECT_TRUE(std::equal(std::begin(words), std::end(words), std::begin(readWords)));
    Bytes readMemory(0x10000);
    ASSERT_TRUE(reader.ReadMemory(readMemory.data()));
    EXPECT_EQ(readMemory, memory);
    int32_t mapping = 0;
    Bytes readPages(0x8000);
    ASSERT_TRUE(reader.ReadExtendedMemory(mapping, readPages.data()));
    EXPECT_EQ(mapping, -2);
    EXPECT_EQ(readPages, pages);
    Bytes readBasic(0x6000), readSaved(0x6000);
    ASSERT_TRUE(reader.ReadFloppyMemory(mapping, readBasic.data(), readSaved.data()));
    EXPECT_EQ(mapping, 1);
    EXPECT_EQ(readBasic, basic);
    EXPECT_EQ(readSaved, saved);
    EXPECT_EQ(reader.ReadChunk(CStateFile::kChunkTape), tape);
    EXPECT_EQ(reader.ReadChunk(201), Bytes{});
}

// A chunk too small for its kind is refused rather than read on into the next chunk, and
// the destination keeps its contents.
TEST(StateFileChunks, ShortFixedChunkFailsAndLeavesTheDestination)
{
    // Registers get 16 of the 18 bytes they need and memory gets 0xFFFF of 0x10000, while the
    // extended chunk has exactly its 4 + 0x8000 bytes.
    const Bytes bytes = Container({{1, Pattern(16)}, {0, Pattern(0xFFFF)}, {4, Pattern(4 + 0x8000)}});
    CStateFile file;
    ASSERT_TRUE(file.OpenBytes(bytes));
    // The last word is a marker: if it is unchanged after the failed read, nothing was copied in
    // part.
    uint16_t words[9] = {0, 0, 0, 0, 0, 0, 0, 0, 042};
    EXPECT_FALSE(file.ReadRegisters(words));
    EXPECT_EQ(words[8], 042);
    Bytes memory(0x10000, 0xEE);
    EXPECT_FALSE(file.ReadMemory(memory.data()));
    EXPECT_EQ(memory, Bytes(0x10000, 0xEE));
    int32_t mapping = 5;
    Bytes basic(0x6000);
    // There is no chunk 3 in this file, so the read fails and mapping keeps its 5.
    EXPECT_FALSE(file.ReadFloppyMemory(mapping, basic.data(), basic.data()));
    EXPECT_EQ(mapping, 5);
    // A longer chunk than its kind needs gives its first bytes.
    Bytes pages(0x8000);
    EXPECT_TRUE(file.ReadExtendedMemory(mapping, pages.data()));
}

TEST(StateFileChunks, OperationsOfTheOtherDirectionFail)
{
    uint16_t words[9] = {};
    Bytes memory(0x10000);
    CStateFile saving;
    ASSERT_TRUE(saving.Open("unused.msf", false));
    // A file opened for saving refuses reads, and a loaded file refuses writes and Commit; one
    // never opened refuses everything.
    EXPECT_FALSE(saving.ReadRegisters(words));
    EXPECT_FALSE(saving.ReadChunk(CStateFile::kChunkTape).has_value());
    EXPECT_FALSE(saving.IsLoading());

    const Bytes bytes = Container({});
    CStateFile loading;
    ASSERT_TRUE(loading.OpenBytes(bytes));
    EXPECT_TRUE(loading.IsLoading());
    EXPECT_FALSE(loading.WriteRegisters(words));
    EXPECT_FALSE(loading.WriteMemory(memory.data()));
    EXPECT_FALSE(loading.WriteChunk(200, Pattern(2)));
    EXPECT_FALSE(loading.Commit());

    CStateFile closed;
    EXPECT_FALSE(closed.WriteChunk(200, Pattern(2)));
    EXPECT_FALSE(closed.ReadChunk(200).has_value());
    EXPECT_FALSE(closed.Commit());
}

// ---------------------------------------------------------------------------------------
// The preview bitmap

TEST(StateFilePreview, StoresABottomUpBitmapWithItsInfoHeader)
{
    const RgbPicture picture{2, 2, {0x112233, 0x445566, 0x778899, 0xAABBCC}};
    CStateFile file;
    ASSERT_TRUE(file.Open("unused.msf", false));
    ASSERT_TRUE(file.WritePreview(picture));
    const Bytes bytes = ToBytes(file.Bytes());
    // Header 12, chunk header 8, bitmap info 40, and 2 x 2 pixels of 4 bytes each.
    ASSERT_EQ(bytes.size(), 12u + 8 + 40 + 16);
    const Bytes info(bytes.begin() + 20, bytes.begin() + 60);
    EXPECT_EQ(LongAt(info, 0), 40u);
    EXPECT_EQ(LongAt(info, 4), 2u);
    EXPECT_EQ(LongAt(info, 8), 2u);
    // The fourth word packs the plane count in its low half and the bit depth in its high half.
    EXPECT_EQ(LongAt(info, 12), 1u | 32u << 16);  // planes, bits per pixel
    EXPECT_EQ(LongAt(info, 16), 0u);
    EXPECT_EQ(LongAt(info, 20), 16u);
    const Bytes pixels(bytes.begin() + 60, bytes.end());
    // A positive height means bottom-up, so the lower row (0x778899, 0xAABBCC) comes first, each
    // pixel stored as blue, green, red, then a zero byte.
    EXPECT_EQ(pixels, (Bytes{0x99, 0x88, 0x77, 0, 0xCC, 0xBB, 0xAA, 0, 0x33, 0x22, 0x11, 0, 0x66, 0x55, 0x44, 0}));

    CStateFile reader;
    ASSERT_TRUE(reader.OpenBytes(bytes));
    const std::optional<RgbPicture> read = reader.ReadPreview();
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->width, 2);
    EXPECT_EQ(read->height, 2);
    EXPECT_EQ(read->pixels, picture.pixels);
}

// Builds a 40-byte bitmap info header: five fields, then five zero words, with planes fixed at 1.
Bytes BitmapInfo(int32_t width, int32_t height, uint16_t bits = 32, uint32_t compression = 0, uint32_t size = 40)
{
    Bytes info;
    PutLong(info, size);
    PutLong(info, static_cast<uint32_t>(width));
    PutLong(info, static_cast<uint32_t>(height));
    PutLong(info, 1u | uint32_t{bits} << 16);
    PutLong(info, compression);
    for (int i = 0; i < 5; ++i) PutLong(info, 0);
    return info;
}

TEST(StateFilePreview, ReadsATopDownBitmap)
{
    // A negative height marks top-down order, so the first stored pixel is the top row and no rows
    // are reversed.
    Bytes data = BitmapInfo(1, -2);
    data.insert(data.end(), {0x03, 0x02, 0x01, 0, 0x06, 0x05, 0x04, 0});
    const Bytes bytes = Container({{2, data}});
    CStateFile file;
    ASSERT_TRUE(file.OpenBytes(bytes));
    const std::optional<RgbPicture> read = file.ReadPreview();
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->pixels, (std::vector<uint32_t>{0x010203, 0x040506}));
}

TEST(StateFilePreview, RefusesHeadersItCannotHoldOrThatClaimMoreThanTheChunk)
{
    const struct {
        const char* what;
        Bytes info;
    } cases[] = {
        {"24 bits", BitmapInfo(2, 2, 24)},
        {"compressed", BitmapInfo(2, 2, 32, 3)},
        {"larger info header", BitmapInfo(2, 2, 32, 0, 124)},
        {"zero width", BitmapInfo(0, 2)},
        {"negative width", BitmapInfo(-2, 2)},
        {"zero height", BitmapInfo(2, 0)},
        {"lowest height", BitmapInfo(2, INT32_MIN)},
        {"more pixels than stored", BitmapInfo(3, 2)},
        {"huge", BitmapInfo(0x7FFFFFFF, 0x7FFFFFFF)},
    };
    for (const auto& c : cases) {
        Bytes data = c.info;
        // Sixteen extra bytes are exactly 2 x 2 pixels at 32 bits, so for the well-sized cases
        // only the header field under test can be the cause of refusal; 3 x 2 would need 24.
        data.resize(data.size() + 16, 0x7F);
        const Bytes bytes = Container({{2, data}});
        CStateFile file;
        ASSERT_TRUE(file.OpenBytes(bytes));
        EXPECT_FALSE(file.ReadPreview().has_value()) << c.what;
    }
    // 39 bytes are one short of the info header itself.
    const Bytes shortBytes = Container({{2, Bytes(39)}});
    CStateFile shortInfo;
    ASSERT_TRUE(shortInfo.OpenBytes(shortBytes));
    EXPECT_FALSE(shortInfo.ReadPreview().has_value());
}

TEST(StateFilePreview, WritePreviewRefusesAPictureThatIsNotWhole)
{
    CStateFile file;
    ASSERT_TRUE(file.Open("unused.msf", false));
    EXPECT_FALSE(file.WritePreview(RgbPicture{}));
    EXPECT_FALSE(file.WritePreview(RgbPicture{2, 2, std::vector<uint32_t>(3)}));
    // Refused pictures append nothing; the image is still the 12-byte header.
    EXPECT_EQ(file.Bytes().size(), 12u);
}

// Area averaging: blocks of as equal sizes as possible, truncated per channel.
TEST(StateFilePreview, MakePreviewAveragesEachBlockPerChannel)
{
    // 400 x 400: every preview pixel is the average of a 2 x 2 block.
    RgbPicture screen{400, 400, std::vector<uint32_t>(400 * 400)};
    // In each 2 x 2 block two pixels have blue 255 and two have green 255: 510 / 4 = 127.5,
    // truncated to 0x7F; red 3 is set only in the block at (7, 3).
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x)
            screen.pixels[size_t(y) * 400 + size_t(x)] =
                (x % 2 ? 0x0000FF : 0) | (y % 2 ? 0x00FF00 : 0) | (x / 2 == 7 && y / 2 == 3 ? 0x030000 : 0);
    const RgbPicture preview = MakePreview(screen.View());
    ASSERT_EQ(preview.width, 200);
    ASSERT_EQ(preview.height, 200);
    EXPECT_EQ(preview.At(0, 0), 0x007F7Fu);    // (0 + 255) / 2 in blue and green
    EXPECT_EQ(preview.At(7, 3), 0x037F7Fu);    // red 3 in all four pixels
    EXPECT_EQ(preview.At(199, 199), 0x007F7Fu);
}

TEST(StateFilePreview, MakePreviewSplitsUnevenWidthsAndWidensTinyPictures)
{
    // 300 wide: columns j cover j*300/200 .. (j+1)*300/200, so blocks of 1 and 2 pixels
    // alternate. Source pixel values are their column number (blue) and 10 x row (green).
    RgbPicture wide{300, 1, std::vector<uint32_t>(300)};
    // Blue carries the column number, reduced mod 256 to fit its byte.
    for (int x = 0; x < 300; ++x) wide.pixels[size_t(x)] = static_cast<uint32_t>(x % 256);
    const RgbPicture fromWide = MakePreview(wide.View());
    EXPECT_EQ(fromWide.At(0, 0), 0u);            // column 0 alone
    EXPECT_EQ(fromWide.At(1, 0), 1u);            // columns 1, 2 -> 1.5 truncated
    EXPECT_EQ(fromWide.At(2, 0), 3u);            // column 3 alone
    EXPECT_EQ(fromWide.At(3, 0), 4u);            // columns 4, 5
    EXPECT_EQ(fromWide.At(0, 199), 0u);          // every row repeats the one source row

    // 3 x 2: each preview pixel takes the one source pixel its block starts in.
    const RgbPicture tiny{3, 2, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60}};
    // Columns map as j * 3 / 200 and rows as i * 2 / 200: column 66 gives 198 / 200 = 0, column 67
    // gives 201 / 200 = 1, and (199, 100) gives column 2, row 1, pixel 0x60.
    const RgbPicture fromTiny = MakePreview(tiny.View());
    EXPECT_EQ(fromTiny.At(0, 0), 0x10u);
    EXPECT_EQ(fromTiny.At(66, 99), 0x10u);
    EXPECT_EQ(fromTiny.At(67, 99), 0x20u);
    EXPECT_EQ(fromTiny.At(199, 100), 0x60u);
}

TEST(StateFilePreview, MakePreviewOfNoPictureIsBlack)
{
    // An empty picture still yields a full 200 x 200 preview, all zero.
    const RgbPicture preview = MakePreview(ScreenPicture{});
    EXPECT_EQ(preview.pixels, std::vector<uint32_t>(200 * 200, 0));
}

// ---------------------------------------------------------------------------------------
// Committing a saved file

class StateFileCommit : public testing::Test {
protected:
    void SetUp() override { m_dir = test::MakeTempDir("tervane-statefile"); }
    void TearDown() override
    {
        std::error_code ignored;
        // Owner rights are restored before removal so remove_all can enter the directory; errors
        // go to the error_code, so teardown never throws.
        fs::permissions(m_dir, fs::perms::owner_all, ignored);
        fs::remove_all(m_dir, ignored);
    }
    // A file with one tape chunk, committed to path.
    static bool Save(const fs::path& path, uint8_t fill)
    {
        CStateFile file;
        // Commit runs only if Open and WriteChunk succeeded; 4000 data bytes make the file 4020
        // bytes, above the 1000-byte limit used to force a failure.
        return file.Open(path.string(), false) && file.WriteChunk(200, Bytes(4000, fill)) && file.Commit();
    }
    // Counts the directory's entries, which shows whether any temporary file was left behind.
    size_t EntryCount() const { return static_cast<size_t>(std::distance(fs::directory_iterator(m_dir), {})); }

    fs::path m_dir;
};

TEST_F(StateFileCommit, NothingReachesTheDiskBeforeCommit)
{
    const fs::path path = m_dir / "tape.tap";
    WriteFile(path, Pattern(5));
    {
        CStateFile file;
        ASSERT_TRUE(file.Open(path.string(), false));
        ASSERT_TRUE(file.WriteChunk(200, Pattern(3)));
    }
    // The CStateFile was destroyed without Commit, so the old five bytes are untouched.
    EXPECT_EQ(ReadFile(path), Pattern(5));
    ASSERT_TRUE(Save(path, 0x11));
    CStateFile reader;
    ASSERT_TRUE(reader.Open(path.string(), true));
    EXPECT_EQ(reader.ReadChunk(200), Bytes(4000, 0x11));
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(StateFileCommit, FailedWriteLeavesTheOldFileAndNoLeftovers)
{
    const fs::path path = m_dir / "tape.tap";
    ASSERT_TRUE(Save(path, 0x11));
    const Bytes before = ReadFile(path);

    // A file size limit fails the write halfway, as a full disk would.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit limited = old;
    limited.rlim_cur = 1000;
    // Past the limit the kernel sends SIGXFSZ, which by default ends the process; ignoring it
    // makes the write return an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool saved = Save(path, 0x22);
    // The limit and the handler are restored before any check, so later tests and teardown write
    // freely.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(StateFileCommit, MissingFolderOrAFolderInTheWayFails)
{
    // The parent folder does not exist, so the save fails and creates nothing; the count of 1 is
    // just folder.tap.
    EXPECT_FALSE(Save(m_dir / "absent" / "tape.tap", 0x22));
    const fs::path folder = m_dir / "folder.tap";
    fs::create_directory(folder);
    WriteFile(folder / "inside", Pattern(3));
    // A directory at the target is neither replaced nor emptied: it and its contents survive the
    // failed save.
    EXPECT_FALSE(Save(folder, 0x22));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(ReadFile(folder / "inside"), Pattern(3));
    EXPECT_EQ(EntryCount(), 1u);
}

}  // namespace
}  // namespace tervane
