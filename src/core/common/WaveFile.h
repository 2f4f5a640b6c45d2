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

// Writes the samples as an 8-bit mono PCM wave at 44100 samples a second, replacing an
// existing file only when the whole new one is written.
bool WriteWaveFile(const std::string& path, std::span<const uint8_t> samples);

}  // namespace tervane
