#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "session/Settings.h"

namespace tervane {

// The start-up script that a program file brings: it types the monitor's tape-load command,
// and the emulated tape load then opens the program file in place of the name typed.
inline constexpr const char* kProgramLoadScript = "autorun/monitor_load.bkscript";

// Files handed to the emulator from outside (the command line, a dropped file, a second
// instance), each a file name with extension and no folder; empty names nothing. The
// program name waits for the next emulated tape load; the others are started at once.
// (Members carry "{}" so that designated initializers may leave any of them out.)
struct PendingNames {
    std::string program{};  // a program file (.bin)
    std::string state{};    // a memory state (.msf)
    std::string tape{};     // a tape (.tap or .wav)
    std::string script{};   // a script (.bkscript), relative to the Scripts directory
    std::string disk{};     // a disk image (.img, .bkd) for drive A:, a whole path

    bool operator==(const PendingNames&) const = default;
};

// The kinds of file the emulator starts, told by the file's extension.
enum class FileKind {
    Other,    // nothing to start (".rom" included)
    Program,  // ".bin"
    State,    // ".msf"
    Tape,     // ".tap", ".wav"
    Script,   // ".bkscript"
    Disk,     // ".img", ".bkd"
};

// The kind of the file at path, by its extension in any case.
FileKind FileKindOf(std::string_view path);

// The files named from outside and the settings that change with them. A later file of a
// kind replaces an earlier one.
struct NamedFiles {
    PendingNames names{};
    // Folders (ending in one '/') taken from the paths, for the matching directory settings.
    std::optional<std::string> programsDirectory{};
    std::optional<std::string> memoryDirectory{};
    std::optional<std::string> tapesDirectory{};
    std::optional<std::string> scriptsDirectory{};
    // Names the file at path as a file of the kind: its file name becomes the pending name
    // and its folder, when it has one, the kind's directory. A program file also sets the
    // start-up script; a disk image is named by its whole path. Other kinds name nothing.
    void Name(FileKind kind, std::string_view path);

    // Hands the files over: all four pending names are replaced (a kind not named here is
    // cleared), the folders taken replace their directories (until the program exits; they
    // are not saved).
    void ApplyTo(PendingNames& pending, Settings& settings) const;

    bool operator==(const NamedFiles&) const = default;
};

// Recognises a file handed over alone (a dropped file) by its extension: clears the four
// pending names, then names the file as its kind says. An unknown extension, ".rom"
// included, leaves only the cleared names. Starting the named files is the caller's next step.
void RecognizeFileByType(std::string_view path, PendingNames& pending, Settings& settings);

}  // namespace tervane
