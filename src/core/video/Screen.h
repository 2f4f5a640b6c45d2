#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "machine/Device.h"
#include "video/Picture.h"

namespace tervane {

// The BK's screen. As a bus device it receives every write into video memory
// (040000..077777) and to the scroll register 0177664, and converts each written byte at
// once into pixels of a private pixel buffer that already has the display's depth and
// horizontal scale. DrawFrame then composes the visible frame from that buffer, applying
// the scroll and the vertical scale; whoever shows the picture copies the composed frame.
class CScreen : public CDevice {
public:
    // Milliseconds of a monotonic clock; drives the frame-rate measurement.
    using MillisecondClock = std::function<uint64_t()>;

    static constexpr uint16_t kVideoStart = 040000;
    static constexpr uint32_t kVideoSize = 040000;
    static constexpr uint16_t kScrollRegister = 0177664;
    static constexpr uint8_t kDefaultScroll = 0330;
    static constexpr uint16_t kFullScreenBit = 01000;  // in a word written to the scroll register
    static constexpr int kLines = 256;
    static constexpr int kShortScreenLines = 64;

    // Starts in window mode (horizontal factor 1, vertical factor 2, 32 bits per pixel).
    explicit CScreen(MillisecondClock clock = SteadyClockMilliseconds);
    ~CScreen() override = default;
    CScreen(const CScreen&) = delete;
    CScreen& operator=(const CScreen&) = delete;

    // CDevice: the screen only listens to writes.
    void Reset() override {}
    void ReadByte(uint32_t, uint8_t&) override {}
    void ReadWord(uint32_t, uint16_t&) override {}
    void WriteByte(uint32_t address, uint8_t value) override;
    void WriteWord(uint32_t address, uint16_t value) override;

    // Sets the scale factors and depth of the display, reallocates the (now black) pixel
    // buffer and rebuilds the tables; the caller then redraws from video memory. Window
    // mode is 1/2, full screen 2/3. A depth other than 8, 16, 24 or 32 leaves the screen
    // without a pixel buffer, so nothing is drawn. Returns false, changing nothing, for a
    // horizontal factor other than 1 or 2 or a vertical factor below 1.
    bool SetDisplayMode(int horizontalFactor, int verticalFactor, int bitsPerPixel);
    int GetHorizontalFactor() const { return m_horizontalFactor; }
    int GetVerticalFactor() const { return m_verticalFactor; }
    int GetBitsPerPixel() const { return m_bitsPerPixel; }

    // The display options. They affect bytes converted afterwards only; the adaptive flag
    // takes effect at the next BuildTables.
    void SetColorMode(bool color) { m_colorMode = color; }
    void SetAdaptiveBW(bool adaptive) { m_adaptiveBW = adaptive; }
    void SetPreserveMode(bool preserve) { m_preserveMode = preserve; }
    bool IsColorMode() const { return m_colorMode; }
    bool IsAdaptiveBW() const { return m_adaptiveBW; }
    bool IsPreserveMode() const { return m_preserveMode; }
    void BuildTables();

    uint8_t GetScroll() const { return m_scroll; }
    bool IsShortScreen() const { return m_shortScreen; }

    // Composes one frame from the pixel buffer and counts it for the frame rate. A picture
    // that has not changed since the last frame is not composed again. Does nothing
    // without a pixel buffer.
    void DrawFrame();
    int GetFps() const { return m_fps; }
    // Goes up whenever DrawFrame composes a changed picture; a view that shows an older
    // frame needs repainting.
    uint64_t FrameNumber() const { return m_frameNumber; }

    // The composed frame: FrameHeight() rows of FramePitch() bytes in the display's depth
    // (8-bit palette indices, 5-6-5, three bytes blue-green-red, or X8R8G8B8 words).
    // FrameBytes() is null without a pixel buffer.
    int FrameWidth() const { return kLineWidth * m_horizontalFactor; }
    int FrameHeight() const { return kLines * m_verticalFactor; }
    size_t FramePitch() const { return static_cast<size_t>(FrameWidth()) * BytesPerPixel(); }
    const uint8_t* FrameBytes() const { return m_frame.empty() ? nullptr : m_frame.data(); }

    // The current picture in 32 bits, composed afresh without counting a frame. Empty
    // without a pixel buffer.
    RgbPicture TakeSnapshot();

    static uint64_t SteadyClockMilliseconds();
    // The clock the frame rate is measured by; the rate restarts from now.
    void SetClock(MillisecondClock clock)
    {
        m_clock = std::move(clock);
        m_frameCount = 0;
        m_lastRateTime = m_clock();
    }

private:
    static constexpr int kLineWidth = 512;  // black-and-white pixels of a line
    static constexpr int kRowPixels = 16;   // one byte's picture at the doubled width

    template <typename Pixel>
    using Table = std::array<std::array<Pixel, kRowPixels>, 256>;
    struct Tables {
        Table<uint8_t> color8, bw8;
        Table<uint16_t> color16, bw16;
        Table<uint32_t> color32, bw32;
    };

    // 0 for a depth without a pixel buffer.
    size_t BytesPerPixel() const;
    // Converts a byte written at a video-memory address; other addresses are ignored.
    void ConvertByte(uint32_t address, uint8_t value);
    void ComposeFrame();
    uint32_t FramePixelRgb(const uint8_t* pixel) const;

    MillisecondClock m_clock;
    int m_frameCount = 0;
    int m_fps = 0;
    uint64_t m_lastRateTime = 0;

    std::unique_ptr<Tables> m_tables;
    std::vector<uint8_t> m_pixels;  // 256 lines of 512 × h pixels, written at conversion
    std::vector<uint8_t> m_frame;   // the composed frame
    int m_horizontalFactor = 1;
    int m_verticalFactor = 2;
    int m_bitsPerPixel = 32;

    bool m_colorMode = true;
    bool m_adaptiveBW = false;
    bool m_preserveMode = false;
    bool m_shortScreen = false;
    uint8_t m_scroll = kDefaultScroll;
    bool m_pictureChanged = true;  // since the last composed frame
    uint64_t m_frameNumber = 0;
};

}  // namespace tervane
