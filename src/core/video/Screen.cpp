/*
 * Turns each byte written to video memory into table pixels at the display's depth, stored
 * straight into a line buffer, so composing a frame needs only row copies. FillTables builds a
 * colour row and a black-and-white row for every byte value; ConvertByte picks one by the colour
 * mode and copies all or every second pixel by the horizontal factor. ComposeFrame rotates lines
 * by the scroll value, repeats each by the vertical factor and blanks all but the top 64 lines on
 * a short screen. DrawFrame composes only after a change and measures the frame rate; TakeSnapshot
 * reads the frame back as 32-bit RGB.
 */
#include "video/Screen.h"

#include <chrono>
#include <cstring>

namespace tervane {

namespace {

// Pixel values indexed by the two-bit colour code (black, blue, green, red), then white.
constexpr int kWhite = 4;
// The 8-bit entries are palette indices, which PaletteIndexToRgb maps back through kColors32.
constexpr uint8_t kColors8[] = {0, 252, 250, 249, 255};  // palette indices
constexpr uint16_t kColors16[] = {0x0000, 0x001F, 0x07E0, 0xF800, 0xFFFF};  // 5-6-5
constexpr uint32_t kColors32[] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF};

// One byte's picture is 16 pixels, four for each bit pair, lowest pair leftmost. In
// black-and-white each bit covers two of the four (b0 b0 b1 b1); the adaptive mode
// interleaves them (b0 b1 b0 b1).
template <typename Pixel, size_t N>
void FillTables(std::array<std::array<Pixel, 16>, N>& color, std::array<std::array<Pixel, 16>, N>& bw,
                const Pixel (&values)[5], bool interleave)
{
    for (size_t e = 0; e < N; ++e) {
        for (size_t k = 0; k < 4; ++k) {
            // e is the byte value and k its bit pair: for e = 6, pair 0 has code 2 (green) and
            // pair 1 code 1 (blue); in black-and-white, pair 0 gives black black white white.
            const size_t code = (e >> (2 * k)) & 3;
            const Pixel b0 = values[(code & 1) ? kWhite : 0];
            const Pixel b1 = values[(code & 2) ? kWhite : 0];
            for (size_t i = 0; i < 4; ++i) color[e][4 * k + i] = values[code];
            bw[e][4 * k] = b0;
            bw[e][4 * k + 1] = interleave ? b1 : b0;
            bw[e][4 * k + 2] = interleave ? b0 : b1;
            bw[e][4 * k + 3] = b1;
        }
    }
}

// Copies a table row into the pixel buffer: all 16 entries at the doubled width, every
// second one at the single width.
template <typename Pixel>
void CopyRow(uint8_t* dest, const std::array<Pixel, 16>& row, int horizontalFactor)
{
    // At single width the even entries 0, 2, ..., 14 give 8 pixels, one per bit in
    // black-and-white.
    const size_t step = horizontalFactor == 2 ? 1 : 2;
    for (size_t i = 0; i < row.size(); i += step, dest += sizeof(Pixel)) std::memcpy(dest, &row[i], sizeof(Pixel));
}

// 24-bit displays take the three low bytes of the 32-bit entries, lowest first.
void CopyRow24(uint8_t* dest, const std::array<uint32_t, 16>& row, int horizontalFactor)
{
    const size_t step = horizontalFactor == 2 ? 1 : 2;
    for (size_t i = 0; i < row.size(); i += step) {
        *dest++ = static_cast<uint8_t>(row[i]);
        *dest++ = static_cast<uint8_t>(row[i] >> 8);
        *dest++ = static_cast<uint8_t>(row[i] >> 16);
    }
}

uint32_t Expand565(uint16_t pixel)
{
    const uint32_t r = (pixel >> 11) & 0x1F, g = (pixel >> 5) & 0x3F, b = pixel & 0x1F;
    // Each channel's high bits are repeated into its low bits, so the full 5-bit red 31 becomes
    // 255 rather than 248.
    return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

uint32_t PaletteIndexToRgb(uint8_t index)
{
    for (int i = 0; i < 5; ++i)
        if (kColors8[i] == index) return kColors32[i];
    return 0;  // the renderer writes no other index
}

}  // namespace

uint64_t CScreen::SteadyClockMilliseconds()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// A null clock falls back to the steady clock; m_clock is declared first, so it is already set
// when m_lastRateTime reads it. The six tables, 256 rows of 16 pixels each, take about 56 KiB and
// live on the heap.
CScreen::CScreen(MillisecondClock clock)
    : m_clock(clock ? std::move(clock) : MillisecondClock(SteadyClockMilliseconds)),
      m_lastRateTime(m_clock()),
      m_tables(std::make_unique<Tables>())
{
    SetDisplayMode(1, 2, 32);
}

size_t CScreen::BytesPerPixel() const
{
    switch (m_bitsPerPixel) {
    case 8:
    case 16:
    case 24:
    case 32:
        return static_cast<size_t>(m_bitsPerPixel) / 8;
    default:
        return 0;
    }
}

bool CScreen::SetDisplayMode(int horizontalFactor, int verticalFactor, int bitsPerPixel)
{
    // The depth is not checked here; an unknown depth makes BytesPerPixel 0, so both buffers below
    // become empty.
    if ((horizontalFactor != 1 && horizontalFactor != 2) || verticalFactor < 1) return false;
    m_horizontalFactor = horizontalFactor;
    m_verticalFactor = verticalFactor;
    m_bitsPerPixel = bitsPerPixel;
    const size_t lineBytes = FramePitch();
    m_pixels.assign(lineBytes * kLines, 0);
    m_frame.assign(lineBytes * FrameHeight(), 0);
    m_pictureChanged = true;
    BuildTables();
    return true;
}

void CScreen::BuildTables()
{
    // The interleaved pattern only shows where both halves of a bit's pair are used.
    const bool interleave = m_adaptiveBW && m_horizontalFactor == 2;
    FillTables(m_tables->color8, m_tables->bw8, kColors8, interleave);
    FillTables(m_tables->color16, m_tables->bw16, kColors16, interleave);
    FillTables(m_tables->color32, m_tables->bw32, kColors32, interleave);
}

void CScreen::WriteByte(uint32_t address, uint8_t value)
{
    if (address == kScrollRegister) {
        m_scroll = value;
        // A byte write cannot carry the full-screen bit, which sits in the high byte, so it always
        // selects the short screen.
        m_shortScreen = true;
        m_pictureChanged = true;
        return;
    }
    ConvertByte(address, value);
}

void CScreen::WriteWord(uint32_t address, uint16_t value)
{
    if (address == kScrollRegister) {
        m_scroll = static_cast<uint8_t>(value);
        m_shortScreen = !(value & kFullScreenBit);
        m_pictureChanged = true;
        return;
    }
    // A word covers the even address and the next one, the low byte going to the even address.
    const uint32_t even = address & ~1u;
    ConvertByte(even, static_cast<uint8_t>(value));
    ConvertByte(even + 1, static_cast<uint8_t>(value >> 8));
}

void CScreen::ConvertByte(uint32_t address, uint8_t value)
{
    const uint32_t offset = address - kVideoStart;
    if (offset >= kVideoSize || m_pixels.empty()) return;
    m_pictureChanged = true;
    const Tables& tables = *m_tables;
    const int h = m_horizontalFactor;
    // Each byte covers 8 × h pixels: with h = 2 and 32 bits, offset 1 starts 64 bytes in, and 64
    // bytes of video memory fill one 4096-byte pixel line.
    uint8_t* dest = m_pixels.data() + offset * 8 * h * BytesPerPixel();
    switch (m_bitsPerPixel) {
    case 8:
        CopyRow(dest, (m_colorMode ? tables.color8 : tables.bw8)[value], h);
        break;
    case 16:
        CopyRow(dest, (m_colorMode ? tables.color16 : tables.bw16)[value], h);
        break;
    case 24:
        CopyRow24(dest, (m_colorMode ? tables.color32 : tables.bw32)[value], h);
        break;
    case 32:
        CopyRow(dest, (m_colorMode ? tables.color32 : tables.bw32)[value], h);
        break;
    }
}

void CScreen::ComposeFrame()
{
    const size_t lineBytes = FramePitch();
    const uint8_t top = static_cast<uint8_t>(m_scroll - kDefaultScroll);
    uint8_t* row = m_frame.data();
    for (int y = 0; y < kLines; ++y) {
        const uint8_t* source = m_pixels.data() + ((top + y) % kLines) * lineBytes;
        for (int copy = 0; copy < m_verticalFactor; ++copy, row += lineBytes) std::memcpy(row, source, lineBytes);
    }
    if (m_shortScreen) {
        // Only the first 64 composed lines, each repeated by the vertical factor, stay visible;
        // the rest of the frame is blacked out.
        const size_t shownBytes = lineBytes * kShortScreenLines * m_verticalFactor;
        std::memset(m_frame.data() + shownBytes, 0, m_frame.size() - shownBytes);
    }
}

void CScreen::DrawFrame()
{
    if (m_pixels.empty()) return;
    if (m_pictureChanged) {
        ComposeFrame();
        m_pictureChanged = false;
        ++m_frameNumber;
    }
    ++m_frameCount;
    const uint64_t now = m_clock();
    // The rate is updated once at least 1000 ms have passed, from the frames counted since the
    // last update.
    if (now - m_lastRateTime > 999) {
        m_lastRateTime = now;
        m_fps = m_frameCount;
        m_frameCount = 0;
    }
}

uint32_t CScreen::FramePixelRgb(const uint8_t* pixel) const
{
    switch (m_bitsPerPixel) {
    case 8:
        return PaletteIndexToRgb(*pixel);
    case 16: {
        uint16_t value;
        std::memcpy(&value, pixel, sizeof value);
        return Expand565(value);
    }
    case 24:
        // Bytes are read back low first, matching CopyRow24, so pixel[0] is blue.
        return pixel[0] | pixel[1] << 8 | pixel[2] << 16;
    default: {
        uint32_t value;
        std::memcpy(&value, pixel, sizeof value);
        return value & 0xFFFFFF;
    }
    }
}

RgbPicture CScreen::TakeSnapshot()
{
    RgbPicture picture;
    if (m_pixels.empty()) return picture;
    // Composes without clearing m_pictureChanged or raising the frame number, so the next
    // DrawFrame still composes a pending change.
    ComposeFrame();
    picture.width = FrameWidth();
    picture.height = FrameHeight();
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    const size_t pixelBytes = BytesPerPixel();
    const uint8_t* source = m_frame.data();
    for (uint32_t& pixel : picture.pixels) {
        pixel = FramePixelRgb(source);
        source += pixelBytes;
    }
    return picture;
}

}  // namespace tervane
