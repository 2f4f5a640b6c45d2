/*
 * Helpers that tape tests use to build and check files byte by byte. Whole files are read into or
 * written from byte vectors. Little-endian and text appenders are strung together by WaveFileBytes
 * into a silent PCM wave file, Le32At reads such fields back, and Joined splices pieces into one
 * buffer. CTempDirTest gives each test a folder of its own, whose files are named through PathOf
 * and which is removed with everything in it after the test.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "support/TestPaths.h"

namespace tervane::test {

inline std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector, since the iterator meets end of file at
    // once.
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    // The temporary stream is closed at the end of the statement, and a failed open or write is
    // not reported.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void AppendLe16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void AppendLe32(std::vector<uint8_t>& out, uint32_t value)
{
    AppendLe16(out, static_cast<uint16_t>(value));
    AppendLe16(out, static_cast<uint16_t>(value >> 16));
}

inline void AppendText(std::vector<uint8_t>& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

inline uint32_t Le32At(const std::vector<uint8_t>& bytes, size_t offset)
{
    // The top byte is widened to 32 bits before its shift so that it is never shifted into the
    // sign bit of an int. Offset + 3 must lie inside the vector, as nothing checks it.
    return static_cast<uint32_t>(bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16) |
           static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

// A wave file's bytes in the given PCM format, its samples all silence.
inline std::vector<uint8_t> WaveFileBytes(uint16_t channels, uint32_t rate, uint16_t bits, size_t samples)
{
    // Bytes per sample frame: 2 channels of 16 bits give 4, so samples counts frames and the data
    // is samples * 4 bytes.
    const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    std::vector<uint8_t> bytes;
    AppendText(bytes, "RIFF");
    // The RIFF size counts everything after its own field: the 36 header bytes that follow plus
    // the data.
    AppendLe32(bytes, static_cast<uint32_t>(36 + samples * align));
    AppendText(bytes, "WAVEfmt ");
    AppendLe32(bytes, 16);
    AppendLe16(bytes, 1);
    AppendLe16(bytes, channels);
    AppendLe32(bytes, rate);
    AppendLe32(bytes, rate * align);
    AppendLe16(bytes, align);
    AppendLe16(bytes, bits);
    AppendText(bytes, "data");
    AppendLe32(bytes, static_cast<uint32_t>(samples * align));
    // Every data byte is 128, the midpoint of unsigned 8-bit samples.
    bytes.resize(bytes.size() + samples * align, uint8_t{128});
    return bytes;
}

// The pieces one after another.
inline std::vector<uint8_t> Joined(std::initializer_list<std::span<const uint8_t>> pieces)
{
    // Sizes are summed first so that the result is allocated once. Each copy returns the place
    // where the next piece begins.
    size_t size = 0;
    for (const std::span<const uint8_t> piece : pieces) size += piece.size();
    std::vector<uint8_t> joined(size);
    auto at = joined.begin();
    for (const std::span<const uint8_t> piece : pieces) at = std::copy(piece.begin(), piece.end(), at);
    return joined;
}

// A test with a fresh folder of its own for the files it writes.
class CTempDirTest : public ::testing::Test {
protected:
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }

    std::filesystem::path m_dir = MakeTempDir("tervane-tape");
};

}  // namespace tervane::test
