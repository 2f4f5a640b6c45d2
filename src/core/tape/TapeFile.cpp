/*
 * Reads and writes compressed tape files. Writing packs each sample into one bit, set when the
 * sample is at least kTapeHigh, compresses the packed bytes with the dictionary coder and stores
 * the packed byte count and then the 16-bit codes, little-endian, as the tape chunk of a state
 * file. Reading undoes these steps in reverse order and turns each bit back into a sample of 255
 * or 0. The samples read back are therefore a whole number of bytes' worth, padded with 0 samples.
 */
#include "tape/TapeFile.h"

#include "common/LittleEndian.h"
#include "files/StateFile.h"
#include "tape/TapeCoding.h"
#include "tape/TapeCompression.h"

namespace tervane {

namespace {

// The chunk's data: the packed byte count, then the codes.
constexpr size_t kCountSize = 4;

std::vector<uint8_t> Pack(std::span<const uint8_t> samples)
{
    // The count is rounded up: 10 samples need 2 packed bytes, and the top six bits of the second
    // stay 0.
    std::vector<uint8_t> packed((samples.size() + 7) / 8, 0);
    for (size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] >= kTapeHigh) packed[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
    }
    return packed;
}

std::vector<uint8_t> Unpack(std::span<const uint8_t> packed)
{
    // The result is always 8 samples per packed byte, so the padding bits of the last byte come
    // back as 0 samples.
    std::vector<uint8_t> samples(packed.size() * 8);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = (packed[i / 8] >> (i % 8) & 1) ? 255 : 0;
    return samples;
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadTapeFile(const std::string& path)
{
    CStateFile file;
    if (!file.Open(path, true)) return std::nullopt;
    // Each code stands for at least one packed byte, so the longest tape bounds the chunk.
    constexpr uint32_t kLargestChunk = kCountSize + 2 * (kLongestTapeWave / 8);
    const std::optional<std::vector<uint8_t>> chunk = file.ReadChunk(CStateFile::kChunkTape, kLargestChunk);
    if (!chunk || chunk->size() < kCountSize) return std::nullopt;
    const uint32_t packedSize = GetLittleEndian<uint32_t>(chunk->data());
    // The claimed count is checked before decompressing, so a damaged count cannot make the
    // decoder build more than the longest tape.
    if (packedSize > kLongestTapeWave / 8) return std::nullopt;
    // A stray odd byte at the end of the chunk is dropped by the division.
    std::vector<uint16_t> codes((chunk->size() - kCountSize) / 2);
    for (size_t i = 0; i < codes.size(); ++i) codes[i] = GetLittleEndian<uint16_t>(chunk->data() + kCountSize + 2 * i);
    const std::optional<std::vector<uint8_t>> packed = DecompressTapeBytes(codes, packedSize);
    if (!packed) return std::nullopt;
    return Unpack(*packed);
}

bool WriteTapeFile(const std::string& path, std::span<const uint8_t> samples)
{
    const std::vector<uint8_t> packed = Pack(samples);
    const std::vector<uint16_t> codes = CompressTapeBytes(packed);
    std::string chunk;
    chunk.reserve(kCountSize + 2 * codes.size());
    AppendLittleEndian<uint32_t>(chunk, static_cast<uint32_t>(packed.size()));
    for (const uint16_t code : codes) AppendLittleEndian<uint16_t>(chunk, code);

    CStateFile file;
    return file.Open(path, false) && file.WriteChunk(CStateFile::kChunkTape, std::span(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size())) && file.Commit();
}

}  // namespace tervane
