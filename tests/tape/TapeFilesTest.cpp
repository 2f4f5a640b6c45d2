/*
 * Checks how CTape writes and reads its three file forms: packed .tap files with one bit per
 * sample, 8-bit mono .wav files, and .bin program files that are coded into a wave and decoded
 * back from it. Each test either builds raw file bytes with the helpers here or reads back what
 * CTape wrote, then compares the two. The fixture puts a marker wave on the tape before each test,
 * so a refused load can be shown to leave the wave untouched. Round trips set the marker again
 * between save and load, so the loaded wave cannot simply be the one that was saved.
 */
#include "tape/Tape.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tape/TapeCoding.h"
#include "tape/TapeTestFiles.h"

namespace tervane {
namespace {

using Bytes = std::vector<uint8_t>;
using test::AppendLe16;
using test::AppendLe32;
using test::AppendText;
using test::Le32At;
using test::ReadFileBytes;
using test::WriteFileBytes;

// A wave that no failed load may replace.
const Bytes kMarkerWave = {1, 2, 3, 250};

class TapeFilesTest : public test::CTempDirTest {
protected:
    // Runs before each test; any load that a test expects to fail must leave Wave() equal to this
    // marker.
    void SetUp() override { m_tape.SetWave(kMarkerWave); }

    // Copies the tape's wave into a vector so gtest can compare it and print it on a mismatch.
    Bytes Wave() const { return Bytes(m_tape.GetWave().begin(), m_tape.GetWave().end()); }

    CTape m_tape;
};

// ---- .tap ----------------------------------------------------------------------------

Bytes TapFile(uint32_t packedSize, const std::vector<uint16_t>& codes, uint32_t formatWord = 0x00010000,
              uint32_t revision = 10)
{
    // Lays out a .tap file. The format word, the revision and a third word of 1 make a 12-byte
    // head. One chunk with id 200 follows, holding the packed size and the 16-bit codes.
    Bytes file;
    AppendLe32(file, formatWord);
    AppendLe32(file, revision);
    AppendLe32(file, 1);
    AppendLe32(file, 200);
    // The chunk size counts the chunk's own id and size words and the packed size as well as the
    // codes: three codes give 12 + 6 = 18.
    AppendLe32(file, static_cast<uint32_t>(12 + 2 * codes.size()));
    AppendLe32(file, packedSize);
    for (const uint16_t code : codes) AppendLe16(file, code);
    return file;
}

TEST_F(TapeFilesTest, SeventeenSamplesAreStoredAsThreePackedBytes)
{
    // Seventeen samples at 50, below the threshold, with every third one raised to 200.
    Bytes wave(17, 50);
    for (size_t i = 0; i < wave.size(); i += 3) wave[i] = 200;
    wave[16] = 128;  // the threshold itself counts as high
    wave[1] = 127;
    m_tape.SetWave(wave);
    ASSERT_TRUE(m_tape.SaveTap(PathOf("w.tap")));

    // Highs at 0, 3, 6 | 9, 12, 15 | 16, the first sample in the lowest bit; three
    // different bytes give three literal codes.
    EXPECT_EQ(ReadFileBytes(PathOf("w.tap")), TapFile(3, {0x49, 0x92, 0x01}));

    m_tape.SetWave(kMarkerWave);
    ASSERT_TRUE(m_tape.LoadTap(PathOf("w.tap")));
    // Three packed bytes unpack to 24 samples. The seven past the saved wave come back as 0, and
    // each high sample comes back as 255 whatever its level was.
    Bytes expected(24, 0);
    for (size_t i = 0; i < wave.size(); ++i) expected[i] = wave[i] >= 128 ? 255 : 0;
    EXPECT_EQ(Wave(), expected);
}

TEST_F(TapeFilesTest, TapKeepsEveryBitOfTheWave)
{
    // A fixed seed gives the same noise on every run. Its samples are only 0 or 255, so the round
    // trip can give them back exactly.
    std::mt19937 random(5);
    Bytes noise(100003);
    for (uint8_t& sample : noise) sample = (random() & 1) ? 255 : 0;
    const Bytes record = EncodeTapeRecord(TapeHeader{01000, 2, {}}, Bytes{1, 2});
    const std::pair<const char*, Bytes> cases[] = {
        {"empty", {}}, {"one sample", {255}}, {"one byte", Bytes(8, 255)}, {"noise", noise}, {"record", record}};
    for (const auto& [what, wave] : cases) {
        SCOPED_TRACE(what);
        m_tape.SetWave(wave);
        ASSERT_TRUE(m_tape.SaveTap(PathOf("r.tap")));
        m_tape.SetWave(kMarkerWave);
        ASSERT_TRUE(m_tape.LoadTap(PathOf("r.tap")));
        Bytes expected = wave;
        // Loading gives whole bytes of eight samples with the tail filled with 0: one sample comes
        // back as 8, 100003 as 100008, and an empty wave stays empty.
        expected.resize((wave.size() + 7) / 8 * 8, 0);
        EXPECT_TRUE(Wave() == expected);
    }
}

TEST_F(TapeFilesTest, EmptyWaveIsStoredWithoutCodes)
{
    // An empty wave still gets the full head and a 12-byte chunk with a packed size of 0.
    m_tape.SetWave({});
    ASSERT_TRUE(m_tape.SaveTap(PathOf("e.tap")));
    EXPECT_EQ(ReadFileBytes(PathOf("e.tap")), TapFile(0, {}));
}

TEST_F(TapeFilesTest, TapPackedSizeLimitsTheWaveWhateverTheCodesHold)
{
    // The codes stand for six bytes; the file says two.
    WriteFileBytes(PathOf("m.tap"), TapFile(2, {0xFF, 257, 258}));
    // 0xFF stands for one byte, 257 for two and 258 for three, six in all. Only the two bytes of
    // the packed size are unpacked, giving 16 samples of 255.
    ASSERT_TRUE(m_tape.LoadTap(PathOf("m.tap")));
    EXPECT_EQ(Wave(), Bytes(16, 255));
}

TEST_F(TapeFilesTest, TapClaimingMoreThanAnHourIsRefused)
{
    // Each code repeats the string before it with one more byte: n codes give n(n+1)/2
    // zero bytes, enough here for a whole hour of samples from a file of 12 KB.
    std::vector<uint16_t> codes = {0};
    // Code 0 and then 257 upward: 6301 codes give 6301 × 6302 / 2 = 19,854,451 zero bytes from a
    // file of 24 + 2 × 6301 = 12,626 bytes, which the test takes to be more than the hour's packed
    // size.
    for (uint16_t code = 257; codes.size() < 6301; ++code) codes.push_back(code);
    // The longest wave in packed bytes, eight samples to a byte.
    const uint32_t hour = static_cast<uint32_t>(kLongestTapeWave / 8);

    WriteFileBytes(PathOf("long.tap"), TapFile(hour + 1, codes));
    // One byte over the limit is refused even though the codes could fill it, and the marker wave
    // stays.
    EXPECT_FALSE(m_tape.LoadTap(PathOf("long.tap")));
    EXPECT_EQ(Wave(), kMarkerWave);

    WriteFileBytes(PathOf("hour.tap"), TapFile(hour, codes));
    ASSERT_TRUE(m_tape.LoadTap(PathOf("hour.tap")));
    // At exactly the limit the load succeeds with exactly kLongestTapeWave samples; the codes left
    // over past the packed size are not unpacked.
    EXPECT_EQ(m_tape.GetWaveLength(), kLongestTapeWave);
}

TEST_F(TapeFilesTest, TapChunkMayFollowOtherChunks)
{
    Bytes file = TapFile(1, {0x0F});
    Bytes other;
    AppendLe32(other, 7);
    AppendLe32(other, 10);
    AppendText(other, "xy");
    // Inserts a 10-byte chunk with id 7 between the file head and the tape chunk. Its size, like
    // the tape chunk's, counts its own 8-byte header, so the loader has to skip it by that size to
    // reach the tape chunk.
    file.insert(file.begin() + 12, other.begin(), other.end());
    WriteFileBytes(PathOf("o.tap"), file);
    ASSERT_TRUE(m_tape.LoadTap(PathOf("o.tap")));
    // Code 0x0F sets the four lowest bits, so the first four samples come back high and the other
    // four low.
    EXPECT_EQ(Wave(), (Bytes{255, 255, 255, 255, 0, 0, 0, 0}));
}

TEST_F(TapeFilesTest, BadTapFilesLeaveTheWaveAsItWas)
{
    // 'a' gives one byte and 257 then gives two more, which matches the packed size of 3; each
    // case below breaks this file in one way.
    const Bytes good = TapFile(3, {'a', 257});
    struct Case {
        const char* what;
        std::function<Bytes()> make;
    };
    const Case cases[] = {
        {"empty file", [] { return Bytes{}; }},
        {"header cut", [&] { return Bytes(good.begin(), good.begin() + 10); }},
        {"wrong format word", [] { return TapFile(3, {'a', 257}, 0x00020000); }},
        {"revision 11", [] { return TapFile(3, {'a', 257}, 0x00010000, 11); }},
        {"no tape chunk",
         [&] {
             Bytes file(good.begin(), good.begin() + 12);
             // A chunk with id 1 and only its 8-byte header, with no chunk of id 200 after it.
             AppendLe32(file, 1);
             AppendLe32(file, 8);
             return file;
         }},
        {"tape chunk without its count",
         [&] {
             Bytes file(good.begin(), good.begin() + 12);
             // An id-200 chunk of 10 bytes holds one code and leaves no room for the 4-byte packed
             // size.
             AppendLe32(file, 200);
             AppendLe32(file, 10);
             AppendLe16(file, 3);
             return file;
         }},
        {"codes cut short", [&] { return Bytes(good.begin(), good.end() - 1); }},
        {"chunk size past the end",
         [&] {
             Bytes file = good;
             // Byte 16 is the low byte of the tape chunk's size, just after the 12-byte head and
             // the chunk id; a size of 200 reaches well past the 28 bytes the file holds.
             file[16] = 200;
             return file;
         }},
        {"code of an entry not yet made", [] { return TapFile(4, {'a', 258}); }},
        {"code 256", [] { return TapFile(2, {'a', 256}); }},
        {"codes run out before the packed size", [] { return TapFile(5, {'a', 257}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(PathOf("bad.tap"), c.make());
        EXPECT_FALSE(m_tape.LoadTap(PathOf("bad.tap")));
        EXPECT_EQ(Wave(), kMarkerWave);
    }
    // A file that does not exist is refused the same way.
    EXPECT_FALSE(m_tape.LoadTap(PathOf("missing.tap")));
    EXPECT_EQ(Wave(), kMarkerWave);

    // The same file, whole, loads; so does an older revision.
    WriteFileBytes(PathOf("good.tap"), TapFile(3, {'a', 257}, 0x00010000, 9));
    EXPECT_TRUE(m_tape.LoadTap(PathOf("good.tap")));
}

// ---- .wav ----------------------------------------------------------------------------

struct FormatBlock {
    // Tag 1 is PCM; the defaults describe the format that SaveWav writes and that the tests treat
    // as a tape wave.
    uint16_t tag = 1;
    uint16_t channels = 1;
    uint32_t rate = 44100;
    uint16_t bits = 8;
    // The size written in the fmt chunk header; the block is padded with zeros or cut to exactly
    // this many bytes.
    uint32_t size = 18;
};

Bytes WavHead(const FormatBlock& format = {})
{
    Bytes file;
    AppendText(file, "RIFF");
    AppendLe32(file, 0);  // not looked at
    AppendText(file, "WAVEfmt ");
    AppendLe32(file, format.size);
    Bytes block;
    AppendLe16(block, format.tag);
    AppendLe16(block, format.channels);
    AppendLe32(block, format.rate);
    // Byte rate and block align are derived from the other fields: 44100 × 1 × 8 / 8 = 44100 bytes
    // a second and an align of 1 for the defaults.
    AppendLe32(block, format.rate * format.channels * format.bits / 8);
    AppendLe16(block, static_cast<uint16_t>(format.channels * format.bits / 8));
    AppendLe16(block, format.bits);
    // A size below 16 cuts the block short: a size of 1 keeps only the low byte of the tag.
    block.resize(format.size, 0);
    file.insert(file.end(), block.begin(), block.end());
    return file;
}

void AppendChunk(Bytes& file, const std::string& id, const Bytes& data, uint32_t size)
{
    // The size is written as given and may differ from the data's length, so a test can make a
    // chunk claim more bytes than follow it.
    AppendText(file, id);
    AppendLe32(file, size);
    file.insert(file.end(), data.begin(), data.end());
}

void AppendChunk(Bytes& file, const std::string& id, const Bytes& data)
{
    AppendChunk(file, id, data, static_cast<uint32_t>(data.size()));
}

TEST_F(TapeFilesTest, SaveWavWritesPcmEightBitMono)
{
    m_tape.SetWave({0, 128, 255});
    ASSERT_TRUE(m_tape.SaveWav(PathOf("w.wav")));
    Bytes expected;
    AppendText(expected, "RIFF");
    // The RIFF size counts "WAVE", the 26 bytes of the fmt chunk and the 8-byte data chunk header,
    // 38 in all, plus one per sample.
    AppendLe32(expected, 38 + 3);
    AppendText(expected, "WAVEfmt ");
    AppendLe32(expected, 18);
    for (const uint16_t word : std::initializer_list<uint16_t>{1, 1}) AppendLe16(expected, word);   // PCM, mono
    for (const uint32_t dword : {44100, 44100}) AppendLe32(expected, dword);
    for (const uint16_t word : std::initializer_list<uint16_t>{1, 8, 0}) AppendLe16(expected, word);  // align, bits, extra
    // Samples are written unchanged, with no threshold, unlike in a .tap file.
    AppendChunk(expected, "data", {0, 128, 255});
    EXPECT_EQ(ReadFileBytes(PathOf("w.wav")), expected);
}

TEST_F(TapeFilesTest, WavRoundTripKeepsEverySample)
{
    Bytes wave(70001);
    // i × 7 wraps around and reaches every byte value. 70001 is not a multiple of 8, so any
    // rounding up would show.
    for (size_t i = 0; i < wave.size(); ++i) wave[i] = static_cast<uint8_t>(i * 7);
    m_tape.SetWave(wave);
    ASSERT_TRUE(m_tape.SaveWav(PathOf("r.wav")));
    m_tape.SetWave(kMarkerWave);
    ASSERT_TRUE(m_tape.LoadWav(PathOf("r.wav")));
    EXPECT_TRUE(Wave() == wave);
}

TEST_F(TapeFilesTest, LoadWavTakesTheDataChunkAsItIs)
{
    struct Case {
        const char* what;
        Bytes file;
        Bytes wave;
    };
    const auto withData = [](FormatBlock format, const Bytes& data) {
        Bytes file = WavHead(format);
        AppendChunk(file, "data", data);
        return file;
    };
    Bytes listFirst = WavHead();
    AppendChunk(listFirst, "LIST", {'a', 'b', 'c'});  // odd size, no pad byte after it
    AppendChunk(listFirst, "data", {9, 8});
    Bytes dataCut = WavHead();
    // The data chunk claims 6 bytes, but only 3 follow before the end of the file.
    AppendChunk(dataCut, "data", {10, 20, 30}, 6);
    Bytes twoData = WavHead();
    AppendChunk(twoData, "data", {1});
    AppendChunk(twoData, "data", {2});

    const Case cases[] = {
        {"16-bit stereo read as bytes", withData({1, 2, 44100, 16, 18}, {1, 2, 3, 4}), {1, 2, 3, 4}},
        {"format block of 16 bytes", withData({1, 1, 44100, 8, 16}, {5}), {5}},
        {"format block of 40 bytes", withData({1, 1, 22050, 8, 40}, {6}), {6}},
        {"other chunk skipped by its size", listFirst, {9, 8}},
        {"data cut off by the end gives what the file holds", dataCut, {10, 20, 30}},
        {"empty data chunk", withData({}, {}), {}},
        {"first data chunk only", twoData, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(PathOf("in.wav"), c.file);
        // Each successful load replaces the wave, so the marker is put back before every case.
        m_tape.SetWave(kMarkerWave);
        EXPECT_TRUE(m_tape.LoadWav(PathOf("in.wav")));
        EXPECT_EQ(Wave(), c.wave);
    }
}

TEST_F(TapeFilesTest, WavDataClaimingMoreThanAnHourIsRefused)
{
    const auto claiming = [](uint32_t size) {
        Bytes file = WavHead();
        // Only three bytes follow, whatever size is claimed.
        AppendChunk(file, "data", {1, 2, 3}, size);
        return file;
    };
    WriteFileBytes(PathOf("long.wav"), claiming(static_cast<uint32_t>(kLongestTapeWave + 1)));
    // A claim one sample over the hour is refused from the size alone.
    EXPECT_FALSE(m_tape.LoadWav(PathOf("long.wav")));
    EXPECT_EQ(Wave(), kMarkerWave);

    // A claim within the hour takes no more memory than the file holds.
    WriteFileBytes(PathOf("hour.wav"), claiming(static_cast<uint32_t>(kLongestTapeWave)));
    ASSERT_TRUE(m_tape.LoadWav(PathOf("hour.wav")));
    EXPECT_EQ(Wave(), (Bytes{1, 2, 3}));
}

TEST_F(TapeFilesTest, BadWavFilesLeaveTheWaveAsItWas)
{
    const auto withData = [](Bytes file) {
        AppendChunk(file, "data", {1, 2});
        return file;
    };
    Bytes notRiff = withData(WavHead());
    // "RIFF" becomes "RIFX".
    notRiff[3] = 'X';
    Bytes junkFirst;
    AppendText(junkFirst, "RIFF");
    AppendLe32(junkFirst, 0);
    AppendText(junkFirst, "WAVE");
    AppendChunk(junkFirst, "JUNK", {0, 0});
    const Bytes junkRest = withData(WavHead());
    // Takes the fmt and data chunks of a good file, skipping its 12-byte head of "RIFF", size and
    // "WAVE". It puts them after the JUNK chunk, so fmt is no longer the first chunk.
    junkFirst.insert(junkFirst.end(), junkRest.begin() + 12, junkRest.end());
    Bytes formatCut = WavHead();
    // The fmt block begins at byte 20; cutting the file to 30 bytes leaves 10 of its 18 bytes.
    formatCut.resize(30);
    Bytes chunkPastTheEnd = WavHead();
    // The LIST chunk claims 1000 bytes, so the data chunk after it cannot be reached.
    AppendChunk(chunkPastTheEnd, "LIST", {1, 2, 3}, 1000);
    AppendChunk(chunkPastTheEnd, "data", {1, 2});
    Bytes chunkHeaderCut = WavHead();
    AppendText(chunkHeaderCut, "data");
    // A data chunk id followed by only 2 of the 4 size bytes.
    AppendLe16(chunkHeaderCut, 2);

    const std::pair<const char*, Bytes> cases[] = {
        {"empty file", {}},
        {"shorter than 20 bytes", Bytes(notRiff.begin(), notRiff.begin() + 19)},
        {"not RIFF", notRiff},
        {"no fmt chunk first", junkFirst},
        {"floating-point samples", withData(WavHead({3, 1, 44100, 32, 18}))},
        {"extensible format", withData(WavHead({0xFFFE, 1, 44100, 8, 40}))},
        {"format block too short for its tag", withData(WavHead({1, 1, 44100, 8, 1}))},
        {"format block cut off", formatCut},
        {"no data chunk", WavHead()},
        {"chunk size past the end", chunkPastTheEnd},
        {"data chunk header cut", chunkHeaderCut},
    };
    for (const auto& [what, file] : cases) {
        SCOPED_TRACE(what);
        WriteFileBytes(PathOf("bad.wav"), file);
        EXPECT_FALSE(m_tape.LoadWav(PathOf("bad.wav")));
        EXPECT_EQ(Wave(), kMarkerWave);
    }
    EXPECT_FALSE(m_tape.LoadWav(PathOf("missing.wav")));
    EXPECT_EQ(Wave(), kMarkerWave);
}

// ---- .bin ----------------------------------------------------------------------------

Bytes BinFile(uint16_t address, const Bytes& data)
{
    Bytes file;
    // A program file: a 16-bit little-endian address and length, then the data.
    AppendLe16(file, address);
    AppendLe16(file, static_cast<uint16_t>(data.size()));
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

TEST_F(TapeFilesTest, ProgramSurvivesCodingAndDecoding)
{
    std::mt19937 random(17);
    Bytes big(4000);
    for (uint8_t& b : big) b = static_cast<uint8_t>(random());
    // Programs at the low and high ends of the 16-bit address space, with empty and one-byte data,
    // 4000 random bytes and 300 bytes of 0xFF.
    const std::pair<uint16_t, Bytes> programs[] = {
        {01000, {}}, {0, {0}}, {0177776, {0xFF, 0x00}}, {040000, big}, {01000, Bytes(300, 0xFF)}};
    for (const auto& [address, data] : programs) {
        SCOPED_TRACE(data.size());
        const Bytes file = BinFile(address, data);
        WriteFileBytes(PathOf("prog.bin"), file);
        TapeRecordInfo loaded;
        // LoadBin codes the program into the tape's wave and reports the header and checksum it
        // coded.
        ASSERT_TRUE(m_tape.LoadBin(PathOf("prog.bin"), loaded));
        EXPECT_EQ(loaded.header.address, address);
        EXPECT_EQ(loaded.header.length, data.size());
        EXPECT_EQ(loaded.checksum, TapeChecksum(data));

        // Decoded from the wave alone, by a tape that never saw the file.
        CTape other;
        other.SetWave(Bytes(m_tape.GetWave().begin(), m_tape.GetWave().end()));
        TapeRecordInfo decoded;
        ASSERT_TRUE(other.DecodeRecord(decoded, false));
        EXPECT_EQ(decoded.header, loaded.header);
        EXPECT_TRUE(other.VerifyChecksum(decoded));
        // Saving the decoded record has to give back the original file byte for byte.
        ASSERT_TRUE(other.SaveBin(PathOf("out.bin"), decoded));
        EXPECT_TRUE(ReadFileBytes(PathOf("out.bin")) == file);
    }
}

TEST_F(TapeFilesTest, LoadBinNamesTheRecordAfterTheFile)
{
    const std::pair<std::string, std::string> cases[] = {
        {"game.bin", "game"},
        {"GAME.BIN", "GAME"},
        {"Tetris.Bin", "Tetris"},
        {"prog.dat", "prog.dat"},
        {"noextension", "noextension"},
        {"a.very.long.program.bin", "a.very.long.prog"},
    };
    for (const auto& [file, name] : cases) {
        SCOPED_TRACE(file);
        WriteFileBytes(PathOf(file), BinFile(01000, {1}));
        TapeRecordInfo info;
        ASSERT_TRUE(m_tape.LoadBin(PathOf(file), info));
        // The record's name is 16 characters padded with spaces. A .bin extension in any case is
        // dropped, other extensions stay, and a longer name is cut, so "a.very.long.program" keeps
        // only its first 16 characters.
        std::string padded = name;
        padded.resize(16, ' ');
        EXPECT_EQ(std::string(info.header.name.begin(), info.header.name.end()), padded);
    }
}

TEST_F(TapeFilesTest, ProgramFileCutShortIsRefused)
{
    Bytes cut = BinFile(01000, Bytes(10, 7));
    // The length word says 10, but only 9 data bytes follow.
    cut.resize(cut.size() - 1);
    // {0, 2, 5} holds the address 01000 and only one byte of the length.
    const std::pair<const char*, Bytes> cases[] = {{"data cut", cut}, {"length cut", {0, 2, 5}}, {"empty", {}}};
    for (const auto& [what, file] : cases) {
        SCOPED_TRACE(what);
        WriteFileBytes(PathOf("cut.bin"), file);
        TapeRecordInfo info;
        EXPECT_FALSE(m_tape.LoadBin(PathOf("cut.bin"), info));
        // A fresh TapeRecordInfo holds a length of 0xFFFF, so finding it still there shows that a
        // refused load wrote nothing into info.
        EXPECT_EQ(info.header.length, 0xFFFF) << "info untouched";
        EXPECT_EQ(Wave(), kMarkerWave);
    }
}

TEST_F(TapeFilesTest, SaveBinNeedsDecodedData)
{
    TapeRecordInfo info;
    info.header = TapeHeader{01000, 0, {}};
    // info has a header but was never filled by a decode, so there is no data to save or to check.
    EXPECT_FALSE(m_tape.SaveBin(PathOf("none.bin"), info));
    EXPECT_FALSE(m_tape.VerifyChecksum(info));

    // A header-only decoding reads no data either.
    m_tape.EncodeRecord(TapeHeader{01000, 1, {}}, Bytes{5});
    // Passing true decodes only the header.
    ASSERT_TRUE(m_tape.DecodeRecord(info, true));
    EXPECT_FALSE(m_tape.SaveBin(PathOf("none.bin"), info));

    ASSERT_TRUE(m_tape.DecodeRecord(info, false));
    EXPECT_TRUE(m_tape.VerifyChecksum(info));
    // Flipping the lowest bit of the stored checksum makes it disagree with the data.
    info.checksum ^= 1;
    EXPECT_FALSE(m_tape.VerifyChecksum(info));
}

}  // namespace
}  // namespace tervane
