#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tervane {

class CTape;

// The kinds of file the tape manager lists.
enum class TapeEntryType {
    Program = 0,     // ".bin"
    Wave = 1,        // ".wav" in the tape format
    Tape = 2,        // ".tap"
    RawCapture = 3,  // bare 8-bit samples captured from a cassette
};

// One file of the tape manager's list, with what checking it found.
struct TapeListEntry {
    TapeEntryType type = TapeEntryType::RawCapture;
    int32_t address = -1;     // from the decoded header; -1 unknown
    int32_t length = -1;      // data bytes; -1 unknown
    int32_t time = -1;        // milliseconds of sound; -1 unknown
    int32_t waveLength = -1;  // samples; -1 not checked yet
    bool checksumOk = false;
    std::string name;  // the tape name as text, without its padding
    std::string path;

    bool operator==(const TapeListEntry&) const = default;
};

// The tape manager's list columns.
enum class TapeColumn { Icon, Name, Address, Length, Time, WaveLength, Crc, Path };
inline constexpr int kTapeColumnCount = 8;

// What "Add files" makes of a file: a wave strictly in the tape format (8-bit mono PCM at
// 44100 a second), a tape file, a program file whose size matches its length word. Anything
// else is refused, with why in problem.
std::optional<TapeListEntry> TapeEntryOfFile(const std::string& path, std::string& problem);

// Loads the entry's file into the tape by its type; false when it cannot be read.
bool LoadTapeEntry(const TapeListEntry& entry, CTape& tape);

// Decodes the entry's first record and fills in what it found; an entry that cannot be
// loaded comes back as it was.
TapeListEntry CheckTapeEntry(TapeListEntry entry);

// The formats the selection is saved in.
enum class TapeSaveFormat { Tape, Wave, Program };

// Where an entry is saved in the folder (ending in '/'): the file-name part of its tape
// name (of its file's name when the tape name has none) with the format's extension; a
// program file keeps an extension the name has.
std::string TapeSaveTarget(const TapeListEntry& entry, TapeSaveFormat format, const std::string& folder);

// Saves the entry at its target, copying a file already in the format; false when the
// target exists or the entry cannot be converted or written.
bool SaveTapeEntry(const TapeListEntry& entry, TapeSaveFormat format, const std::string& folder);

// The text of one cell of the list.
std::string TapeColumnText(const TapeListEntry& entry, TapeColumn column);

}  // namespace tervane
