#include "tape/TapeCapture.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "tape/TapeCoding.h"
#include "tape/TapeInfo.h"

namespace tervane {

namespace {

constexpr uint8_t kSilence = 128;
constexpr int kSteadyRange = 32;
constexpr uint16_t kLongestData = 0xFFFF;

// The samples of the longest record there can be: the most data, every bit a one.
size_t LongestRecordSamples()
{
    static const size_t samples = [] {
        const std::vector<uint8_t> data(kLongestData, 0xFF);
        CTapeEncoder counter;
        counter.WriteRecord(TapeHeader{0, kLongestData, {}}, data);
        return counter.Position();
    }();
    return samples;
}

std::string OctalText(uint16_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%o", static_cast<unsigned>(value));
    return text;
}

}  // namespace

std::optional<TapeRecordInfo> DetectTapeHeader(std::span<const uint8_t> sound)
{
    CTapeDecoder decoder(sound);
    TapeRecordInfo info;
    std::optional<std::vector<uint8_t>> data;
    decoder.DecodeRecord(info, true, data);
    // The header was read whole once the search for the third pilot has begun.
    if (info.pilot3End < 0) return std::nullopt;
    return info;
}

bool EndsWithSteadySound(std::span<const uint8_t> piece)
{
    int64_t sum = 0;
    size_t steady = 0;
    for (size_t i = 0; i < piece.size(); ++i) {
        const int level = static_cast<int8_t>(piece[i] - kSilence);
        const int64_t mean = i == 0 ? 0 : sum / static_cast<int64_t>(i);
        steady = (level - mean >= -kSteadyRange && level - mean <= kSteadyRange) ? steady + 1 : 0;
        sum += level;
    }
    return steady > kSteadyEndSamples;
}

std::vector<uint8_t> MonitorLevels(std::span<const uint8_t> sound, int width)
{
    std::vector<uint8_t> levels;
    if (width <= 0 || sound.empty()) return levels;
    levels.reserve(static_cast<size_t>(width));
    for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
        const int swing = sound[x * sound.size() / static_cast<size_t>(width)] - 127;
        levels.push_back(static_cast<uint8_t>(std::min(128, std::abs(swing))));
    }
    return levels;
}

CTapeCapture::CTapeCapture(std::string folder) : m_folder(std::move(folder)), m_history(kCaptureHistorySamples, kSilence) {}

CTapeCapture::~CTapeCapture()
{
    if (m_file) std::fclose(m_file);
}

CaptureOutcome CTapeCapture::AddBlock(std::span<const uint8_t> block)
{
    CaptureOutcome outcome;
    block = block.first(std::min(block.size(), kCaptureBlockSamples));
    std::shift_left(m_history.begin(), m_history.end(), static_cast<std::ptrdiff_t>(block.size()));
    std::copy(block.begin(), block.end(), m_history.end() - static_cast<std::ptrdiff_t>(block.size()));
    if (m_file) {
        Append(block, outcome);
    } else if (const std::optional<TapeRecordInfo> info = DetectTapeHeader(m_history)) {
        StartFile(*info, outcome);
    }
    return outcome;
}

void CTapeCapture::StartFile(const TapeRecordInfo& info, CaptureOutcome& outcome)
{
    outcome.log.push_back(TapeNameText(info.header, false) + " : address = " + OctalText(info.header.address) +
                          ", length = " + OctalText(info.header.length));
    std::string path = m_folder + "tapXXXXXX";
    const int descriptor = mkstemp(path.data());
    m_file = descriptor < 0 ? nullptr : fdopen(descriptor, "wb");
    if (!m_file) {
        if (descriptor >= 0) {
            close(descriptor);
            unlink(path.c_str());
        }
        // The file goes by, and is not found again; the search goes on.
        outcome.log.push_back("\tCan't create a file in " + m_folder);
        std::fill(m_history.begin(), m_history.end(), kSilence);
        return;
    }
    m_path = std::move(path);
    m_startOffset = static_cast<size_t>(info.pilotStart);
    m_seen = 0;
    const std::vector<uint8_t> sound = m_history;
    // The file's sound is in the file now, not to be found a second time.
    std::fill(m_history.begin(), m_history.end(), kSilence);
    Append(sound, outcome);
}

void CTapeCapture::Append(std::span<const uint8_t> piece, CaptureOutcome& outcome)
{
    const size_t before = m_seen;
    m_seen += piece.size();
    if (m_seen <= m_startOffset) return;
    const std::span<const uint8_t> part = piece.subspan(m_startOffset > before ? m_startOffset - before : 0);
    if (std::fwrite(part.data(), 1, part.size(), m_file) != part.size()) return FinishFile(outcome, "\tWrite error");
    if (EndsWithSteadySound(part)) return FinishFile(outcome, "\tEnd of file detected");
    // A tape that never goes quiet (a hum, a noisy pause) still ends its file once it is
    // longer than any record can be.
    if (m_seen - m_startOffset > LongestRecordSamples()) FinishFile(outcome, "\tEnd of file detected");
}

void CTapeCapture::FinishFile(CaptureOutcome& outcome, const char* why)
{
    const bool written = std::fclose(m_file) == 0;
    m_file = nullptr;
    outcome.log.emplace_back(written ? why : "\tWrite error");
    outcome.finishedFile = std::exchange(m_path, std::string());
    // Idle again: the search starts over on fresh sound.
    std::fill(m_history.begin(), m_history.end(), kSilence);
}

}  // namespace tervane
