// The free monitor's points and lines (EMT 30, 32, 34): a driver program calls the routines
// for a table of cases on a machine without firmware, and the screen memory and the
// returned flags are checked point by point against what is computed here. On the BK's own
// firmware, its monitor's lines are drawn for comparison: rounding may differ, length and
// extent may not.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "BkMonitorRun.h"
#include "files/ProgramFile.h"
#include "machine/Motherboard.h"
#include "support/ProgramHome.h"
#include "support/TestMachine.h"
#include "support/TestPaths.h"

namespace tervane {
namespace {

// The driver's table and results (see GraphicsDriver.mac).
constexpr uint16_t kCases = 04000;
constexpr uint16_t kResults = 030000;
constexpr uint16_t kScreen = 040000;
constexpr int kScreenBytes = 040000;
// Y 0 is the 16th row of the screen, below the status line, as on the BK; Y runs to 239.
constexpr int kTopRow = 16;
constexpr int kRows = 240;
constexpr uint16_t kBlackAndWhite = 0;
constexpr uint16_t kColour = 1;

enum Operation : uint16_t { kPoint = 0, kLine = 1, kRead = 2 };

struct Call {
    uint16_t operation;
    uint16_t mode;
    uint16_t colour;
    uint16_t r0;
    uint16_t x;
    uint16_t y;
};

struct Result {
    bool carry = false;
    bool registersKept = true;
    uint16_t r0 = 0;
};

using Pixel = std::pair<int, int>;

// The line's pixels: along the longer axis from the end with the smaller coordinate on it,
// the i-th pixel round(i * minor / major) off the start across, halves away from the start.
std::vector<Pixel> LinePixels(int x0, int y0, int x1, int y1)
{
    const bool xMajor = std::abs(x1 - x0) >= std::abs(y1 - y0);
    if (xMajor ? x1 < x0 : y1 < y0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const int major = xMajor ? x1 - x0 : y1 - y0;
    const int minor = std::abs(xMajor ? y1 - y0 : x1 - x0);
    const int across = (xMajor ? y1 - y0 : x1 - x0) < 0 ? -1 : 1;
    std::vector<Pixel> pixels;
    for (int i = 0; i <= major; ++i) {
        const int offset = major == 0 ? 0 : across * ((2 * i * minor + major) / (2 * major));
        pixels.push_back(xMajor ? Pixel{x0 + i, y0 + offset} : Pixel{x0 + offset, y0 + i});
    }
    return pixels;
}

// The screen memory and the results the routines should give.
class CModel {
public:
    std::vector<uint8_t> screen = std::vector<uint8_t>(kScreenBytes, 0);

    Result Apply(const Call& call)
    {
        const int x = call.x;
        const int y = call.y;
        const Result refused{.carry = true, .r0 = call.r0};
        if (!OnScreen(call.mode, x, y)) return refused;
        switch (call.operation) {
        case kPoint:
            Set(call, x, y);
            m_last = {x, y};
            return {.r0 = call.r0};
        case kLine:
            if (!OnScreen(call.mode, m_last.first, m_last.second)) return refused;
            for (const auto& [px, py] : LinePixels(m_last.first, m_last.second, x, y)) Set(call, px, py);
            m_last = {x, y};
            return {.r0 = call.r0};
        default: return {.r0 = Get(call.mode, x, y)};
        }
    }

private:
    Pixel m_last{0, 0};

    static bool OnScreen(uint16_t mode, int x, int y) { return y < kRows && x < (mode ? 256 : 512); }

    void Set(const Call& call, int x, int y)
    {
        uint8_t& byte = screen[static_cast<size_t>((kTopRow + y) * 64 + x / (call.mode ? 4 : 8))];
        const int shift = call.mode ? 2 * (x % 4) : x % 8;
        const int mask = (call.mode ? 3 : 1) << shift;
        const int value = call.r0 == 0 ? 0 : (call.mode ? (call.colour & 3) << shift : mask);
        byte = static_cast<uint8_t>((byte & ~mask) | value);
    }

    uint16_t Get(uint16_t mode, int x, int y) const
    {
        const uint8_t byte = screen[static_cast<size_t>((kTopRow + y) * 64 + x / (mode ? 4 : 8))];
        return static_cast<uint16_t>(mode ? (byte >> (2 * (x % 4))) & 3 : (byte >> (x % 8)) & 1);
    }
};

// The driver's table as a program file: who draws (0 the routines, 1 the monitor's EMTs),
// the number of calls, then the calls.
ProgramFile CaseTable(const std::vector<Call>& calls, uint16_t engine)
{
    EXPECT_LE(4 + 12 * calls.size(), size_t{kResults - kCases}) << "too many calls for the table";
    ProgramFile table{.address = kCases, .data = {}};
    const auto put = [&](uint16_t word) {
        table.data.push_back(static_cast<uint8_t>(word & 0xFF));
        table.data.push_back(static_cast<uint8_t>(word >> 8));
    };
    put(engine);
    put(static_cast<uint16_t>(calls.size()));
    for (const Call& call : calls)
        for (const uint16_t word : {call.operation, call.mode, call.colour, call.r0, call.x, call.y}) put(word);
    return table;
}

ProgramFile Driver()
{
    const std::optional<ProgramFile> driver = ReadProgramFile(TERVANE_GRAPHICS_DRIVER);
    EXPECT_TRUE(driver.has_value()) << TERVANE_GRAPHICS_DRIVER;
    return driver.value_or(ProgramFile{});
}

struct Outcome {
    std::vector<uint8_t> screen;
    std::vector<Result> results;
};

// Runs the calls through the driver on a machine without firmware.
Outcome RunOnBareMachine(const std::vector<Call>& calls)
{
    CMotherboard board;
    test::PrepareBareMachine(board);
    CopyIntoMemory(Driver(), board);
    CopyIntoMemory(CaseTable(calls, 0), board);
    board.Run();
    for (int slice = 0; slice < 500 && board.GetWord(kResults) != 1; ++slice) board.RunSlice(2646);
    EXPECT_EQ(board.GetWord(kResults), 1) << "the driver did not finish";
    Outcome outcome;
    for (int i = 0; i < kScreenBytes; ++i) outcome.screen.push_back(board.GetByte(static_cast<uint32_t>(kScreen + i)));
    for (size_t i = 0; i < calls.size(); ++i) {
        const uint16_t flags = board.GetWord(static_cast<uint32_t>(kResults + 2 + 4 * i));
        outcome.results.push_back(
            {(flags & 1) != 0, (flags & 2) != 0, board.GetWord(static_cast<uint32_t>(kResults + 4 + 4 * i))});
    }
    return outcome;
}

std::string Describe(const Call& call)
{
    std::ostringstream text;
    const char* const names[] = {"point", "line to", "read"};
    text << names[call.operation] << " (" << call.x << ", " << call.y << ") mode " << call.mode << " colour "
         << call.colour << " R0 " << call.r0;
    return text.str();
}

// Compares the machine with the model, call by call and byte by byte.
void ExpectLikeTheModel(const std::vector<Call>& calls)
{
    CModel model;
    std::vector<Result> expected;
    for (const Call& call : calls) expected.push_back(model.Apply(call));
    const Outcome outcome = RunOnBareMachine(calls);
    ASSERT_EQ(outcome.results.size(), calls.size());
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(outcome.results[i].carry, expected[i].carry) << "call " << i << ": " << Describe(calls[i]);
        EXPECT_TRUE(outcome.results[i].registersKept) << "call " << i << ": " << Describe(calls[i]);
        EXPECT_EQ(outcome.results[i].r0, expected[i].r0) << "call " << i << ": " << Describe(calls[i]);
    }
    int wrong = 0;
    for (int i = 0; i < kScreenBytes && wrong < 10; ++i) {
        if (outcome.screen[static_cast<size_t>(i)] == model.screen[static_cast<size_t>(i)]) continue;
        ++wrong;
        ADD_FAILURE() << "row " << i / 64 << " byte " << i % 64 << ": " << int{outcome.screen[static_cast<size_t>(i)]}
                      << " instead of " << int{model.screen[static_cast<size_t>(i)]};
    }
}

Call Point(uint16_t mode, uint16_t x, uint16_t y, uint16_t r0 = 1, uint16_t colour = 3)
{
    return {kPoint, mode, colour, r0, x, y};
}
Call LineTo(uint16_t mode, uint16_t x, uint16_t y, uint16_t r0 = 1, uint16_t colour = 3)
{
    return {kLine, mode, colour, r0, x, y};
}
Call Read(uint16_t mode, uint16_t x, uint16_t y) { return {kRead, mode, 0, 0, x, y}; }

// Lines from a centre to points around it: every octant, both diagonals, the axes, steep
// and shallow, each drawn in both directions in a region of its own.
std::vector<Call> Star(uint16_t mode, uint16_t cx, uint16_t cy, uint16_t colour, uint16_t r0 = 1)
{
    const int ends[][2] = {{40, 0},    {40, 13},   {40, 20},  {40, 40},  {13, 40},  {0, 40},
                           {-13, 40},  {-20, 40},  {-40, 40}, {-40, 13}, {-40, 0},  {-40, -27},
                           {-40, -40}, {-27, -40}, {0, -40},  {27, -40}, {40, -40}, {40, -1}};
    std::vector<Call> calls;
    for (const auto& end : ends) {
        const auto x = static_cast<uint16_t>(cx + end[0]);
        const auto y = static_cast<uint16_t>(cy + end[1]);
        calls.push_back(Point(mode, cx, cy, r0, colour));
        calls.push_back(LineTo(mode, x, y, r0, colour));
        // The same line backwards, 90 rows lower: the picture shows whether both agree.
        calls.push_back(Point(mode, x, static_cast<uint16_t>(y + 90), r0, colour));
        calls.push_back(LineTo(mode, cx, static_cast<uint16_t>(cy + 90), r0, colour));
    }
    return calls;
}

TEST(GraphicsTest, LinePixelsAreRoundedAwayFromTheStartAndTheSameBothWays)
{
    const std::vector<Pixel> line = LinePixels(0, 0, 5, 2);
    EXPECT_EQ(line, (std::vector<Pixel>{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}));
    EXPECT_EQ(LinePixels(5, 2, 0, 0), line);
    EXPECT_EQ(LinePixels(3, 3, 3, 3), (std::vector<Pixel>{{3, 3}}));
}

TEST(GraphicsTest, BlackAndWhiteStarInEveryOctantBothWays) { ExpectLikeTheModel(Star(kBlackAndWhite, 100, 50, 3)); }

// Erasing: a filled area, then the star's lines cleared out of it, in both modes.
TEST(GraphicsTest, StarErasedFromAFilledArea)
{
    std::vector<Call> calls;
    for (uint16_t y = 10; y <= 180; ++y) {
        calls.push_back(Point(kBlackAndWhite, 50, y));
        calls.push_back(LineTo(kBlackAndWhite, 150, y));
        calls.push_back(Point(kColour, 100, y, 1, 1));
        calls.push_back(LineTo(kColour, 220, y, 1, 1));
    }
    for (const Call& call : Star(kBlackAndWhite, 100, 50, 3, 0)) calls.push_back(call);
    for (const Call& call : Star(kColour, 160, 50, 2, 0)) calls.push_back(call);
    ExpectLikeTheModel(calls);
}

TEST(GraphicsTest, ColourStarInEveryOctantBothWays)
{
    std::vector<Call> calls = Star(kColour, 60, 50, 2);
    for (const Call& call : Star(kColour, 180, 50, 1)) calls.push_back(call);
    ExpectLikeTheModel(calls);
}

// Full-screen lines, the edges, erasing, reading back, and points off the screen.
TEST(GraphicsTest, EdgesErasingReadingAndPointsOffTheScreen)
{
    const uint16_t minus1 = 0177777;
    ExpectLikeTheModel({
        Point(kBlackAndWhite, 0, 0), LineTo(kBlackAndWhite, 511, 239), LineTo(kBlackAndWhite, 511, 0),
        LineTo(kBlackAndWhite, 0, 239), LineTo(kBlackAndWhite, 0, 0), Point(kBlackAndWhite, 0, 128),
        LineTo(kBlackAndWhite, 511, 128),
        // Short rows: in one byte, across two, a single point; the same in colour.
        Point(kBlackAndWhite, 3, 5), LineTo(kBlackAndWhite, 6, 5), Point(kBlackAndWhite, 14, 6),
        LineTo(kBlackAndWhite, 9, 6), Point(kBlackAndWhite, 9, 7), LineTo(kBlackAndWhite, 9, 7),
        Point(kColour, 1, 8, 1, 2), LineTo(kColour, 2, 8, 1, 2), Point(kColour, 6, 9, 1, 1),
        LineTo(kColour, 2, 9, 1, 1), Read(kBlackAndWhite, 511, 128), Read(kBlackAndWhite, 300, 127),
        Read(kBlackAndWhite, 256, 128), Point(kBlackAndWhite, 256, 128, 0), Read(kBlackAndWhite, 256, 128),  // erased
        Point(kBlackAndWhite, 10, 200), LineTo(kBlackAndWhite, 500, 190, 0),  // erases across lines
        Point(kBlackAndWhite, 512, 10), Point(kBlackAndWhite, 10, 240), Point(kBlackAndWhite, minus1, 10),
        Read(kBlackAndWhite, 512, 0), Point(kBlackAndWhite, 200, 20),
        LineTo(kBlackAndWhite, 600, 20),  // refused: nothing drawn
        LineTo(kBlackAndWhite, 220, 30),  // from (200, 20) still
        // Colour: a band of the four colours, a point erased, and reads of each colour.
        Point(kColour, 0, 230, 1, 1), LineTo(kColour, 255, 230, 1, 1), Point(kColour, 0, 231, 1, 2),
        LineTo(kColour, 255, 231, 1, 2), Point(kColour, 255, 232, 1, 3), LineTo(kColour, 0, 232, 1, 3),
        Point(kColour, 255, 233, 1, 0), LineTo(kColour, 0, 233, 1, 1), Point(kColour, 7, 233, 0, 2),
        Read(kColour, 5, 230), Read(kColour, 6, 231), Read(kColour, 7, 232), Read(kColour, 7, 233),
        Point(kColour, 256, 0), Read(kColour, 256, 0), LineTo(kColour, 100, 100),  // from (7, 233) still
    });
}

// --- the BK's own monitor ---------------------------------------------------------------

// Draws a point and a line to the end with the driver on the BK's monitor, by the routines
// (engine 0) or its EMTs (engine 1); returns the set pixels.
std::set<Pixel> DrawOnBkFirmware(const test::CProgramHome& home, Pixel start, Pixel end, uint16_t engine)
{
    const std::vector<Call> calls = {
        Point(kBlackAndWhite, static_cast<uint16_t>(start.first), static_cast<uint16_t>(start.second)),
        LineTo(kBlackAndWhite, static_cast<uint16_t>(end.first), static_cast<uint16_t>(end.second))};
    const std::string table = (home / "cases.bin").string();
    EXPECT_TRUE(WriteProgramFile(table, CaseTable(calls, engine)));
    const std::map<uint16_t, uint16_t> words = test::RunOnBkMonitor(
        home, {TERVANE_GRAPHICS_DRIVER, table}, {"--run", "2s", "--dump", "30000", "1", "--dump", "40000", "8192"});
    EXPECT_EQ(words.count(kResults) ? words.at(kResults) : 0, 1) << "the driver did not finish";
    std::set<Pixel> pixels;
    for (const auto& [address, word] : words) {
        if (address < kScreen) continue;
        for (int bit = 0; bit < 16; ++bit)
            if (word >> bit & 1) pixels.insert({(address - kScreen) % 64 * 8 + bit, (address - kScreen) / 64 - kTopRow});
    }
    return pixels;
}

// Left, top, right and bottom.
std::array<int, 4> Bounds(const std::set<Pixel>& pixels)
{
    int left = 512, right = -1, top = 256, bottom = -1;
    for (const auto& [x, y] : pixels) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    return {left, top, right, bottom};
}

// The BK's monitor rounds ties its own way: compared are the number of points and where
// the line lies.
TEST(GraphicsTest, LinesAsLongAndAsWideAsTheBkMonitorDrawsThem)
{
    TERVANE_REQUIRE_ROMS();
    const test::CProgramHome home;
    const std::pair<Pixel, Pixel> lines[] = {
        {{10, 20}, {300, 20}}, {{10, 20}, {10, 200}}, {{0, 0}, {100, 100}},   {{100, 0}, {0, 100}},
        {{0, 0}, {511, 100}},  {{500, 230}, {3, 7}},  {{200, 5}, {190, 200}}, {{7, 7}, {7, 7}},
    };
    for (const auto& [start, end] : lines) {
        const std::set<Pixel> ours = DrawOnBkFirmware(home, start, end, 0);
        const std::set<Pixel> bk = DrawOnBkFirmware(home, start, end, 1);
        EXPECT_EQ(ours.size(), bk.size())
            << "(" << start.first << ", " << start.second << ") to (" << end.first << ", " << end.second << ")";
        EXPECT_EQ(Bounds(ours), Bounds(bk))
            << "(" << start.first << ", " << start.second << ") to (" << end.first << ", " << end.second << ")";
        const std::vector<Pixel> expected = LinePixels(start.first, start.second, end.first, end.second);
        EXPECT_EQ(ours, std::set<Pixel>(expected.begin(), expected.end()));
    }
}

}  // namespace
}  // namespace tervane
