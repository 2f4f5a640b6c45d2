#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tape/TapeRecord.h"
#include "tape/TapeSoundSource.h"

namespace tervane {

// The last five seconds of sound, ten blocks, are searched for the start of a file.
inline constexpr size_t kCaptureHistoryBlocks = 10;
inline constexpr size_t kCaptureHistorySamples = kCaptureHistoryBlocks * kCaptureBlockSamples;
// A file has ended when the sound keeps steady for more than a tenth of a second.
inline constexpr size_t kSteadyEndSamples = 4409;

// Whether the sound holds the leading pilot and the whole header of a record (the third
// pilot may still be under way); the header and the positions found when it does.
std::optional<TapeRecordInfo> DetectTapeHeader(std::span<const uint8_t> sound);

// Whether a piece of sound ends in more than kSteadyEndSamples samples that each stay
// within 32 of the mean level of the piece before them: the tape has gone quiet.
bool EndsWithSteadySound(std::span<const uint8_t> piece);

// The monitor's picture of the sound: for each of width columns, how far the sample under
// it swings from the middle, 0..128.
std::vector<uint8_t> MonitorLevels(std::span<const uint8_t> sound, int width);

// What a captured block brought about.
struct CaptureOutcome {
    std::vector<std::string> log;  // lines for the information box
    std::string finishedFile;      // a file that has ended, empty when none
};

// Cuts the sound of a real cassette into files: while idle it searches the last five
// seconds after every block for the start of a record; once one starts, the sound from its
// pilot on goes into a new raw file (bare samples) in the capture folder until the tape
// goes quiet. Files are left on disk for the caller to list.
class CTapeCapture {
public:
    // The folder ends in '/'.
    explicit CTapeCapture(std::string folder);
    ~CTapeCapture();
    CTapeCapture(const CTapeCapture&) = delete;
    CTapeCapture& operator=(const CTapeCapture&) = delete;

    // One new block of kCaptureBlockSamples samples.
    CaptureOutcome AddBlock(std::span<const uint8_t> block);

    bool IsCapturing() const { return m_file != nullptr; }
    // The last five seconds, oldest first.
    std::span<const uint8_t> History() const { return m_history; }

private:
    void StartFile(const TapeRecordInfo& info, CaptureOutcome& outcome);
    // Writes what of the piece lies past the file's start and looks for its end.
    void Append(std::span<const uint8_t> piece, CaptureOutcome& outcome);
    void FinishFile(CaptureOutcome& outcome, const char* why);

    std::string m_folder;
    std::vector<uint8_t> m_history;
    std::FILE* m_file = nullptr;
    std::string m_path;
    size_t m_startOffset = 0;  // where the file starts in the sound seen since its detection
    size_t m_seen = 0;         // samples seen since the detection
};

}  // namespace tervane
