/*
 * Replays a wave file as a capture. Start reads all samples, pads them to whole blocks, and hands
 * every block to the handler before returning.
 */
#include "support/WaveSoundSource.h"

#include <optional>
#include <vector>

#include "common/WaveFile.h"

namespace tervane::test {

namespace {

constexpr uint8_t kSilence = 128;

}  // namespace

bool CWaveFileSoundSource::Start(BlockHandler handler)
{
    std::optional<std::vector<uint8_t>> samples = ReadWaveFile(m_path);
    if (!samples) return false;
    // Rounds up: one sample past a whole block adds a block. An empty file gives zero blocks, and
    // Start still succeeds.
    const size_t blocks = (samples->size() + kCaptureBlockSamples - 1) / kCaptureBlockSamples;
    samples->resize(blocks * kCaptureBlockSamples, kSilence);
    for (size_t i = 0; i < blocks; ++i) handler(std::span(*samples).subspan(i * kCaptureBlockSamples, kCaptureBlockSamples));
    return true;
}

}  // namespace tervane::test
