#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sound/SoundSink.h"

namespace tervane {

// A sound output without a sound device that takes every block at once, so the emulation
// runs as fast as the host allows. It can keep every block for a wave file of the run.
class CImmediateSoundSink : public ISoundSink {
public:
    CImmediateSoundSink(int32_t blocksPerSecond, bool keepSamples);

    size_t GetBlockLength() const override { return m_blockLength; }
    void Submit(const uint8_t* samples, size_t count) override;

    uint32_t GetSampleRate() const { return m_sampleRate; }
    uint64_t GetBlockCount() const { return m_blocks; }
    // Every sample taken so far, when keeping them.
    const std::vector<uint8_t>& GetSamples() const { return m_samples; }
    // Writes the kept samples as an 8-bit mono wave file; false when it cannot be written.
    bool SaveWav(const std::string& path) const;

private:
    uint32_t m_sampleRate;
    size_t m_blockLength;
    bool m_keepSamples;
    uint64_t m_blocks = 0;
    std::vector<uint8_t> m_samples;
};

// The time source of a paced output.
class IPacingClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~IPacingClock() = default;
    virtual TimePoint Now() = 0;
    // Returns at the given time or later (a wake-up before it is allowed).
    virtual void SleepUntil(TimePoint time) = 0;
};

// The host's monotonic clock.
class CSteadyPacingClock : public IPacingClock {
public:
    TimePoint Now() override;
    void SleepUntil(TimePoint time) override;
};

// A sound output without a sound device that plays silence at real time: the blocks fall
// due on a fixed grid of one block length of time each, counted from the output's start,
// and a block is taken at the first grid point after the previous block was taken. Like a
// sound card that kept playing, a late block does not bring a burst of catch-up blocks:
// it is taken at once, and the next one waits for the next grid point.
class CPacedSoundSink : public ISoundSink {
public:
    // The clock must outlive the sink.
    CPacedSoundSink(int32_t blocksPerSecond, IPacingClock& clock);

    size_t GetBlockLength() const override { return m_blockLength; }
    void Submit(const uint8_t* samples, size_t count) override;

private:
    // The first grid point after the time.
    IPacingClock::TimePoint NextGridPoint(IPacingClock::TimePoint time);

    IPacingClock& m_clock;
    int64_t m_blocksPerSecond;
    size_t m_blockLength;
    IPacingClock::TimePoint m_origin;  // a grid point; moves on by whole seconds
    IPacingClock::TimePoint m_lastTaken;
};

}  // namespace tervane
