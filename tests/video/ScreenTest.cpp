/*
 * Tests CScreen, which converts each write to video memory between 040000 and 0100000 into pixels
 * of the display's depth as it happens, then composes frames from those lines under the scroll
 * register. Each memory line is 64 bytes, and each bit, or pair of bits in colour, is a pixel,
 * starting from the lowest bit on the left. The horizontal factor widens pixels, the vertical
 * factor repeats lines, and the depth picks the raw pixel format. Further sections cover scrolling
 * and short screen, display modes, the frame rate measured against an injected clock, and
 * processor writes reaching a screen attached to the machine.
 */
#include "video/Screen.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "machine/Motherboard.h"

namespace tervane {
namespace {

constexpr uint32_t kBlack = 0x000000, kBlue = 0x0000FF, kGreen = 0x00FF00, kRed = 0xFF0000, kWhite = 0xFFFFFF;
constexpr uint16_t kScroll = 0177664;

// The raw value of one composed pixel in the display's depth.
uint32_t RawPixel(const CScreen& screen, int x, int y)
{
    // Pixels are stored low byte first and are gathered byte by byte, so at 24 bits red reads as
    // 0xFF0000.
    const int bytes = screen.GetBitsPerPixel() / 8;
    const uint8_t* pixel = screen.FrameBytes() + y * screen.FramePitch() + static_cast<size_t>(x) * bytes;
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= uint32_t{pixel[i]} << (8 * i);
    return value;
}

// One picture row as W (white) and . (black) for count pixels from x.
std::string BwRow(const RgbPicture& picture, int x, int y, int count)
{
    std::string row;
    for (int i = 0; i < count; ++i) {
        const uint32_t pixel = picture.At(x + i, y);
        // Any colour other than pure white or black shows as ?, so a colour pixel in a b/w test
        // fails the string comparison.
        row += pixel == kWhite ? 'W' : pixel == kBlack ? '.' : '?';
    }
    return row;
}

bool RowIsBlack(const RgbPicture& picture, int y)
{
    for (int x = 0; x < picture.width; ++x)
        if (picture.At(x, y) != kBlack) return false;
    return true;
}

class ScreenTest : public ::testing::Test {
protected:
    // The screen reads time only through this clock, so the tests advance it by hand. Rate updates
    // come more than 999 units apart.
    uint64_t m_now = 5000;
    CScreen m_screen{[this] { return m_now; }};
};

// --- write-time conversion ---------------------------------------------------------------

struct DepthCase {
    int horizontalFactor;
    int bitsPerPixel;
    uint32_t black, blue, green, red;
};
void PrintTo(const DepthCase& c, std::ostream* os) { *os << "h=" << c.horizontalFactor << " " << c.bitsPerPixel << " bits"; }

class ColorConversionTest : public ::testing::TestWithParam<DepthCase> {};

TEST_P(ColorConversionTest, Byte1BShowsRedGreenBlueBlackFromTheLeft)
{
    const DepthCase& c = GetParam();
    CScreen screen;
    ASSERT_TRUE(screen.SetDisplayMode(c.horizontalFactor, 1, c.bitsPerPixel));
    screen.WriteWord(kScroll, 01330);
    // Line 5, byte 3 of the line: the conversion must land at its own place.
    const int line = 5, left = 3 * 8 * c.horizontalFactor;
    screen.WriteByte(040000 + line * 64 + 3, 0x1B);
    screen.DrawFrame();

    const int colorWidth = 2 * c.horizontalFactor;  // a colour pixel is two b/w pixels wide
    const uint32_t raw[] = {c.red, c.green, c.blue, c.black};
    const uint32_t rgb[] = {kRed, kGreen, kBlue, kBlack};
    const RgbPicture picture = screen.TakeSnapshot();
    for (int pixel = 0; pixel < 4; ++pixel) {
        for (int i = 0; i < colorWidth; ++i) {
            const int x = left + pixel * colorWidth + i;
            EXPECT_EQ(RawPixel(screen, x, line), raw[pixel]) << "x=" << x;
            EXPECT_EQ(picture.At(x, line), rgb[pixel]) << "x=" << x;
        }
    }
    // The pixels just outside the byte's 8 * h wide span, and the rows above and below, must stay
    // black, showing the write touched only its own place.
    EXPECT_EQ(picture.At(left - 1, line), kBlack);
    EXPECT_EQ(picture.At(left + 8 * c.horizontalFactor, line), kBlack);
    EXPECT_TRUE(RowIsBlack(picture, line - 1));
    EXPECT_TRUE(RowIsBlack(picture, line + 1));
}

// 8-bit raw values are the display's own indices, taken as given. 16-bit values are 5-6-5 with red
// on top, and 24 and 32 bits hold 0xRRGGBB.
INSTANTIATE_TEST_SUITE_P(
    AllDepths, ColorConversionTest,
    ::testing::Values(DepthCase{1, 8, 0, 252, 250, 249}, DepthCase{2, 8, 0, 252, 250, 249},
                      DepthCase{1, 16, 0, 0x001F, 0x07E0, 0xF800}, DepthCase{2, 16, 0, 0x001F, 0x07E0, 0xF800},
                      DepthCase{1, 24, 0, 0x0000FF, 0x00FF00, 0xFF0000},
                      DepthCase{2, 24, 0, 0x0000FF, 0x00FF00, 0xFF0000},
                      DepthCase{1, 32, 0, 0x0000FF, 0x00FF00, 0xFF0000},
                      DepthCase{2, 32, 0, 0x0000FF, 0x00FF00, 0xFF0000}),
    [](const auto& testCase) {
        // Built through a stream: GCC 12 warns falsely about chains of string additions.
        std::ostringstream name;
        name << 'h' << testCase.param.horizontalFactor << '_' << testCase.param.bitsPerPixel << "bit";
        return name.str();
    });

TEST(ScreenBwTest, WhiteAtEveryDepth)
{
    const std::pair<int, uint32_t> depths[] = {{8, 255}, {16, 0xFFFF}, {24, 0xFFFFFF}, {32, 0xFFFFFF}};
    for (const auto& [bits, white] : depths) {
        CScreen screen;
        screen.SetColorMode(false);
        ASSERT_TRUE(screen.SetDisplayMode(1, 1, bits));
        // 0x80 sets bit 7, which lights the eighth pixel, x = 7, and leaves x = 6 at 0.
        screen.WriteByte(040000, 0x80);
        screen.DrawFrame();
        EXPECT_EQ(RawPixel(screen, 7, 0), white) << bits;
        EXPECT_EQ(RawPixel(screen, 6, 0), 0u) << bits;
    }
}

struct BwCase {
    int horizontalFactor;
    bool adaptive;
    const char* pattern;  // the byte 0x01's picture
};
void PrintTo(const BwCase& c, std::ostream* os) { *os << "h=" << c.horizontalFactor << (c.adaptive ? " adaptive" : ""); }

class BwConversionTest : public ::testing::TestWithParam<BwCase> {};

TEST_P(BwConversionTest, Byte01LightsOnlyTheFirstPixel)
{
    const BwCase& c = GetParam();
    for (int bits : {8, 16, 24, 32}) {
        CScreen screen;
        screen.SetColorMode(false);
        screen.SetAdaptiveBW(c.adaptive);
        ASSERT_TRUE(screen.SetDisplayMode(c.horizontalFactor, 1, bits));
        screen.WriteWord(kScroll, 01330);
        screen.WriteByte(040000, 0x01);
        const RgbPicture picture = screen.TakeSnapshot();
        // Here the adaptive flag is set before SetDisplayMode, and the spaced W.W pattern at h = 2
        // appears without a BuildTables call.
        EXPECT_EQ(BwRow(picture, 0, 0, 8 * c.horizontalFactor), c.pattern) << bits << " bits";
    }
}

INSTANTIATE_TEST_SUITE_P(Factors, BwConversionTest,
                         ::testing::Values(BwCase{1, false, "W......."}, BwCase{1, true, "W......."},
                                           BwCase{2, false, "WW.............."},
                                           BwCase{2, true, "W.W............."}),
                         [](const auto& testCase) {
                             std::ostringstream name;
                             name << 'h' << testCase.param.horizontalFactor << (testCase.param.adaptive ? "_adaptive" : "");
                             return name.str();
                         });

TEST_F(ScreenTest, AdaptiveFlagWaitsForTheTables)
{
    m_screen.SetColorMode(false);
    ASSERT_TRUE(m_screen.SetDisplayMode(2, 1, 32));
    m_screen.WriteWord(kScroll, 01330);
    m_screen.SetAdaptiveBW(true);
    m_screen.WriteByte(040000, 0x01);
    // Until BuildTables runs, the flag has no effect, and the same byte still comes out as the
    // plain doubled WW.
    EXPECT_EQ(BwRow(m_screen.TakeSnapshot(), 0, 0, 4), "WW..");
    m_screen.BuildTables();
    m_screen.WriteByte(040000, 0x01);
    EXPECT_EQ(BwRow(m_screen.TakeSnapshot(), 0, 0, 4), "W.W.");
}

TEST_F(ScreenTest, WordWriteIsLowByteThenHighByte)
{
    m_screen.SetColorMode(false);
    ASSERT_TRUE(m_screen.SetDisplayMode(1, 1, 32));
    m_screen.WriteWord(kScroll, 01330);
    m_screen.WriteWord(040101, 0x8001);  // an odd address writes its even word
    const RgbPicture picture = m_screen.TakeSnapshot();
    EXPECT_EQ(BwRow(picture, 0, 1, 16), "W..............W");
}

// --- frame composition ---------------------------------------------------------------------

// Each memory line starts with its own number in black-and-white; a picture row shows
// which line it is.
class ScrollTest : public ScreenTest {
protected:
    void SetUp() override
    {
        m_screen.SetColorMode(false);
        ASSERT_TRUE(m_screen.SetDisplayMode(1, 1, 32));
        // Line n's first byte holds n, and LineAt reads it back from pixels 0 to 7, with pixel k
        // giving bit k.
        for (int line = 0; line < 256; ++line) m_screen.WriteByte(040000 + line * 64, static_cast<uint8_t>(line));
    }
    static int LineAt(const RgbPicture& picture, int row)
    {
        int line = 0;
        for (int bit = 0; bit < 8; ++bit)
            if (picture.At(bit, row) == kWhite) line |= 1 << bit;
        return line;
    }
};

TEST_F(ScrollTest, ScrollByteChoosesTheTopLine)
{
    // The top line is the low byte minus 0330, modulo 256. So 01327 gives 255, 01000 gives (0 -
    // 216) mod 256 = 40, and 01377 gives 39.
    const std::pair<uint16_t, int> cases[] = {{01330, 0}, {01327, 255}, {01331, 1}, {01000, 40}, {01377, 39}};
    for (const auto& [word, top] : cases) {
        m_screen.WriteWord(kScroll, word);
        m_screen.DrawFrame();
        const RgbPicture picture = m_screen.TakeSnapshot();
        for (int row : {0, 1, 100, 255})
            EXPECT_EQ(LineAt(picture, row), (top + row) % 256) << "scroll " << std::oct << word << " row " << row;
    }
}

TEST_F(ScreenTest, EachLineIsRepeatedVerticalFactorTimes)
{
    m_screen.SetColorMode(false);
    m_screen.WriteWord(kScroll, 01330);
    for (const auto& [h, v] : {std::pair{1, 2}, std::pair{2, 3}, std::pair{1, 1}}) {
        ASSERT_TRUE(m_screen.SetDisplayMode(h, v, 32));
        m_screen.WriteByte(040000 + 64, 0xFF);  // line 1
        m_screen.DrawFrame();
        EXPECT_EQ(m_screen.FrameWidth(), 512 * h);
        EXPECT_EQ(m_screen.FrameHeight(), 256 * v);
        EXPECT_EQ(m_screen.FramePitch(), 512u * h * 4);
        for (int row = 0; row < 3 * v; ++row)
            EXPECT_EQ(RawPixel(m_screen, 0, row), row / v == 1 ? kWhite : kBlack) << h << "/" << v << " row " << row;
    }
}

TEST_F(ScreenTest, SettingAModeStartsFromABlackPicture)
{
    m_screen.WriteWord(kScroll, 01330);
    m_screen.WriteByte(040000, 0xFF);
    ASSERT_TRUE(m_screen.SetDisplayMode(2, 3, 32));
    EXPECT_TRUE(RowIsBlack(m_screen.TakeSnapshot(), 0));
}

struct ScrollWrite {
    const char* name;
    bool word;
    uint16_t value;
    bool shortScreen;
};
void PrintTo(const ScrollWrite& c, std::ostream* os) { *os << c.name; }

class ShortScreenTest : public ::testing::TestWithParam<ScrollWrite> {};

TEST_P(ShortScreenTest, ScrollRegisterWriteSetsTheVisibleHeight)
{
    const ScrollWrite& c = GetParam();
    CScreen screen;  // window mode: each line twice
    // Every byte of video memory is set, so each shown row is lit and only a hidden part can read
    // black.
    for (uint32_t address = 040000; address < 0100000; address += 2) screen.WriteWord(address, 0xFFFF);
    // Start from the other state so that the write must change it.
    screen.WriteWord(kScroll, c.shortScreen ? 01330 : 0330);
    if (c.word)
        screen.WriteWord(kScroll, c.value);
    else
        screen.WriteByte(kScroll, static_cast<uint8_t>(c.value));
    // Either kind of write keeps the scroll at 0330 and changes only the visible height.
    EXPECT_EQ(screen.IsShortScreen(), c.shortScreen);
    EXPECT_EQ(screen.GetScroll(), 0330);

    const RgbPicture picture = screen.TakeSnapshot();
    ASSERT_EQ(picture.height, 512);
    EXPECT_FALSE(RowIsBlack(picture, 127));
    // With each line drawn twice, a short screen keeps rows 0 to 127 and blacks out rows from 128
    // on, while a full one lights them all.
    for (int row : {128, 300, 511}) EXPECT_EQ(RowIsBlack(picture, row), c.shortScreen) << "row " << row;
}

// A byte write of 0330 acts like a word with bit 9 clear and gives the short screen.
INSTANTIATE_TEST_SUITE_P(Writes, ShortScreenTest,
                         ::testing::Values(ScrollWrite{"WordWithBit9", true, 01330, false},
                                           ScrollWrite{"WordWithoutBit9", true, 0330, true},
                                           ScrollWrite{"Byte", false, 0330, true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(ScreenStartTest, StartsInWindowModeWithTheDefaultScroll)
{
    CScreen screen;
    // The start is window mode, with factors 1 and 2 at 32 bits, so the frame is 512 by 512.
    EXPECT_EQ(screen.FrameWidth(), 512);
    EXPECT_EQ(screen.FrameHeight(), 512);
    EXPECT_EQ(screen.GetBitsPerPixel(), 32);
    EXPECT_EQ(screen.GetScroll(), 0330);
    EXPECT_FALSE(screen.IsShortScreen());
    EXPECT_TRUE(screen.IsColorMode());
    EXPECT_FALSE(screen.IsAdaptiveBW());
}

// --- display modes -------------------------------------------------------------------------

TEST_F(ScreenTest, UnsupportedDepthDrawsNothing)
{
    // A depth of 15 is accepted as a mode but gives no frame buffer, no snapshot and no frame
    // rate, even with time passing between draws. Setting a supported depth brings the buffer
    // back.
    ASSERT_TRUE(m_screen.SetDisplayMode(1, 2, 15));
    m_screen.WriteWord(040000, 0xFFFF);
    m_now += 5000;
    m_screen.DrawFrame();
    m_now += 5000;
    m_screen.DrawFrame();
    EXPECT_EQ(m_screen.FrameBytes(), nullptr);
    EXPECT_TRUE(m_screen.TakeSnapshot().IsEmpty());
    EXPECT_EQ(m_screen.GetFps(), 0);

    ASSERT_TRUE(m_screen.SetDisplayMode(1, 2, 32));
    EXPECT_NE(m_screen.FrameBytes(), nullptr);
}

TEST_F(ScreenTest, RefusesImpossibleScaleFactors)
{
    // A refused mode leaves the earlier default factors 1 and 2 at 32 bits in place.
    for (const auto& [h, v] : {std::pair{0, 2}, std::pair{3, 2}, std::pair{1, 0}}) {
        EXPECT_FALSE(m_screen.SetDisplayMode(h, v, 8));
        EXPECT_EQ(m_screen.GetHorizontalFactor(), 1);
        EXPECT_EQ(m_screen.GetVerticalFactor(), 2);
        EXPECT_EQ(m_screen.GetBitsPerPixel(), 32);
    }
}

// --- frame rate ----------------------------------------------------------------------------

TEST_F(ScreenTest, FrameRateChangesAtMostOncePerSecondAndCountsTheFrames)
{
    EXPECT_EQ(m_screen.GetFps(), 0);
    uint64_t lastChange = m_now;
    int framesSinceChange = 0;
    int changes = 0;
    int lastFps = 0;
    // Frames every 7 ms, then a stall, then every 3 ms.
    for (int frame = 0; frame < 1500; ++frame) {
        // 600 frames at 7 units cover 4200 units. The stall and 900 frames at 3 units follow, so
        // at least 5 rate changes are expected.
        m_now += frame < 600 ? 7 : frame == 600 ? 2500 : 3;
        m_screen.DrawFrame();
        ++framesSinceChange;
        // A check also runs whenever more than 999 units have passed, so an update that leaves the
        // rate unchanged still has its frame count checked.
        if (m_screen.GetFps() != lastFps || m_now - lastChange > 999) {
            EXPECT_GT(m_now - lastChange, 999u) << "frame " << frame;
            EXPECT_EQ(m_screen.GetFps(), framesSinceChange) << "frame " << frame;
            lastChange = m_now;
            lastFps = m_screen.GetFps();
            framesSinceChange = 0;
            ++changes;
        }
    }
    EXPECT_GE(changes, 5);
}

TEST_F(ScreenTest, SnapshotDoesNotCountAFrame)
{
    m_screen.DrawFrame();
    // The snapshot between the two draws adds nothing, so after 1000 units the rate counts only
    // the 2 drawn frames.
    m_screen.TakeSnapshot();
    m_now += 1000;
    m_screen.DrawFrame();
    EXPECT_EQ(m_screen.GetFps(), 2);
}

TEST_F(ScreenTest, OnlyAChangedPictureMakesANewFrame)
{
    // FrameNumber counts only frames whose picture changed, while the rate counts every DrawFrame
    // call. The six calls here give a rate of 6 against a frame number only 3 past the first.
    m_screen.DrawFrame();
    const uint64_t first = m_screen.FrameNumber();
    m_screen.DrawFrame();
    EXPECT_EQ(m_screen.FrameNumber(), first) << "nothing was written";

    m_screen.WriteByte(0040000, 0377);
    m_screen.DrawFrame();
    EXPECT_EQ(m_screen.FrameNumber(), first + 1);
    EXPECT_EQ(RawPixel(m_screen, 0, 0), kRed) << "the new frame shows the write";

    m_screen.WriteWord(kScroll, 0331);
    m_screen.DrawFrame();
    EXPECT_EQ(m_screen.FrameNumber(), first + 2) << "a scroll moves the picture";
    EXPECT_NE(RawPixel(m_screen, 0, 0), kRed);

    ASSERT_TRUE(m_screen.SetDisplayMode(1, 1, 32));
    m_screen.DrawFrame();
    EXPECT_EQ(m_screen.FrameNumber(), first + 3) << "a new mode starts a new picture";

    m_now += 1000;
    m_screen.DrawFrame();
    EXPECT_EQ(m_screen.GetFps(), 6) << "every frame counts for the rate, new or not";
}

// --- with the machine ----------------------------------------------------------------------

TEST(ScreenMachineTest, ColorModeAppliesToLaterWritesUntilTheScreenIsRefreshed)
{
    CMotherboard board;
    CScreen screen;
    board.AttachScreen(&screen);
    board.PokeWord(CMotherboard::kRegScroll, 01330);
    board.PokeWord(040000, 0x001B);
    board.RefreshScreen();
    // In colour mode 0x1B gives two pixels each of red, green, blue and black at factor 1.
    const std::vector<uint32_t> colour = {kRed, kRed, kGreen, kGreen, kBlue, kBlue, kBlack, kBlack};
    auto firstPixels = [&screen] {
        const RgbPicture picture = screen.TakeSnapshot();
        return std::vector<uint32_t>(picture.pixels.begin(), picture.pixels.begin() + 8);
    };
    EXPECT_EQ(firstPixels(), colour);
    EXPECT_FALSE(screen.IsShortScreen());

    // Switching to b/w and drawing again leaves the picture in colour, since lines keep the mode
    // they were converted in.
    screen.SetColorMode(false);
    screen.DrawFrame();
    EXPECT_EQ(firstPixels(), colour);

    // A processor write goes through the machine to the screen in the new mode.
    board.WriteWord(040002, 0x0001);
    const RgbPicture mixed = screen.TakeSnapshot();
    EXPECT_EQ(BwRow(mixed, 16, 0, 8), "W.......");
    EXPECT_EQ(mixed.At(0, 0), kRed);

    // RefreshScreen reconverts all memory in the current mode. 0x1B from bit 0 is 1,1,0,1,1,0,0,0,
    // giving WW.WW....
    board.RefreshScreen();
    EXPECT_EQ(BwRow(screen.TakeSnapshot(), 0, 0, 8), "WW.WW...");
}

}  // namespace
}  // namespace tervane
