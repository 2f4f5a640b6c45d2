/*
 * Finds the records on a tape wave and sums up a tape file for display. ScanTapeRecords decodes
 * one record at a time, using a fresh decoder over the rest of the wave. Each record's positions
 * are relative to that subspan, so they are shifted back by the offset. ReadTapeInfo tries the
 * file as a wave first, then as a tape file, and then scans it.
 */
#include "tape/TapeInfo.h"

#include <algorithm>

#include "common/Koi8Text.h"
#include "common/WaveFile.h"
#include "tape/TapeCoding.h"
#include "tape/TapeFile.h"

namespace tervane {

std::vector<TapeRecordSummary> ScanTapeRecords(std::span<const uint8_t> wave)
{
    std::vector<TapeRecordSummary> records;
    size_t offset = 0;
    while (offset < wave.size()) {
        CTapeDecoder decoder(wave.subspan(offset));
        TapeRecordInfo info;
        std::optional<std::vector<uint8_t>> data;
        const bool decoded = decoder.DecodeRecord(info, false, data);
        if (info.pilot3End < 0) break;  // not even a whole header
        TapeRecordSummary record;
        record.header = info.header;
        record.start = offset + static_cast<size_t>(info.pilotStart);
        record.complete = decoded;
        // The checksum can only match when the record decoded whole and its data bytes sum to the
        // checksum read from the tape.
        record.checksumOk = decoded && data && TapeChecksum(*data) == info.checksum;
        // A failed record ends where the decoder stopped, a decoded one after its trailer when one
        // was found, and otherwise after its data.
        const int32_t end = !decoded ? static_cast<int32_t>(decoder.Position())
                            : info.trailerEnd >= 0 ? info.trailerEnd
                                                   : info.dataEnd;
        record.end = offset + static_cast<size_t>(end);
        records.push_back(record);
        if (!decoded) break;
        // The next record is looked for from this one's end pulse: an end tone that runs on
        // into the next pilot is found as part of that pilot.
        offset += static_cast<size_t>(info.dataEnd);
    }
    return records;
}

std::optional<TapeInfo> ReadTapeInfo(const std::string& path)
{
    TapeInfo info;
    std::optional<std::vector<uint8_t>> wave = ReadWaveFile(path);
    info.kind = TapeFileKind::Wave;
    if (!wave) {
        wave = ReadTapeFile(path);
        info.kind = TapeFileKind::Tape;
    }
    if (!wave) return std::nullopt;
    info.samples = wave->size();
    info.records = ScanTapeRecords(*wave);
    return info;
}

// Multiplying before dividing keeps the fraction until the end: at 44100 a second, 22050 samples
// give 500.
int64_t TapeMilliseconds(size_t samples) { return static_cast<int64_t>(samples) * 1000 / kTapeSampleRate; }

std::string TapeNameText(const TapeHeader& header, bool trimPadding)
{
    std::span<const uint8_t> name(header.name);
    // The name ends at its first zero byte, or takes all of its bytes when it has none.
    name = name.first(static_cast<size_t>(std::find(name.begin(), name.end(), 0) - name.begin()));
    if (trimPadding) {
        while (!name.empty() && name.back() == ' ') name = name.first(name.size() - 1);
    }
    return Koi8ToUtf8(name);
}

}  // namespace tervane
