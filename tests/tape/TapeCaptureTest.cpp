// Cutting a cassette's sound into files: where a file starts and where it ends.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tape/TapeCapture.h"
#include "tape/TapeCoding.h"
#include "tape/TapeInfo.h"
#include "TapeTestFiles.h"

namespace tervane {
namespace {

// The level used for silence and for padding blocks.
constexpr uint8_t kSilence = 128;

// The name is padded with spaces; characters past the name array's length are dropped.
TapeHeader Header(const char* name, uint16_t address, uint16_t length)
{
    TapeHeader header{address, length, {}};
    header.name.fill(' ');
    for (size_t i = 0; name[i] && i < header.name.size(); ++i) header.name[i] = static_cast<uint8_t>(name[i]);
    return header;
}

// The start of a record as the coder writes it: pilot, syncs, header, then so many pulses
// of the third pilot; the header cut after so many of its bytes when asked.
std::vector<uint8_t> RecordStart(int pilotPulses, size_t headerBytes, int thirdPilotPulses)
{
    // The wave starts with 1000 samples of silence, and the encoder appends after them; this is
    // why pilotStart is 1000 plus two units here too.
    std::vector<uint8_t> wave(1000, kSilence);
    CTapeEncoder encoder(&wave);
    for (int i = 0; i < pilotPulses; ++i) encoder.WritePulse(1);
    // A 3-unit and a 2-unit pulse end the first pilot, and 9 one-unit pulses and then 3, 2, 1 lead
    // into the header.
    for (const int units : {3, 2}) encoder.WritePulse(units);
    for (int i = 0; i < 9; ++i) encoder.WritePulse(1);
    for (const int units : {3, 2, 1}) encoder.WritePulse(units);
    const auto bytes = Header("DEMO", 01000, 0100).ToBytes();
    // Passing fewer than all header bytes gives a record that breaks off inside its header.
    for (size_t i = 0; i < headerBytes; ++i) encoder.WriteTapeByte(bytes[i]);
    // These pulses close the header's last bit; with none, that bit's end never appears.
    for (int i = 0; i < thirdPilotPulses; ++i) encoder.WritePulse(1);
    return wave;
}

struct HeaderCase {
    const char* label;
    std::vector<uint8_t> sound;
    bool detected;
};

class HeaderDetectionTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderDetectionTest, FindsAFileOnceItsHeaderIsWhole)
{
    const std::optional<TapeRecordInfo> info = DetectTapeHeader(GetParam().sound);
    // Detection must match the case, and only a found header is checked further.
    ASSERT_EQ(info.has_value(), GetParam().detected);
    if (!info) return;
    EXPECT_EQ(info->header, Header("DEMO", 01000, 0100));
    // The silence before, which reads as high, joins the first pulse; the second pulse is
    // the one the run is measured against.
    EXPECT_EQ(info->pilotStart, 1000 + 2 * kTapeCodingUnit);
}

// ThirdPilotUnderWay and LastHeaderBitUnended differ only in 3 pulses after the header.
// HeaderCutShort stops after 12 of the header's bytes. PilotTooShort has 1000 pilot pulses where
// the others have 1100, so 1000 is too few.
INSTANTIATE_TEST_SUITE_P(
    Signals, HeaderDetectionTest,
    ::testing::Values(HeaderCase{"WholeRecord", [] {
                                     // A whole record with 0100 data bytes, after 1000 samples of
                                     // silence.
                                     return test::Joined({std::vector<uint8_t>(1000, kSilence),
                                                          EncodeTapeRecord(Header("DEMO", 01000, 0100),
                                                                           std::vector<uint8_t>(0100, 7))});
                                 }(),
                                 true},
                      HeaderCase{"ThirdPilotUnderWay", RecordStart(1100, 20, 3), true},
                      HeaderCase{"HeaderCutShort", RecordStart(1100, 12, 0), false},
                      HeaderCase{"LastHeaderBitUnended", RecordStart(1100, 20, 0), false},
                      HeaderCase{"PilotTooShort", RecordStart(1000, 20, 8), false},
                      HeaderCase{"Silence", std::vector<uint8_t>(kCaptureHistorySamples, kSilence), false},
                      HeaderCase{"SteadyTone", [] {
                                     std::vector<uint8_t> wave;
                                     CTapeEncoder encoder(&wave);
                                     // One-unit pulses alone are a pilot with no sync after it,
                                     // which must not count as a file.
                                     for (int i = 0; i < 5000; ++i) encoder.WritePulse(1);
                                     return wave;
                                 }(),
                                 false}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

// A piece of sound: so many samples of a tone (0 and 255 by turns of 9 and 8), then so many
// of a level, each sample that far off the level by turns up and down.
std::vector<uint8_t> Piece(size_t tone, size_t quiet, uint8_t level, int wobble)
{
    // Piece(3, 2, 128, 5) gives 255, 255, 255, 123, 133.
    std::vector<uint8_t> piece;
    for (size_t i = 0; i < tone; ++i) piece.push_back(i % 17 < 9 ? 255 : 0);
    for (size_t i = 0; i < quiet; ++i) piece.push_back(static_cast<uint8_t>(level + (i % 2 ? wobble : -wobble)));
    return piece;
}

struct EndCase {
    const char* label;
    std::vector<uint8_t> piece;
    bool ended;
};

class EndDetectionTest : public ::testing::TestWithParam<EndCase> {};

// 4410 steady samples end a file and 4409 do not, with or without tone before. A wobble of 20
// around silence still counts as steady, while 40 does not. Tone alone, and empty input, never
// end.
TEST_P(EndDetectionTest, EndsAfterATenthOfASecondOfSteadySound)
{
    EXPECT_EQ(EndsWithSteadySound(GetParam().piece), GetParam().ended);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, EndDetectionTest,
    ::testing::Values(EndCase{"Silence", Piece(0, 4410, kSilence, 0), true},
                      EndCase{"SilenceOneSampleTooShort", Piece(0, 4409, kSilence, 0), false},
                      EndCase{"ToneThenSilence", Piece(20000, 4410, kSilence, 0), true},
                      EndCase{"ToneThenTooShortSilence", Piece(20000, 4409, kSilence, 0), false},
                      EndCase{"Hiss", Piece(5000, 8000, kSilence, 20), true},
                      EndCase{"LoudNoise", Piece(0, 20000, kSilence, 40), false},
                      EndCase{"Tone", Piece(22050, 0, kSilence, 0), false},
                      EndCase{"Empty", Piece(0, 0, kSilence, 0), false}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

TEST(MonitorLevelsTest, EachColumnShowsTheSwingOfTheSampleUnderIt)
{
    // Swing is measured from 127: 127 gives 0, 255 gives 128, 0 gives 127, 130 gives 3. With 2
    // columns, samples 0 and 2 are taken; with 0 columns the result is empty.
    const std::vector<uint8_t> sound = {127, 255, 0, 130};
    EXPECT_EQ(MonitorLevels(sound, 4), (std::vector<uint8_t>{0, 128, 127, 3}));
    EXPECT_EQ(MonitorLevels(sound, 2), (std::vector<uint8_t>{0, 127}));
    EXPECT_TRUE(MonitorLevels(sound, 0).empty());
}

// m_dir comes from the CTempDirTest fixture; m_log gathers every log line across all the blocks,
// in order.
class TapeCaptureTest : public test::CTempDirTest {
protected:
    // Feeds the sound in capture blocks, filled out with silence; the files finished.
    std::vector<std::string> Feed(CTapeCapture& capture, std::vector<uint8_t> sound)
    {
        // Rounds up to whole blocks with silence, since AddBlock takes exactly one block.
        sound.resize((sound.size() + kCaptureBlockSamples - 1) / kCaptureBlockSamples * kCaptureBlockSamples, kSilence);
        std::vector<std::string> files;
        for (size_t at = 0; at < sound.size(); at += kCaptureBlockSamples) {
            CaptureOutcome outcome = capture.AddBlock(std::span(sound).subspan(at, kCaptureBlockSamples));
            m_log.insert(m_log.end(), outcome.log.begin(), outcome.log.end());
            // An empty finishedFile means no file was completed in that block.
            if (!outcome.finishedFile.empty()) files.push_back(outcome.finishedFile);
        }
        return files;
    }
    std::vector<std::string> m_log;
};

TEST_F(TapeCaptureTest, CutsARecordFromItsPilotToTheQuiet)
{
    const std::vector<uint8_t> data(0300, 0x5A);
    const std::vector<uint8_t> record = EncodeTapeRecord(Header("DEMO", 01000, 0300), data);
    // The 44100 samples of quiet after the record are far more than the 4410 needed to end the
    // file.
    const std::vector<uint8_t> sound =
        test::Joined({std::vector<uint8_t>(30000, kSilence), record, std::vector<uint8_t>(44100, kSilence)});

    CTapeCapture capture(m_dir.string() + "/");
    const std::vector<std::string> files = Feed(capture, sound);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_FALSE(capture.IsCapturing());
    // The name is padded to 16 characters, and address and length print as octal digits without
    // the leading 0: 01000 is "1000", 0300 is "300".
    EXPECT_EQ(m_log, (std::vector<std::string>{"DEMO             : address = 1000, length = 300", "\tEnd of file detected"}));
    EXPECT_EQ(std::filesystem::path(files[0]).parent_path(), m_dir);

    const std::vector<uint8_t> captured = test::ReadFileBytes(files[0]);
    // The file starts 2 coding units into the record, where detection places the pilot's start.
    ASSERT_GE(captured.size(), record.size() - 2 * kTapeCodingUnit);
    EXPECT_TRUE(std::equal(record.begin() + 2 * kTapeCodingUnit, record.end(), captured.begin()))
        << "the file begins at the pilot";
    // Rescanning the saved file finds one record with a good checksum, so the cut kept the data
    // whole.
    const std::vector<TapeRecordSummary> records = ScanTapeRecords(captured);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].checksumOk);
}

TEST_F(TapeCaptureTest, AFolderThatTakesNoFileLetsTheRecordGoBy)
{
    const std::vector<uint8_t> sound = test::Joined(
        {EncodeTapeRecord(Header("A", 01000, 1), std::vector<uint8_t>{1}), std::vector<uint8_t>(44100, kSilence)});
    // The folder "absent" is never created, so opening the file there fails.
    CTapeCapture capture((m_dir / "absent").string() + "/");
    EXPECT_TRUE(Feed(capture, sound).empty());
    EXPECT_FALSE(capture.IsCapturing());
    // Only the header line and one error line appear, and capture has stopped afterwards.
    EXPECT_EQ(m_log, (std::vector<std::string>{"A                : address = 1000, length = 1",
                                               "\tCan't create a file in " + m_dir.string() + "/absent/"}))
        << "the file is told of once";
}

}  // namespace
}  // namespace tervane
