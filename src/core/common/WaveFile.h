#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tervane {

// Wave files (".wav") of tape recordings and sound output: RIFF, PCM, 8-bit mono, 44100
// samples a second.
inline constexpr uint32_t kWaveSampleRate = 44100;
// An hour of samples: no recording a BK reads or makes is longer.
inline constexpr size_t kLongestWave = size_t{3600} * kWaveSampleRate;

// The samples of a wave file. It must start as RIFF with a "fmt " chunk whose format is
// PCM; the bytes of the first "data" chunk are taken as 8-bit mono samples whatever the
// format block says. Other chunks are skipped by their size; a "data" chunk that the end of
// the file cuts off gives the samples the file holds. Nothing when the file cannot be read,
// is no regular file, is no PCM wave, ends before a "data" chunk or claims more than
// kLongestWave samples.
std::optional<std::vector<uint8_t>> ReadWaveFile(const std::string& path);

// The format block and data chunk of a RIFF wave file, as far as it has them.
struct WaveFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t byteRate = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    bool hasData = false;  // a "data" chunk follows the format block

    // 8-bit mono PCM at 44100 samples a second, as tape recordings are written.
    bool IsTapeFormat() const;
};

// The format of a RIFF "WAVE" file; nothing when it is none or has no "fmt " chunk.
std::optional<WaveFormat> ReadWaveFormat(const std::string& path);

// Writes the samples as an 8-bit mono PCM wave at 44100 samples a second, replacing an
// existing file only when the whole new one is written.
bool WriteWaveFile(const std::string& path, std::span<const uint8_t> samples);

}  // namespace tervane
