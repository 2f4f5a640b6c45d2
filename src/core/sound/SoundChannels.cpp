#include "sound/SoundChannels.h"

#include <algorithm>

namespace tervane {

namespace {

// The indices i × numerator / denominator for i = 0, 1, 2 ... (all 0 for a denominator of
// 0), by a running quotient and remainder instead of a division each.
class CIndexStepper {
public:
    CIndexStepper(uint64_t numerator, uint64_t denominator)
        : m_denominator(denominator),
          m_quotientStep(denominator ? numerator / denominator : 0),
          m_remainderStep(denominator ? numerator % denominator : 0)
    {
    }
    size_t Value() const { return static_cast<size_t>(m_quotient); }
    void Next()
    {
        m_quotient += m_quotientStep;
        m_remainder += m_remainderStep;
        if (m_remainder >= m_denominator && m_denominator != 0) {
            ++m_quotient;
            m_remainder -= m_denominator;
        }
    }

private:
    uint64_t m_denominator;
    uint64_t m_quotientStep;
    uint64_t m_remainderStep;
    uint64_t m_quotient = 0;
    uint64_t m_remainder = 0;
};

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
    // Brings the levels up to the present unit, so there is at least one sample.
    Put(m_level);
    if (m_enabled && length > 0) {
        // Sample i of the block takes level i × last / span, stepped through without dividing.
        CIndexStepper index(m_sampleCount - 1, length - 1);
        for (size_t i = 0; i < length; ++i, index.Next()) {
            const int sample = m_samples[index.Value()];
            // The mean of two levels around the middle 128; the result is always 0..255.
            block[i] = static_cast<uint8_t>((sample + block[i] - 256) / 2 + 128);
        }
    }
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
    // Entry i takes block sample i × (length − 1) / (input size − 1).
    CIndexStepper index(length - 1, m_input.size() - 1);
    for (uint8_t& sample : m_input) {
        sample = block[index.Value()];
        index.Next();
    }
}

void CCovox::WriteWord(uint32_t address, uint16_t value)
{
    if (address == kParallelPort) Put(static_cast<uint8_t>(value));
}

}  // namespace tervane
