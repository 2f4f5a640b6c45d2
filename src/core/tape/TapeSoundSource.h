#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace tervane {

// The tape manager listens in half-second blocks of 8-bit unsigned mono samples, 44100 a
// second.
inline constexpr size_t kCaptureBlockSamples = 22050;

// Where the tape manager's sound comes from: a sound card's input in the program, a wave
// file in the tests.
class ITapeSoundSource {
public:
    // Called on the thread that started the source, once for every block of
    // kCaptureBlockSamples samples.
    using BlockHandler = std::function<void(std::span<const uint8_t> block)>;

    virtual ~ITapeSoundSource() = default;
    // Starts the blocks; false when there is no sound to be had (no input device).
    virtual bool Start(BlockHandler handler) = 0;
    // No block arrives after this.
    virtual void Stop() = 0;
};

}  // namespace tervane
