// The tape manager without its window: the whole capture path from a wave file, the files
// it takes and refuses, checking, saving and the log.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "common/WaveFile.h"
#include "tape/Tape.h"
#include "tape/TapeCoding.h"
#include "tape/TapeManager.h"
#include "TapeTestFiles.h"
#include "support/WaveSoundSource.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::WriteFileBytes;

// The sample level used for the gaps between programs.
constexpr uint8_t kSilence = 128;

std::vector<uint8_t> ProgramBytes(uint16_t address, const std::vector<uint8_t>& data)
{
    // The same layout as a .bin file: little-endian address, then little-endian length, then the
    // data. The length is cut to 16 bits.
    const auto length = static_cast<uint16_t>(data.size());
    const uint8_t head[4] = {static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8),
                             static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8)};
    return test::Joined({head, data});
}

std::vector<uint8_t> Pattern(size_t length, int seed)
{
    std::vector<uint8_t> data(length);
    // Each byte is i × 7 + seed, wrapping at 256, so the seed shifts every byte and programs of
    // the same length hold different bytes.
    for (size_t i = 0; i < length; ++i) data[i] = static_cast<uint8_t>(i * 7 + static_cast<size_t>(seed));
    return data;
}

class TapeManagerTest : public test::CTempDirTest {
protected:
    void SetUp() override
    {
        // The manager gets these as its capture folder and its output folder; SaveRows writes into
        // out.
        fs::create_directory(m_dir / "captures");
        fs::create_directory(m_dir / "out");
        // The callback counts each notice under m_lock and wakes FinishChecks, which waits on
        // m_checked.
        m_manager = std::make_unique<CTapeManager>(PathOf("captures/"), PathOf("out/"), [this] {
            const std::lock_guard lock(m_lock);
            ++m_checks;
            m_checked.notify_one();
        });
    }
    void TearDown() override
    {
        // The manager is destroyed first, before the base TearDown runs.
        m_manager.reset();
        test::CTempDirTest::TearDown();
    }

    // Waits until the checking thread is done with every entry and takes its results.
    void FinishChecks()
    {
        // Waits at most 600 × 100 ms, one minute. wait_for also returns on a notice from the
        // callback, and the loop asks IsChecking again each time round.
        for (int i = 0; i < 600 && m_manager->IsChecking(); ++i) {
            std::unique_lock lock(m_lock);
            m_checked.wait_for(lock, std::chrono::milliseconds(100));
        }
        ASSERT_FALSE(m_manager->IsChecking());
        // The entries are read only after this call, which applies the finished checks to them.
        m_manager->ApplyCheckResults();
    }

    std::string WriteProgram(const std::string& name, uint16_t address, const std::vector<uint8_t>& data)
    {
        // Writes a program file under the temp folder and returns its path as a string for the
        // manager.
        WriteFileBytes(m_dir / name, ProgramBytes(address, data));
        return PathOf(name);
    }

    // Copies the manager's log into a vector so whole logs can be compared at once.
    std::vector<std::string> LogLines() const { return {m_manager->Log().begin(), m_manager->Log().end()}; }

    std::mutex m_lock;
    std::condition_variable m_checked;
    // Counts callback notices; guarded by m_lock.
    int m_checks = 0;
    std::unique_ptr<CTapeManager> m_manager;
};

// A cassette with two programs coded by the emulator's own coder, the second with one data
// byte changed on the tape after its checksum was written.
TEST_F(TapeManagerTest, CapturesChecksAndSavesTwoProgramsFromAWave)
{
    // 0400 is 256 bytes and 0200 is 128.
    const std::vector<uint8_t> first = Pattern(0400, 3);
    const std::vector<uint8_t> second = Pattern(0200, 11);
    CTape tape;
    TapeRecordInfo info;
    // LoadBin codes GAME.BIN into the tape's wave, which becomes the first program on the
    // cassette.
    ASSERT_TRUE(tape.LoadBin(WriteProgram("GAME.BIN", 01000, first), info));
    const std::vector<uint8_t> firstWave(tape.GetWave().begin(), tape.GetWave().end());

    // 0x01 and 0x02 take equally long on tape: the damaged record keeps the good one's
    // checksum and length.
    std::vector<uint8_t> damaged = second;
    // The data byte at offset 0100, the 65th.
    constexpr size_t kDamagedByte = 0100;
    damaged[kDamagedByte] = 0x01;
    std::vector<uint8_t> changed = damaged;
    changed[kDamagedByte] = 0x02;
    // The wave of the damaged bytes, carrying the checksum that belongs to 0x01 at that offset.
    ASSERT_TRUE(tape.LoadBin(WriteProgram("EDIT.COD", 02000, damaged), info));
    const std::vector<uint8_t> goodWave(tape.GetWave().begin(), tape.GetWave().end());
    TapeHeader header = info.header;
    // The same header over the bytes with 0x02 instead, coded with its own checksum.
    const std::vector<uint8_t> badWave = EncodeTapeRecord(header, changed);
    ASSERT_TRUE(tape.DecodeRecord(info, false));
    size_t checksumStart = static_cast<size_t>(info.dataStart);
    // Each data byte takes 16 units plus one per set bit. 0x01 and 0x02 both take 17, so both
    // waves reach the checksum at the same sample, found here by summing from dataStart.
    for (const uint8_t byte : damaged) checksumStart += static_cast<size_t>(16 + std::popcount(byte)) * kTapeCodingUnit;
    const std::vector<uint8_t> secondWave =
        test::Joined({std::span(badWave).first(checksumStart), std::span(goodWave).subspan(checksumStart)});

    // One second of silence at 44100 samples a second around each program.
    const std::vector<uint8_t> gap(44100, kSilence);
    const std::vector<uint8_t> cassette = test::Joined({gap, firstWave, gap, secondWave, gap});
    ASSERT_TRUE(WriteWaveFile(PathOf("cassette.wav"), cassette));

    test::CWaveFileSoundSource source(PathOf("cassette.wav"));
    int added = 0;
    // The test adds up what AddCaptureBlock returns for each block of samples and expects 2, one
    // per program.
    ASSERT_TRUE(source.Start([&](std::span<const uint8_t> block) { added += m_manager->AddCaptureBlock(block); }));
    EXPECT_EQ(added, 2);
    FinishChecks();

    const std::vector<TapeListEntry>& entries = m_manager->Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].type, TapeEntryType::RawCapture);
    EXPECT_EQ(fs::path(entries[0].path).parent_path(), m_dir / "captures");
    EXPECT_EQ(entries[0].name, "GAME");
    EXPECT_EQ(entries[0].address, 01000);
    EXPECT_EQ(entries[0].length, 0400);
    EXPECT_TRUE(entries[0].checksumOk);
    EXPECT_EQ(entries[1].name, "EDIT.COD");
    EXPECT_EQ(entries[1].address, 02000);
    EXPECT_FALSE(entries[1].checksumOk);
    // Address and length are shown in octal after the name padded to 16 characters; only the
    // damaged program gets a checksum error line.
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"GAME             : address = 1000, length = 400",
                                                    "\tEnd of file detected",
                                                    "EDIT.COD         : address = 2000, length = 200",
                                                    "\tEnd of file detected", "Crc error in file EDIT.COD. "}));

    // GAME has no extension and is saved as GAME.bin; EDIT.COD keeps its own.
    m_manager->SaveRows({0, 1}, TapeSaveFormat::Program);
    EXPECT_EQ(ReadFileBytes(m_dir / "out/GAME.bin"), ProgramBytes(01000, first));
    EXPECT_EQ(ReadFileBytes(m_dir / "out/EDIT.COD"), ProgramBytes(02000, changed)) << "as the tape holds it";
    // Saving again to the same names is refused for each row, and the log says why.
    m_manager->SaveRows({0, 1}, TapeSaveFormat::Program);
    const std::vector<std::string> log = LogLines();
    EXPECT_EQ(std::vector<std::string>(log.end() - 6, log.end()),
              (std::vector<std::string>{"Save selection:", "\tGAME - succeed.", "\tEDIT.COD - succeed.", "Save selection:",
                                        "\tGAME - error. Can't write file of file already exists.",
                                        "\tEDIT.COD - error. Can't write file of file already exists."}));
}

TEST_F(TapeManagerTest, AddsTapeFilesAndRefusesOthersSayingWhy)
{
    const std::vector<uint8_t> data = Pattern(050, 1);
    CTape tape;
    TapeRecordInfo info;
    ASSERT_TRUE(tape.LoadBin(WriteProgram("prog.bin", 01000, data), info));
    ASSERT_TRUE(tape.SaveWav(PathOf("prog.wav")));
    ASSERT_TRUE(tape.SaveTap(PathOf("prog.tap")));
    // Each of these waves differs from a tape wave in one way: two channels, 16-bit samples, or
    // 48000 samples a second.
    WriteFileBytes(m_dir / "stereo.wav", test::WaveFileBytes(2, 44100, 8, 100));
    WriteFileBytes(m_dir / "deep.wav", test::WaveFileBytes(1, 44100, 16, 100));
    WriteFileBytes(m_dir / "fast.wav", test::WaveFileBytes(1, 48000, 8, 100));
    // Address 01000 and a length of 010, but only three data bytes.
    WriteFileBytes(m_dir / "short.bin", {0, 2, 010, 0, 1, 2, 3});
    WriteFileBytes(m_dir / "text.txt", {'h', 'i'});

    const std::vector<std::string> refused =
        m_manager->AddFiles({PathOf("prog.bin"), PathOf("prog.wav"), PathOf("prog.tap"), PathOf("stereo.wav"),
                             PathOf("deep.wav"), PathOf("fast.wav"), PathOf("short.bin"), PathOf("text.txt"),
                             PathOf("absent.tap")});
    // Six of the nine files are refused, in the order they were given, and the refusals make up
    // the whole log.
    ASSERT_EQ(refused.size(), 6u);
    EXPECT_EQ(refused[0],
              "\"stereo.wav\" holds 2 channels of 8-bit samples at 44100 a second; tape waves are 8-bit mono PCM at "
              "44100 samples a second.");
    EXPECT_NE(refused[1].find("1 channel of 16-bit samples"), std::string::npos) << refused[1];
    EXPECT_NE(refused[2].find("at 48000 a second"), std::string::npos) << refused[2];
    EXPECT_EQ(refused[3], "\"short.bin\" is neither a tape file, a tape wave nor a program file.");
    EXPECT_EQ(refused[5], "\"absent.tap\" is neither a tape file, a tape wave nor a program file.");
    EXPECT_EQ(LogLines(), refused);

    FinishChecks();
    const std::vector<TapeListEntry>& entries = m_manager->Entries();
    ASSERT_EQ(entries.size(), 3u);
    // Accepted files keep the order they were added in.
    const TapeEntryType types[] = {TapeEntryType::Program, TapeEntryType::Wave, TapeEntryType::Tape};
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].type, types[i]);
        EXPECT_EQ(entries[i].name, "prog");
        EXPECT_EQ(entries[i].length, 050);
        EXPECT_TRUE(entries[i].checksumOk);
        // The length of the wave the program file was coded into; the .wav holds the same samples.
        const auto samples = static_cast<int32_t>(tape.GetWaveLength());
        // A tape file holds whole bytes of eight samples.
        EXPECT_EQ(entries[i].waveLength, i == 2 ? (samples + 7) / 8 * 8 : samples);
    }
}

TEST_F(TapeManagerTest, ARowRemovedWhileItIsCheckedStaysRemoved)
{
    CTape tape;
    TapeRecordInfo info;
    ASSERT_TRUE(tape.LoadBin(WriteProgram("a.bin", 01000, Pattern(01000, 2)), info));
    ASSERT_TRUE(tape.SaveWav(PathOf("a.wav")));
    // a.wav first, then a.bin, so row 0 is the wave.
    m_manager->AddFiles({PathOf("a.wav"), PathOf("a.bin")});
    // Removed right after it was added, while its check may still be running; a result for it must
    // not bring it back.
    m_manager->RemoveRows({0});
    FinishChecks();
    ASSERT_EQ(m_manager->Entries().size(), 1u);
    EXPECT_EQ(m_manager->Entries()[0].type, TapeEntryType::Program);
    // 01000 is 512 bytes.
    EXPECT_EQ(m_manager->Entries()[0].length, 01000);
}

TEST_F(TapeManagerTest, SavesEveryFormatAndConvertsBetweenThem)
{
    const std::vector<uint8_t> data = Pattern(0100, 9);
    // A file with no extension is taken as a program.
    m_manager->AddFiles({WriteProgram("DEMO", 01000, data)});
    FinishChecks();
    // Each save writes out/DEMO with its own extension: .tap, .wav and .bin.
    for (const TapeSaveFormat format : {TapeSaveFormat::Tape, TapeSaveFormat::Wave, TapeSaveFormat::Program})
        m_manager->SaveRows({0}, format);
    EXPECT_EQ(ReadFileBytes(m_dir / "out/DEMO.bin"), ProgramBytes(01000, data));
    // The saved tape and wave list as the same program again.
    CTapeManager again(PathOf("captures/"), PathOf("out/"), [] {});
    // An empty list means that neither saved file was refused.
    EXPECT_TRUE(again.AddFiles({PathOf("out/DEMO.tap"), PathOf("out/DEMO.wav")}).empty());
    ASSERT_EQ(again.Entries().size(), 2u);
    EXPECT_EQ(again.Entries()[0].type, TapeEntryType::Tape);
    EXPECT_EQ(again.Entries()[1].type, TapeEntryType::Wave);
}

TEST_F(TapeManagerTest, TheLogKeepsItsLast300Lines)
{
    // 310 lines go into a log of kLogLines, so the first ten drop out and the rest keep their
    // order.
    for (int i = 0; i < 310; ++i) m_manager->AddLog("line " + std::to_string(i));
    ASSERT_EQ(m_manager->Log().size(), CTapeManager::kLogLines);
    EXPECT_EQ(m_manager->Log().front(), "line 10");
    EXPECT_EQ(m_manager->Log().back(), "line 309");
}

struct TargetCase {
    const char* name;
    TapeSaveFormat format;
    const char* target;
};

class TapeSaveTargetTest : public ::testing::TestWithParam<TargetCase> {};

TEST_P(TapeSaveTargetTest, NamesTheFileAfterTheTapeName)
{
    TapeListEntry entry;
    entry.name = GetParam().name;
    // The file name of this path is used when the entry has no name.
    entry.path = "/captures/tapAbC123";
    EXPECT_EQ(TapeSaveTarget(entry, GetParam().format, "/out/"), GetParam().target);
}

// Program files keep any extension and get .bin only when they have none. Tape and wave files add
// theirs after the whole name, and a name with a slash keeps only the part after it.
INSTANTIATE_TEST_SUITE_P(Names, TapeSaveTargetTest,
                         ::testing::Values(TargetCase{"GAME.BIN", TapeSaveFormat::Program, "/out/GAME.BIN"},
                                           TargetCase{"GAME", TapeSaveFormat::Program, "/out/GAME.bin"},
                                           TargetCase{"GAME.COD", TapeSaveFormat::Program, "/out/GAME.COD"},
                                           TargetCase{"GAME.COD", TapeSaveFormat::Tape, "/out/GAME.COD.tap"},
                                           TargetCase{"GAME", TapeSaveFormat::Wave, "/out/GAME.wav"},
                                           TargetCase{"A/B", TapeSaveFormat::Wave, "/out/B.wav"},
                                           TargetCase{"", TapeSaveFormat::Tape, "/out/tapAbC123.tap"}));

struct ColumnCase {
    TapeColumn column;
    int32_t value;
    const char* text;
};

class TapeColumnTextTest : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(TapeColumnTextTest, ShowsTheValueOrUnknown)
{
    TapeListEntry entry;
    // Setting all four numbers to the same value lets one table cover every column.
    entry.address = entry.length = entry.time = entry.waveLength = GetParam().value;
    EXPECT_EQ(TapeColumnText(entry, GetParam().column), GetParam().text);
}

// Addresses are shown in octal and -1 as unknown. A time of 65432 read as thousandths of a second
// is 65 seconds, shown as 1:05. Wave lengths group thousands with spaces, and a default entry
// shows no name and a failed checksum.
INSTANTIATE_TEST_SUITE_P(Cells, TapeColumnTextTest,
                         ::testing::Values(ColumnCase{TapeColumn::Address, 01000, "1000"},
                                           ColumnCase{TapeColumn::Length, -1, "unknown"},
                                           ColumnCase{TapeColumn::Time, 65432, "1:05"},
                                           ColumnCase{TapeColumn::Time, -1, "unknown"},
                                           ColumnCase{TapeColumn::WaveLength, 1005, "1 005"},
                                           ColumnCase{TapeColumn::WaveLength, 1234567, "1 234 567"},
                                           ColumnCase{TapeColumn::WaveLength, 999, "999"},
                                           ColumnCase{TapeColumn::Name, 0, "unknown"},
                                           ColumnCase{TapeColumn::Crc, 0, "err"}));

}  // namespace
}  // namespace tervane
