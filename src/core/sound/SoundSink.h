#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace tervane {

// The sound output: 8-bit unsigned mono samples (128 is silence) at a rate that holds a
// whole number of blocks a second, one block per emulation slice. Taking a block waits
// until the output has room for it, which is what keeps the emulation at real time.
class ISoundSink {
public:
    virtual ~ISoundSink() = default;

    // Samples in one block, that is, one slice's worth.
    virtual size_t GetBlockLength() const = 0;
    // Takes one block (count is the block length); returns once the output has taken it.
    virtual void Submit(const uint8_t* samples, size_t count) = 0;
};

// The smallest multiple of the blocks a second that is at least 44100: the stream's
// samples a second. Fewer than one block a second counts as one.
constexpr uint32_t SoundSampleRate(int32_t blocksPerSecond)
{
    const uint64_t blocks = static_cast<uint64_t>(std::max(blocksPerSecond, 1));
    return static_cast<uint32_t>(blocks * ((blocks + 44099) / blocks));
}

// Samples in one block of such a stream.
constexpr size_t SoundBlockLength(int32_t blocksPerSecond)
{
    return SoundSampleRate(blocksPerSecond) / static_cast<uint32_t>(std::max(blocksPerSecond, 1));
}

}  // namespace tervane
