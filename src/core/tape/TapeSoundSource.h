#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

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

// A wave file's samples as a capture: the whole file at once, in blocks, from Start; the
// last block is filled out with silence. Without a readable wave file, Start fails.
class CWaveFileSoundSource : public ITapeSoundSource {
public:
    explicit CWaveFileSoundSource(std::string path) : m_path(std::move(path)) {}

    bool Start(BlockHandler handler) override;
    void Stop() override {}

private:
    std::string m_path;
};

}  // namespace tervane
