#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tape/TapeRecord.h"

namespace tervane {

// The kinds of file a tape is kept in.
enum class TapeFileKind { Wave, Tape };

// One record found on a tape: its header, where it lies, and how far it could be read.
struct TapeRecordSummary {
    TapeHeader header;
    size_t start = 0;  // first sample of its pilot
    size_t end = 0;    // first sample after the last one read of it
    bool complete = false;    // the data and the checksum were read
    bool checksumOk = false;  // and the checksum matches the data
};

// What a tape file holds: its kind, its length and the records that can be read from it,
// one after another; reading stops at the first record that cannot be read whole.
struct TapeInfo {
    TapeFileKind kind = TapeFileKind::Tape;
    size_t samples = 0;
    std::vector<TapeRecordSummary> records;
};

// The records of a wave, from its start.
std::vector<TapeRecordSummary> ScanTapeRecords(std::span<const uint8_t> wave);

// Reads the file as a wave file, else as a tape file, whatever its name says. Nothing when
// it is neither.
std::optional<TapeInfo> ReadTapeInfo(const std::string& path);

// Milliseconds of sound in so many samples, truncated.
int64_t TapeMilliseconds(size_t samples);

// The name of a header as text: the 16 bytes up to the first zero byte, converted from
// KOI-8, with the spaces that pad it kept or removed.
std::string TapeNameText(const TapeHeader& header, bool trimPadding);

}  // namespace tervane
