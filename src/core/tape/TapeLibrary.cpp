/*
 * Does the tape manager's per-file work. It tells what kind of file a path holds and loads the
 * file into a CTape by that kind. It also decodes the first record to fill in the list's columns,
 * saves an entry in a chosen format and gives each column's text. TapeEntryOfFile probes a file
 * once to pick its type, and loading, checking and saving then trust that type. RawCapture entries
 * are never made by probing; they load as bare samples.
 */
#include "tape/TapeLibrary.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "common/LittleEndian.h"
#include "common/Text.h"
#include "common/WaveFile.h"
#include "files/StateFile.h"
#include "tape/Tape.h"
#include "tape/TapeInfo.h"

namespace tervane {

namespace fs = std::filesystem;

namespace {

constexpr const char* kUnknown = "unknown";
constexpr uintmax_t kProgramHeaderSize = 4;

// The file's name in quotes, as messages name it.
std::string QuotedName(const std::string& path)
{
    std::string text(1, '"');
    text += fs::path(path).filename().string();
    text += '"';
    return text;
}

bool HoldsTapeChunk(const std::string& path)
{
    CStateFile file;
    // Only the container and the presence of a tape chunk are checked here; whether its codes
    // decode is left to the check.
    return file.Open(path, true) && file.ReadChunk(CStateFile::kChunkTape).has_value();
}

bool IsProgramFile(const std::string& path)
{
    std::error_code error;
    const uintmax_t size = fs::file_size(path, error);
    // A program file starts with 4 header bytes, and its second little-endian word counts the
    // bytes after them: a 10-byte file whose word is 6 matches.
    if (error || size < kProgramHeaderSize) return false;
    std::ifstream in(path, std::ios::binary);
    uint8_t head[kProgramHeaderSize];
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    return size == GetLittleEndian<uint16_t>(head + 2) + kProgramHeaderSize;
}

std::string WaveFormatText(const WaveFormat& format)
{
    // Format tag 1 is plain PCM; any other tag is reported as compressed.
    if (format.formatTag != 1) return "holds compressed sound (format " + std::to_string(format.formatTag) + ")";
    return "holds " + std::to_string(format.channels) + (format.channels == 1 ? " channel" : " channels") + " of " +
           std::to_string(format.bitsPerSample) + "-bit samples at " + std::to_string(format.sampleRate) + " a second" +
           (format.hasData ? "" : " but no sound");
}

// The bare samples of a captured file; nothing when it cannot be read or is longer than
// any tape.
std::optional<std::vector<uint8_t>> ReadRawSamples(const std::string& path)
{
    std::error_code error;
    const uintmax_t size = fs::file_size(path, error);
    // Each byte is one sample, so the file size is the sample count, bounded by the longest wave.
    if (error || size > kLongestWave) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> samples(static_cast<size_t>(size));
    if (!in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size()))) return std::nullopt;
    return samples;
}

std::string OctalOrUnknown(int32_t value)
{
    if (value < 0) return kUnknown;
    char text[16];
    std::snprintf(text, sizeof text, "%o", static_cast<unsigned>(value));
    return text;
}

// 1005 as "1 005".
std::string GroupedDigits(int32_t value)
{
    const std::string digits = std::to_string(value);
    std::string text;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A space goes before each digit that starts a group of three, counted from the right:
        // "1234567" gets spaces before indexes 1 and 4, giving "1 234 567".
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ' ';
        text += digits[i];
    }
    return text;
}

}  // namespace

std::optional<TapeListEntry> TapeEntryOfFile(const std::string& path, std::string& problem)
{
    TapeListEntry entry;
    entry.path = path;
    // The wave probe comes first, so a wave in another format is refused outright rather than
    // being tried as a tape or program file.
    if (const std::optional<WaveFormat> format = ReadWaveFormat(path)) {
        if (!format->IsTapeFormat()) {
            problem = QuotedName(path) + " " + WaveFormatText(*format) +
                      "; tape waves are 8-bit mono PCM at 44100 samples a second.";
            return std::nullopt;
        }
        entry.type = TapeEntryType::Wave;
    } else if (HoldsTapeChunk(path)) {
        entry.type = TapeEntryType::Tape;
    } else if (IsProgramFile(path)) {
        entry.type = TapeEntryType::Program;
        // A program file carries no tape checksum of its own, so it shows as ok from the start.
        entry.checksumOk = true;
    } else {
        problem = QuotedName(path) + " is neither a tape file, a tape wave nor a program file.";
        return std::nullopt;
    }
    return entry;
}

bool LoadTapeEntry(const TapeListEntry& entry, CTape& tape)
{
    switch (entry.type) {
    case TapeEntryType::Program: {
        TapeRecordInfo info;
        return tape.LoadBin(entry.path, info);
    }
    case TapeEntryType::Wave: return tape.LoadWav(entry.path);
    case TapeEntryType::Tape: return tape.LoadTap(entry.path);
    // RawCapture leaves the switch and is read below as bare samples.
    case TapeEntryType::RawCapture: break;
    }
    std::optional<std::vector<uint8_t>> samples = ReadRawSamples(entry.path);
    if (!samples) return false;
    tape.SetWave(std::move(*samples));
    return true;
}

TapeListEntry CheckTapeEntry(TapeListEntry entry)
{
    CTape tape;
    if (!LoadTapeEntry(entry, tape)) return entry;
    TapeRecordInfo info;
    // The result is ignored: a record that fails after its header still gives its address, length
    // and name. Only a decode that never reached the third pilot leaves the entry unchanged.
    tape.DecodeRecord(info, false);
    if (info.pilot3Start < 0) return entry;
    entry.address = info.header.address;
    entry.length = info.header.length;
    entry.waveLength = static_cast<int32_t>(tape.GetWaveLength());
    entry.time = static_cast<int32_t>(TapeMilliseconds(tape.GetWaveLength()));
    entry.checksumOk = tape.VerifyChecksum(info);
    entry.name = TapeNameText(info.header, true);
    return entry;
}

std::string TapeSaveTarget(const TapeListEntry& entry, TapeSaveFormat format, const std::string& folder)
{
    // Only the part of the tape name after its last separator is kept: a name "A/B" gives "B".
    std::string base = fs::path(entry.name).filename().string();
    if (base.empty()) base = fs::path(entry.path).stem().string();
    switch (format) {
    case TapeSaveFormat::Tape: return folder + base + ".tap";
    case TapeSaveFormat::Wave: return folder + base + ".wav";
    case TapeSaveFormat::Program: break;
    }
    // A program keeps an extension its name already has: "GAME.OVL" stays as it is, while "GAME"
    // becomes "GAME.bin".
    return fs::path(base).has_extension() ? folder + base : folder + base + ".bin";
}

bool SaveTapeEntry(const TapeListEntry& entry, TapeSaveFormat format, const std::string& folder)
{
    const std::string target = TapeSaveTarget(entry, format, folder);
    std::error_code error;
    // symlink_status is used so that a link at the target, even a dangling one, counts as existing
    // and is not replaced.
    if (fs::exists(fs::symlink_status(target, error))) return false;
    const bool sameFormat = (format == TapeSaveFormat::Program && entry.type == TapeEntryType::Program) ||
                            (format == TapeSaveFormat::Wave && entry.type == TapeEntryType::Wave) ||
                            (format == TapeSaveFormat::Tape && entry.type == TapeEntryType::Tape);
    // With copy_options::none the copy fails when the target already exists.
    if (sameFormat) return fs::copy_file(entry.path, target, fs::copy_options::none, error) && !error;

    CTape tape;
    if (!LoadTapeEntry(entry, tape)) return false;
    switch (format) {
    case TapeSaveFormat::Tape: return tape.SaveTap(target);
    case TapeSaveFormat::Wave: return tape.SaveWav(target);
    case TapeSaveFormat::Program: break;
    }
    TapeRecordInfo info;
    // A program file is the first record's data, so that record must decode whole before it can be
    // written.
    return tape.DecodeRecord(info, false) && tape.SaveBin(target, info);
}

std::string TapeColumnText(const TapeListEntry& entry, TapeColumn column)
{
    switch (column) {
    case TapeColumn::Icon: return {};
    case TapeColumn::Name: return entry.name.empty() ? kUnknown : entry.name;
    case TapeColumn::Address: return OctalOrUnknown(entry.address);
    case TapeColumn::Length: return OctalOrUnknown(entry.length);
    case TapeColumn::Time: {
        if (entry.time < 0) return kUnknown;
        char text[32];
        // The time shows as minutes and seconds: 125000 ms gives "2:05".
        std::snprintf(text, sizeof text, "%i:%02i", entry.time / 60000, entry.time / 1000 % 60);
        return text;
    }
    case TapeColumn::WaveLength: return entry.waveLength < 0 ? kUnknown : GroupedDigits(entry.waveLength);
    case TapeColumn::Crc: return entry.checksumOk ? "ok" : "err";
    case TapeColumn::Path: return entry.path;
    }
    return {};
}

}  // namespace tervane
