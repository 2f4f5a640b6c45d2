/*
 * Codes a record as square pulses and reads it back. The encoder writes each pulse as high samples
 * then low ones and always counts its position, but writes only when it has an output vector, so a
 * record can be measured before it is written. The decoder walks the wave period by period, each
 * period running from one rise to kTapeHigh to the next. FindPilot finds runs of similar periods
 * and sets m_unit, and ClassOf sorts periods into pulse classes for FindSync and ReadTapeBit.
 * DecodeRecord reads the parts in the order WriteRecord lays them out.
 */
#include "tape/TapeCoding.h"

#include <array>

namespace tervane {

namespace {

constexpr int kPilotPulses = 4096;
constexpr int kSecondPilotPulses = 9;
constexpr int kThirdPilotPulses = 8;
constexpr int kEndPulseUnits = 12;
constexpr int kEndTonePulses = 256;

// The run lengths the decoder asks for; they fit any recording, not only those coded here.
constexpr int kPilotRun = 1024;
constexpr int kShortPilotRun = 7;
constexpr int kEndToneRun = 128;
// The end pulse is the only one longer than this many units.
constexpr int64_t kLongestDataClass = 5;

// Positions are narrowed to the int32_t fields of TapeRecordInfo.
int32_t ToInfo(size_t position) { return static_cast<int32_t>(position); }

}  // namespace

void CTapeEncoder::WritePulse(int units)
{
    // The high part gets one more sample per unit than the low part. Example: for a unit of 10
    // samples, a 2-unit pulse is 12 samples of 255 then 10 of 0.
    const size_t high = static_cast<size_t>(units) * (kTapeCodingUnit / 2 + 1);
    const size_t low = static_cast<size_t>(units) * (kTapeCodingUnit / 2);
    if (m_out) {
        m_out->insert(m_out->end(), high, 255);
        m_out->insert(m_out->end(), low, 0);
    }
    m_position += high + low;
}

void CTapeEncoder::WriteTapeByte(uint8_t byte)
{
    // Bits go least significant first. Each bit is a data pulse of 1 unit for 0 or 2 units for 1,
    // followed by a 1-unit separator, so 0x05 starts with pulses 2,1 then 1,1 then 2,1.
    for (int bit = 0; bit < 8; ++bit) {
        WritePulse((byte >> bit & 1) ? 2 : 1);
        WritePulse(1);
    }
}

void CTapeEncoder::WriteRecord(const TapeHeader& header, std::span<const uint8_t> data)
{
    for (int i = 0; i < kPilotPulses; ++i) WritePulse(1);
    // After the first pilot only a 3 and a 2 follow. FindSync then takes the first of the second
    // pilot's 9 pulses as its 1-unit pulse.
    WritePulse(3);
    WritePulse(2);
    for (int i = 0; i < kSecondPilotPulses; ++i) WritePulse(1);
    WritePulse(3);
    WritePulse(2);
    WritePulse(1);
    for (const uint8_t byte : header.ToBytes()) WriteTapeByte(byte);
    for (int i = 0; i < kThirdPilotPulses; ++i) WritePulse(1);
    WritePulse(3);
    WritePulse(2);
    WritePulse(1);
    for (const uint8_t byte : data) WriteTapeByte(byte);
    // Only the data is summed, not the header, and the sum follows it low byte first.
    const uint16_t checksum = TapeChecksum(data);
    WriteTapeByte(static_cast<uint8_t>(checksum));
    WriteTapeByte(static_cast<uint8_t>(checksum >> 8));
    WritePulse(kEndPulseUnits);
    for (int i = 0; i < kEndTonePulses; ++i) WritePulse(1);
}

std::vector<uint8_t> EncodeTapeRecord(const TapeHeader& header, std::span<const uint8_t> data)
{
    CTapeEncoder counter;
    counter.WriteRecord(header, data);
    std::vector<uint8_t> wave;
    wave.reserve(counter.Position());
    CTapeEncoder encoder(&wave);
    encoder.WriteRecord(header, data);
    return wave;
}

int64_t CTapeDecoder::MeasurePeriod()
{
    const size_t end = m_wave.size();
    size_t position = m_position;
    while (position < end && m_wave[position] < kTapeHigh) ++position;
    const size_t start = position;
    while (position < end && m_wave[position] >= kTapeHigh) ++position;
    while (position < end && m_wave[position] < kTapeHigh) ++position;
    // A period cut off by the end of the wave is not returned. The position stays at the end, so
    // later calls fail too.
    if (position >= end) {
        m_position = end;
        return -1;
    }
    m_position = position;
    return static_cast<int64_t>(position - start);
}

std::optional<TapePilot> CTapeDecoder::FindPilot(int count)
{
    int64_t sum = 0;
    int64_t similar = 0;
    bool found = false;
    size_t runStart = m_position;
    for (;;) {
        const size_t periodStart = m_position;
        const int64_t period = MeasurePeriod();
        // A wave that ends inside the run returns nothing, even when count was reached.
        if (period < 0) {
            m_position = periodStart;
            return std::nullopt;
        }
        // m_previous persists between calls, so the first period of a search is compared with the
        // last one measured before it.
        const int64_t difference = m_previous - period;
        if (difference > 3 || difference < -3) {
            if (found) {
                // The breaking period is given back, by rewinding, for FindSync to read as a sync
                // pulse.
                m_position = periodStart;
                // The unit is the rounded mean of the similar periods: 10, 11 and 11 sum to 32 and
                // give (32 + 1) / 3 = 11.
                m_unit = (sum + similar / 2) / similar;
                return TapePilot{runStart, m_position - runStart};
            }
            sum = 0;
            similar = 0;
            runStart = m_position;
        } else {
            sum += period;
            if (++similar == count) found = true;
        }
        m_previous = period;
    }
}

bool CTapeDecoder::FindSync()
{
    // While waiting for each sync pulse, periods of other classes are skipped rather than
    // rejected.
    const auto skipTo = [this](auto isWanted) {
        for (;;) {
            const int64_t period = MeasurePeriod();
            if (period < 0) return false;
            if (isWanted(ClassOf(period))) return true;
        }
    };
    return skipTo([](int64_t units) { return units >= 3; }) && skipTo([](int64_t units) { return units == 2; }) &&
           skipTo([](int64_t units) { return units == 1; });
}

int CTapeDecoder::ReadTapeBit()
{
    const int64_t period = MeasurePeriod();
    if (period < 0) return -1;
    const int64_t units = ClassOf(period);
    // The separating pulse is not looked at.
    if (MeasurePeriod() < 0) return -1;
    if (units == 1) return 0;
    if (units == 2) return 1;
    // Any other class, such as the end pulse, fails the read.
    return -1;
}

int CTapeDecoder::ReadTapeByte()
{
    int byte = 0;
    for (int bit = 0; bit < 8; ++bit) {
        const int value = ReadTapeBit();
        if (value < 0) return -1;
        byte |= value << bit;
    }
    return byte;
}

bool CTapeDecoder::DecodeRecord(TapeRecordInfo& info, bool headerOnly, std::optional<std::vector<uint8_t>>& data)
{
    info = TapeRecordInfo{};
    // Each decode starts from the first sample with no previous period.
    m_position = 0;
    m_previous = 0;

    // A pilot's end is noted even when no pilot is found: the search stops at the wave's end.
    const auto findPilot = [this](int count, int32_t& start, int32_t& end) {
        const std::optional<TapePilot> pilot = FindPilot(count);
        if (pilot) start = ToInfo(pilot->start);
        end = ToInfo(m_position);
        return pilot.has_value();
    };

    if (!findPilot(kPilotRun, info.pilotStart, info.pilotEnd) || !FindSync()) return false;
    if (!findPilot(kShortPilotRun, info.pilot2Start, info.pilot2End) || !FindSync()) return false;
    info.headerStart = ToInfo(m_position);

    std::array<uint8_t, TapeHeader::kSize> header = info.header.ToBytes();
    for (uint8_t& byte : header) {
        const int value = ReadTapeByte();
        if (value < 0) return false;
        byte = static_cast<uint8_t>(value);
        // The header is rebuilt after every byte, so on a failure info shows the bytes read so
        // far.
        info.header = TapeHeader::FromBytes(header);
    }
    if (!findPilot(kShortPilotRun, info.pilot3Start, info.pilot3End) || !FindSync()) return false;
    if (headerOnly) return true;

    // Replaces any earlier decoded data with zeros of the header's length; bytes not read before a
    // failure stay 0.
    std::vector<uint8_t>& bytes = data.emplace(info.header.length);
    info.dataStart = ToInfo(m_position);
    for (uint8_t& byte : bytes) {
        const int value = ReadTapeByte();
        if (value < 0) return false;
        byte = static_cast<uint8_t>(value);
    }
    const int low = ReadTapeByte();
    if (low < 0) return false;
    // Until the high byte is read, the checksum holds the low byte with 0xFF above it.
    info.checksum = static_cast<uint16_t>(0xFF00 | low);
    const int high = ReadTapeByte();
    if (high < 0) return false;
    info.checksum = static_cast<uint16_t>(low | high << 8);
    info.dataEnd = ToInfo(m_position);

    const int64_t endPulse = MeasurePeriod();
    // The record counts as read only when an end pulse longer than any data pulse follows the
    // checksum.
    if (endPulse < 0 || ClassOf(endPulse) <= kLongestDataClass) return false;
    // The end tone is optional: a tone that runs to the end of the wave is not found.
    if (const std::optional<TapePilot> tone = FindPilot(kEndToneRun)) {
        info.trailerStart = ToInfo(tone->start);
        info.trailerEnd = ToInfo(tone->start + tone->length);
    }
    return true;
}

}  // namespace tervane
