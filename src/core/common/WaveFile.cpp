/*
 * Reads and writes RIFF wave files through a reader that reads at offsets, so chunks are walked by
 * jumping past their declared sizes. ReadWaveFile takes the samples of the first "data" chunk
 * after a fixed 20-byte head, ReadWaveFormat walks the chunks of a RIFF "WAVE" file to describe
 * its format, and WriteWaveFile builds a fixed 46-byte header for 8-bit mono PCM and hands the
 * whole file to WriteFileReplacing, which leaves an old file intact on failure.
 */
#include "common/WaveFile.h"

#include <algorithm>
#include <cstring>

#include "common/Files.h"
#include "common/LittleEndian.h"

namespace tervane {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint32_t kFormatBlockSize = 18;
// The bytes of the RIFF chunk before the samples, past its own 8-byte header.
constexpr uint32_t kRiffOverhead = 4 + 8 + kFormatBlockSize + 8;

bool IsId(const uint8_t* bytes, const char* id) { return std::memcmp(bytes, id, 4) == 0; }

}  // namespace

std::optional<std::vector<uint8_t>> ReadWaveFile(const std::string& path)
{
    CRegularFileReader in;
    uint8_t head[20];
    // The head is "RIFF", its size, the form type, then the first chunk's id at 12 and its size at
    // 16; the form type at 8 is not compared here.
    if (!in.Open(path) || in.ReadAt(0, head, sizeof head) != sizeof head) return std::nullopt;
    if (!IsId(head, "RIFF") || !IsId(head + 12, "fmt ")) return std::nullopt;
    const uint32_t formatSize = GetLittleEndian<uint32_t>(head + 16);
    uint8_t format[2];
    if (formatSize < sizeof format || in.ReadAt(sizeof head, format, sizeof format) != sizeof format ||
        GetLittleEndian<uint16_t>(format) != kFormatPcm)
        return std::nullopt;

    // No pad byte follows an odd-sized chunk in the files this reads.
    for (uint64_t offset = sizeof head + uint64_t{formatSize}; offset < in.Size();) {
        uint8_t chunk[8];
        if (in.ReadAt(offset, chunk, sizeof chunk) != sizeof chunk) return std::nullopt;
        const uint32_t size = GetLittleEndian<uint32_t>(chunk + 4);
        offset += sizeof chunk;
        if (IsId(chunk, "data")) {
            if (size > kLongestWave) return std::nullopt;
            // A size beyond the file's end counts only the samples the file holds.
            const size_t held = static_cast<size_t>(std::min<uint64_t>(size, in.Size() - offset));
            std::vector<uint8_t> samples(held);
            samples.resize(in.ReadAt(offset, samples.data(), held));
            return samples;
        }
        offset += size;
    }
    return std::nullopt;
}

bool WaveFormat::IsTapeFormat() const
{
    return formatTag == kFormatPcm && channels == 1 && sampleRate == kWaveSampleRate && byteRate == kWaveSampleRate &&
           blockAlign == 1 && bitsPerSample == 8 && hasData;
}

std::optional<WaveFormat> ReadWaveFormat(const std::string& path)
{
    CRegularFileReader in;
    uint8_t head[12];
    if (!in.Open(path) || in.ReadAt(0, head, sizeof head) != sizeof head || !IsId(head, "RIFF") ||
        !IsId(head + 8, "WAVE"))
        return std::nullopt;
    std::optional<WaveFormat> format;
    for (uint64_t offset = sizeof head;;) {
        uint8_t chunk[8];
        // A file that ends before any "data" chunk still yields the format it found, with hasData
        // left false.
        if (in.ReadAt(offset, chunk, sizeof chunk) != sizeof chunk) return format;
        const uint32_t size = GetLittleEndian<uint32_t>(chunk + 4);
        offset += sizeof chunk;
        // Only the first "fmt " chunk is read, and only its first 16 bytes; a later "fmt " chunk
        // is skipped like any other, and the two extra bytes of the 18-byte block WriteWaveFile
        // writes are not looked at.
        if (IsId(chunk, "fmt ") && !format) {
            uint8_t block[16];
            if (size < sizeof block || in.ReadAt(offset, block, sizeof block) != sizeof block) return std::nullopt;
            format.emplace();
            format->formatTag = GetLittleEndian<uint16_t>(block);
            format->channels = GetLittleEndian<uint16_t>(block + 2);
            format->sampleRate = GetLittleEndian<uint32_t>(block + 4);
            format->byteRate = GetLittleEndian<uint32_t>(block + 8);
            format->blockAlign = GetLittleEndian<uint16_t>(block + 12);
            format->bitsPerSample = GetLittleEndian<uint16_t>(block + 14);
        } else if (IsId(chunk, "data")) {
            if (format) format->hasData = true;
            // A "data" chunk met before any "fmt " chunk ends the walk with nothing.
            return format;
        }
        // RIFF pads an odd-sized chunk to an even length.
        offset += uint64_t{size} + (size & 1);
    }
}

bool WriteWaveFile(const std::string& path, std::span<const uint8_t> samples)
{
    // The RIFF size field holds the 38 bytes of overhead plus the samples, so at most UINT32_MAX -
    // 38 samples fit in it.
    if (samples.size() > UINT32_MAX - kRiffOverhead) return false;
    const auto length = static_cast<uint32_t>(samples.size());
    std::string head = "RIFF";
    // For 44100 samples this field is 38 + 44100 = 44138, the file's length less the 8 bytes of
    // "RIFF" and this field.
    AppendLittleEndian<uint32_t>(head, kRiffOverhead + length);
    head += "WAVEfmt ";
    AppendLittleEndian<uint32_t>(head, kFormatBlockSize);
    AppendLittleEndian<uint16_t>(head, kFormatPcm);
    AppendLittleEndian<uint16_t>(head, 1);            // channels
    AppendLittleEndian<uint32_t>(head, kWaveSampleRate);  // samples a second
    AppendLittleEndian<uint32_t>(head, kWaveSampleRate);  // bytes a second
    AppendLittleEndian<uint16_t>(head, 1);            // block align
    AppendLittleEndian<uint16_t>(head, 8);            // bits a sample
    AppendLittleEndian<uint16_t>(head, 0);            // extra format bytes
    head += "data";
    AppendLittleEndian<uint32_t>(head, length);

    std::string bytes = std::move(head);
    bytes.append(reinterpret_cast<const char*>(samples.data()), samples.size());
    return WriteFileReplacing(path, bytes);
}

}  // namespace tervane
