#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/WaveFile.h"
#include "tape/TapeRecord.h"

namespace tervane {

// A sample of this level or above is the high half of the tape signal.
constexpr uint8_t kTapeHigh = 128;
constexpr uint32_t kTapeSampleRate = kWaveSampleRate;
// The longest wave a tape file may claim: an hour of sound, more than a cassette side
// holds. A file claiming more is taken as damaged rather than filled out with silence.
constexpr size_t kLongestTapeWave = kLongestWave;
// Samples in one unit of the signal that the coder writes: a one-unit pulse is 9 samples
// high and 8 low, about 2594 periods a second at 44100 samples a second.
constexpr int kTapeCodingUnit = 17;

// Writes the BK's tape signal: every pulse is a high run followed by a low run. Without a
// sample buffer it only counts the samples, so that a record's length can be learnt first.
class CTapeEncoder {
public:
    explicit CTapeEncoder(std::vector<uint8_t>* out = nullptr) : m_out(out) {}

    // A pulse of units x the coding unit: the high half one sample longer than the low.
    void WritePulse(int units);
    // Eight bits, the least significant first: a two-unit pulse for 1, a one-unit pulse
    // for 0, each followed by a one-unit pulse.
    void WriteTapeByte(uint8_t byte);
    // Pilot, syncs, header, data, checksum and end tone of one record.
    void WriteRecord(const TapeHeader& header, std::span<const uint8_t> data);

    size_t Position() const { return m_position; }

private:
    std::vector<uint8_t>* m_out;
    size_t m_position = 0;
};

// The wave of one record: coded once to learn its length, then into a buffer that long.
std::vector<uint8_t> EncodeTapeRecord(const TapeHeader& header, std::span<const uint8_t> data);

// A run of similar periods in a wave.
struct TapePilot {
    size_t start;
    size_t length;
};

// Reads the BK's tape signal from a wave, tolerant of real recordings: it measures every
// period (a high run and the low run after it), learns the length of one unit from the
// pilot tone and tells pulses apart by their length in units.
class CTapeDecoder {
public:
    explicit CTapeDecoder(std::span<const uint8_t> wave) : m_wave(wave) {}

    size_t Position() const { return m_position; }
    // Samples in one unit: the coding unit until a pilot has been found.
    int64_t Unit() const { return m_unit; }

    // The length of the next period, leaving the position on the high sample after it;
    // -1 when the wave ends first (a last period with no high sample after it counts too).
    int64_t MeasurePeriod();
    // A period's length in units, rounded.
    int64_t ClassOf(int64_t period) const { return (period + m_unit / 2) / m_unit; }
    // A run of at least count similar periods (within 3 samples of the one before) that a
    // different period ends; the unit becomes the run's mean period and the position is
    // left on the period that ended it. A run that the end of the wave cuts off is none.
    std::optional<TapePilot> FindPilot(int count);
    // Consumes one sync: a period of 3 units or more, then one of 2 units, then one of 1.
    bool FindSync();
    // 0 or 1, or -1 when no bit can be read.
    int ReadTapeBit();
    // The byte, or -1 when no byte can be read.
    int ReadTapeByte();

    // Decodes the first record of the wave into info (positions, header, checksum) and,
    // unless headerOnly, its data bytes into data; info keeps what was reached when a step
    // fails.
    bool DecodeRecord(TapeRecordInfo& info, bool headerOnly, std::optional<std::vector<uint8_t>>& data);

private:
    std::span<const uint8_t> m_wave;
    size_t m_position = 0;
    // The last period a pilot search looked at; the next search compares its first with it.
    int64_t m_previous = 0;
    int64_t m_unit = kTapeCodingUnit;
};

}  // namespace tervane
