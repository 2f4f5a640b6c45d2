// The demonstration program as built into Tervane, run on the BK's own monitor: it draws
// its picture and colour band and plays its tune.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BkMonitorRun.h"
#include "common/WaveFile.h"
#include "firmware/BuiltInFirmware.h"
#include "support/ProgramHome.h"
#include "support/TestPaths.h"

namespace tervane {
namespace {

constexpr uint16_t kScreen = 040000;
constexpr int kBandRow = 40;  // the colour band: rows 40..63
constexpr int kBandRows = 24;
constexpr int kPictureTop = 80;  // the lines: below the band, above the captions
constexpr int kPictureBottom = 200;

uint8_t ScreenByte(const std::map<uint16_t, uint16_t>& words, int row, int column)
{
    const auto address = static_cast<uint16_t>(kScreen + row * 64 + column);
    const auto word = words.find(static_cast<uint16_t>(address & ~1));
    return word == words.end() ? 0 : static_cast<uint8_t>(address & 1 ? word->second >> 8 : word->second & 0xFF);
}

TEST(DemoTest, DrawsLinesAndTheFourColoursAndPlaysATuneOnTheBkFirmware)
{
    TERVANE_REQUIRE_ROMS();
    const test::CProgramHome home;
    const std::string demo = (home / "DEMO.BIN").string();
    std::ofstream(demo, std::ios::binary) << DemoProgramFile();
    const std::string sound = (home / "demo.wav").string();
    // Typing S1000 returns once the demo waits for its key, the tune and the band done.
    const std::map<uint16_t, uint16_t> words =
        test::RunOnBkMonitor(home, {demo}, {"--run", "500ms", "--sound-out", sound, "--dump", "40000", "8192"});

    // The band: every row alike, all four colours in it (whole bytes of one colour).
    std::set<uint8_t> colours;
    for (int column = 0; column < 64; ++column) {
        colours.insert(ScreenByte(words, kBandRow, column));
        for (int row = 1; row < kBandRows; ++row)
            ASSERT_EQ(ScreenByte(words, kBandRow + row, column), ScreenByte(words, kBandRow, column)) << "row " << row;
    }
    EXPECT_EQ(colours, (std::set<uint8_t>{0x00, 0x55, 0xAA, 0xFF}));

    // The lines: the BK's monitor draws them some rows lower than their coordinates, so
    // the whole stretch between the band and the captions is counted.
    int litBytes = 0;
    for (int row = kPictureTop; row < kPictureBottom; ++row)
        for (int column = 0; column < 64; ++column) litBytes += ScreenByte(words, row, column) != 0;
    EXPECT_GT(litBytes, 500);

    // The tune: more than a second of tone. The monitor's own beeps while typing are
    // shorter; a 20th of a second counts as tone when the speaker level changed 40 times.
    const std::optional<std::vector<uint8_t>> samples = ReadWaveFile(sound);
    ASSERT_TRUE(samples.has_value()) << sound;
    constexpr size_t kWindow = 44100 / 20;
    int toneWindows = 0;
    for (size_t start = 0; start + kWindow <= samples->size(); start += kWindow) {
        int changes = 0;
        for (size_t i = start + 1; i < start + kWindow; ++i)
            changes += std::abs((*samples)[i] - (*samples)[i - 1]) > 20;
        toneWindows += changes >= 40;
    }
    EXPECT_GT(toneWindows, 20);
}

}  // namespace
}  // namespace tervane
