#include "sound/SoundChannels.h"

#include <algorithm>
#include <cstring>

namespace tervane {

namespace {

// The end of the run of equal values that starts at from: eight bytes at a time while
// whole words match.
size_t RunEnd(const uint8_t* source, size_t from, size_t count)
{
    const uint8_t value = source[from];
    const uint64_t pattern = value * uint64_t{0x0101010101010101};
    size_t end = from + 1;
    for (uint64_t word; end + sizeof word <= count; end += sizeof word) {
        std::memcpy(&word, source + end, sizeof word);
        if (word != pattern) break;
    }
    while (end < count && source[end] == value) ++end;
    return end;
}

// Stretches or squeezes source[0..sourceCount) onto destCount samples: sample i takes
// source[i × (sourceCount − 1) / (destCount − 1)] (source[0] for a single sample). The
// samples come run by run of equal source values, apply(begin, end, value) taking each.
template <typename Apply>
void ResampleByRuns(const uint8_t* source, size_t sourceCount, size_t destCount, Apply apply)
{
    const uint64_t last = sourceCount - 1;
    const uint64_t span = destCount - 1;
    size_t i = 0;
    while (i < destCount) {
        const uint64_t first = span ? i * last / span : 0;
        const uint8_t value = source[first];
        const uint64_t runEnd = RunEnd(source, first, sourceCount);
        // Sample j falls in the run while j × last < runEnd × span.
        const size_t end = span && last ? static_cast<size_t>(std::min<uint64_t>(destCount, (runEnd * span + last - 1) / last))
                                        : destCount;
        apply(i, end, value);
        i = end;
    }
}

}  // namespace

CSoundChannel::CSoundChannel() : m_samples(kSampleCapacity) {}

void CSoundChannel::Reset()
{
    m_sampleCount = 0;
    m_lastChange = 0;
}

void CSoundChannel::ReadByte(uint32_t, uint8_t& value) { value = 0; }

void CSoundChannel::ReadWord(uint32_t, uint16_t&) {}

void CSoundChannel::WriteByte(uint32_t, uint8_t) {}

void CSoundChannel::Append(uint8_t level, uint64_t count)
{
    const size_t room = kSampleCapacity - m_sampleCount;
    const size_t stored = static_cast<size_t>(std::min<uint64_t>(count, room));
    std::fill_n(m_samples.begin() + static_cast<std::ptrdiff_t>(m_sampleCount), stored, level);
    m_sampleCount += stored;
}

void CSoundChannel::Put(uint8_t level)
{
    const uint64_t now = Ticks();
    // A second change within the same unit gets a sample of its own.
    if (now > m_lastChange + 1) Append(m_level, now - m_lastChange - 1);
    Append(level, 1);
    m_level = level;
    m_lastChange = now;
}

void CSoundChannel::MixInto(uint8_t* block, size_t length)
{
    // The mean of two levels around the middle 128; the result is always 0..255.
    const auto mix = [block](size_t begin, size_t end, int level) {
        for (size_t i = begin; i < end; ++i) block[i] = static_cast<uint8_t>((level + block[i] - 256) / 2 + 128);
    };
    if (m_sampleCount == 0) {
        // The level has not changed in this slice: the levels brought up to the present
        // unit would all be this one, and so would every sample they stretch onto.
        m_lastChange = Ticks();
        if (m_enabled) mix(0, length, m_level);
        return;
    }
    // Brings the levels up to the present unit.
    Put(m_level);
    if (m_enabled && length > 0) ResampleByRuns(m_samples.data(), m_sampleCount, length, mix);
    m_sampleCount = 0;
}

void CSpeaker::WriteWord(uint32_t address, uint16_t value)
{
    if (address == kSystemRegister) Put((value & kOutputBit) ? kHigh : 0);
}

void CSpeaker::ReadWord(uint32_t address, uint16_t& value)
{
    if (address != kSystemRegister) return;
    const uint64_t index = Ticks() - GetLastChange();
    const bool high = index < m_input.size() && m_input[index] >= kThreshold;
    value = static_cast<uint16_t>(high ? value | kTapeInputBit : value & ~kTapeInputBit);
}

void CSpeaker::SetInputSize(size_t units) { m_input.assign(units, 0); }

void CSpeaker::SetInput(const uint8_t* block, size_t length)
{
    if (m_input.empty()) return;
    if (length == 0) {
        std::fill(m_input.begin(), m_input.end(), 0);
        return;
    }
    uint8_t* const input = m_input.data();
    ResampleByRuns(block, length, m_input.size(), [input](size_t begin, size_t end, uint8_t sample) {
        std::fill(input + begin, input + end, sample);
    });
}

void CCovox::WriteWord(uint32_t address, uint16_t value)
{
    if (address == kParallelPort) Put(static_cast<uint8_t>(value));
}

}  // namespace tervane
