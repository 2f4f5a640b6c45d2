/*
 * Keeps one wave of 8-bit samples that playback copies out block by block and that a recording
 * replaces when it stops. Loading a .wav, .tap or .bin file, coding a record and stopping a
 * recording all replace the wave through SetWave, which also rewinds play. Decoding runs a new
 * CTapeDecoder over the whole wave and stores the data bytes in m_data, which SaveBin and
 * VerifyChecksum read. LoadBin fills m_data straight from the program file, so those two work
 * without a decode first. Blocks are kept only between StartRecording and StopRecording, and only
 * StopRecording turns them into the wave.
 */
#include "tape/Tape.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "common/LittleEndian.h"
#include "common/Text.h"
#include "common/WaveFile.h"
#include "files/ProgramFile.h"
#include "tape/TapeCoding.h"
#include "tape/TapeFile.h"

namespace tervane {

namespace {

// Auto start: periods in a row, each within 3 samples of the one before.
constexpr int kStartPeriods = 30;
// Auto end: equal steps in a row among the first samples of a block.
constexpr int kEndSteps = 500;
constexpr size_t kEndScan = 1000;

// Counts periods in a row that differ by at most 3 samples from the one before. The first period
// is compared with 0, so a tone of 20-sample periods needs 31 periods in the block: one to set the
// reference and 30 that match.
bool HoldsSteadyTone(std::span<const uint8_t> block)
{
    CTapeDecoder decoder(block);
    int64_t previous = 0;
    int steady = 0;
    for (int64_t period = decoder.MeasurePeriod(); period >= 0; period = decoder.MeasurePeriod()) {
        const int64_t difference = period - previous;
        steady = (difference >= -3 && difference <= 3) ? steady + 1 : 0;
        if (steady == kStartPeriods) return true;
        previous = period;
    }
    return false;
}

// The count starts against a previous value of 0, so a block that begins at 0 counts from its
// first sample and needs 500 equal samples. Any other level needs 501 (one to set the level, 500
// repeats), all within the first kEndScan samples.
bool StartsWithSilence(std::span<const uint8_t> block)
{
    uint8_t previous = 0;
    int equal = 0;
    for (const uint8_t sample : block.first(std::min(block.size(), kEndScan))) {
        equal = sample == previous ? equal + 1 : 0;
        if (equal == kEndSteps) return true;
        previous = sample;
    }
    return false;
}

// Rounds down: a block swinging between 0 and 255 gives 127.
uint8_t LevelOf(std::span<const uint8_t> block)
{
    if (block.empty()) return 0;
    const auto [low, high] = std::ranges::minmax(block);
    return static_cast<uint8_t>((high - low) / 2);
}

}  // namespace

std::array<uint8_t, TapeHeader::kNameSize> TapeNameOf(const std::string& path)
{
    const std::filesystem::path file = std::filesystem::path(path).filename();
    // The extension test ignores case, so "GAME.BIN" gives "GAME"; any other extension stays part
    // of the name.
    const std::string name = EqualsIgnoringCase(file.extension().string(), ".bin") ? file.stem().string() : file.string();
    std::array<uint8_t, TapeHeader::kNameSize> tapeName;
    tapeName.fill(' ');
    std::copy_n(name.begin(), std::min(name.size(), tapeName.size()), tapeName.begin());
    return tapeName;
}

bool CTape::LoadWav(const std::string& path)
{
    std::optional<std::vector<uint8_t>> samples = ReadWaveFile(path);
    if (!samples) return false;
    SetWave(std::move(*samples));
    return true;
}

bool CTape::LoadTap(const std::string& path)
{
    std::optional<std::vector<uint8_t>> samples = ReadTapeFile(path);
    if (!samples) return false;
    SetWave(std::move(*samples));
    return true;
}

bool CTape::SaveWav(const std::string& path) const { return WriteWaveFile(path, m_wave); }

bool CTape::SaveTap(const std::string& path) const { return WriteTapeFile(path, m_wave); }

bool CTape::LoadBin(const std::string& path, TapeRecordInfo& info)
{
    std::optional<ProgramFile> program = ReadProgramFile(path);
    if (!program) return false;
    TapeHeader header;
    header.address = program->address;
    header.length = static_cast<uint16_t>(program->data.size());
    header.name = TapeNameOf(path);
    info.header = header;
    info.checksum = TapeChecksum(program->data);
    // EncodeRecord replaces the wave and rewinds. The data then goes to m_data, so SaveBin and
    // VerifyChecksum can use it without decoding the new wave.
    EncodeRecord(header, program->data);
    m_data = std::move(program->data);
    return true;
}

bool CTape::SaveBin(const std::string& path, const TapeRecordInfo& info) const
{
    // Needs at least the header's length of bytes from a decode or LoadBin; bytes past that length
    // are not written.
    if (!m_data || m_data->size() < info.header.length) return false;
    const ProgramFile program{info.header.address,
                              std::vector<uint8_t>(m_data->begin(), m_data->begin() + info.header.length)};
    return WriteProgramFile(path, program);
}

void CTape::SetWave(std::vector<uint8_t> samples)
{
    m_wave = std::move(samples);
    m_playPosition = 0;
}

void CTape::EncodeRecord(const TapeHeader& header, std::span<const uint8_t> data)
{
    SetWave(EncodeTapeRecord(header, data));
}

bool CTape::DecodeRecord(TapeRecordInfo& info, bool headerOnly)
{
    // A new decoder on each call, so decoding always starts at the wave's first sample, not at the
    // play position.
    CTapeDecoder decoder(m_wave);
    return decoder.DecodeRecord(info, headerOnly, m_data);
}

bool CTape::VerifyChecksum(const TapeRecordInfo& info) const
{
    if (!m_data || m_data->size() < info.header.length) return false;
    return TapeChecksum(std::span(*m_data).first(info.header.length)) == info.checksum;
}

void CTape::PlayBlock(uint8_t* block, size_t samples)
{
    size_t copied = 0;
    if (m_playing && m_playPosition < m_wave.size()) {
        copied = std::min(samples, m_wave.size() - m_playPosition);
        std::copy_n(m_wave.begin() + static_cast<std::ptrdiff_t>(m_playPosition), copied, block);
        m_playPosition += copied;
        // The level comes only from samples copied from the wave; when nothing is copied, the
        // previous level stays.
        m_level = LevelOf(std::span<const uint8_t>(block, copied));
    }
    // Example: a 1000-sample wave at position 900 and a 441-sample block copies 100 samples, fills
    // 341 with 0 and stops playback.
    std::fill(block + copied, block + samples, 0);
    // Reaching the end stops playback even right after StartPlayback, so an empty wave stops on
    // the first block.
    if (m_playPosition >= m_wave.size()) m_playing = false;
}

void CTape::StartRecording(bool autoStart, bool autoEnd)
{
    // The buffer's size serves as its capacity; only the first m_recordedLength samples count.
    m_recordBuffer.assign(kRecordingCapacity, 0);
    m_recordedLength = 0;
    m_recording = true;
    m_autoStartPending = autoStart;
    m_autoEnd = autoEnd;
}

void CTape::StopRecording()
{
    if (!m_recording) return;
    m_recording = false;
    m_recordBuffer.resize(m_recordedLength);
    SetWave(std::move(m_recordBuffer));
    // A moved-from vector is left in an unspecified state, so it is emptied before the next
    // recording.
    m_recordBuffer = {};
}

void CTape::RecordBlock(const uint8_t* block, size_t samples)
{
    if (!m_recording) return;
    // Grows in kRecordingGrowth steps until there is room for more than the block. Example: with
    // the 4194304-sample start, 4194000 kept and a 441-sample block, the capacity becomes 6291456.
    if (m_recordedLength + samples >= m_recordBuffer.size()) {
        size_t capacity = m_recordBuffer.size();
        while (capacity <= m_recordedLength + samples) capacity += kRecordingGrowth;
        m_recordBuffer.resize(capacity);
    }
    // The block is copied before the checks. When it is not counted below, the next block
    // overwrites it.
    std::copy_n(block, samples, m_recordBuffer.begin() + static_cast<std::ptrdiff_t>(m_recordedLength));

    const std::span<const uint8_t> added(block, samples);
    m_level = LevelOf(added);
    // The end check waits until auto start has passed, so silence before the tone cannot end a
    // recording that has not begun. The silent block is not kept.
    if (!m_autoStartPending && m_autoEnd && StartsWithSilence(added)) {
        m_autoEnd = false;
        StopRecording();
        return;
    }
    if (m_autoStartPending) {
        if (!HoldsSteadyTone(added)) return;
        m_autoStartPending = false;
    }
    m_recordedLength += samples;
}

}  // namespace tervane
