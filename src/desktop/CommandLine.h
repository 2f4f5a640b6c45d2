#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session/PendingNames.h"

namespace tervane {

// A command line as the emulator takes it: the arguments after the program's name and the
// folder they were given in, which relative paths are taken from. A second instance hands
// both to the running one, whose own working folder may differ.
struct CommandLine {
    std::string workingDirectory;  // empty when unknown: relative paths stay relative
    std::vector<std::string> arguments;

    bool operator==(const CommandLine&) const = default;
};

// The running program's command line: argv after argv[0], in the current working folder.
CommandLine CommandLineOf(int argc, const char* const* argv);

// What the command line asks for.
enum class CommandLineAction {
    Continue,  // start with the named files
    Help,      // -h or --help: show the help text and stop
    Error,     // a wrong option: show the message and the help text, and stop
};

// A disk image put into a floppy drive for this run.
struct NamedDisk {
    int drive = 0;     // 0..3 for A: to D:
    std::string path;  // relative paths taken from the command line's folder
    bool operator==(const NamedDisk&) const = default;
};

struct CommandLineResult {
    CommandLineAction action = CommandLineAction::Continue;
    // The files named, with their folders; the four pending names are all replaced by them.
    // Only meaningful with Continue.
    NamedFiles files;
    // The disks named by --disk, in their order (a later one for a drive wins).
    std::vector<NamedDisk> disks;
    // Bare files of no kind the emulator opens, to be named in a message.
    std::vector<std::string> unknownFiles;
    // One line saying what is wrong, for Error.
    std::string message;
};

// Options, each taking one FILE, in the forms "-b FILE", "-bFILE", "--bin FILE" and
// "--bin=FILE":
//   -b, --bin     a program file: loaded through the emulated tape load by the start-up
//                 script, with "Emulate load tape operations" switched on
//   -m, --state   a memory state to load
//   -s, --script  a script to run
//   -t, --tape    a tape (.tap or .wav) to open and play
//   --disk LETTER FILE  a disk image in drive A..D of the floppy machine for this run (the
//                 configuration file is not changed); a file that cannot be read is an error
//   -h, --help    the help text, and no start
// A bare FILE is opened by its extension, as a dropped file is (a disk image goes into
// drive A:; other extensions, ".rom" included, are listed in unknownFiles); after "--" every argument is a bare FILE. A later file of a kind
// replaces an earlier one, and a program file sets the start-up script, so a script named
// after it replaces that script. A FILE without a folder is looked for in its kind's
// directory; a folder in the path becomes that directory.
CommandLineResult ParseCommandLine(const CommandLine& commandLine);

// The usage text for --help.
std::string HelpText();

// The command line as one text for the hand-over from a second instance, and back. Every
// argument is quoted, so blanks, quotes and line breaks in paths come through whole.
// The text comes from another process: reading gives nothing for a text that is not such a
// hand-over (an open quote, no words), whose folder is given but not absolute, or that holds a zero
// byte, a word longer than a path can be or more words than a command line needs.
inline constexpr size_t kMaxHandOverWordBytes = 4096;
inline constexpr size_t kMaxHandOverWords = 256;
std::string ToHandOverText(const CommandLine& commandLine);
std::optional<CommandLine> FromHandOverText(std::string_view text);

}  // namespace tervane
