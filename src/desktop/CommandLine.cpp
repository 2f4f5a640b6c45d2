/*
 * Turns the program's arguments into the files, disks and action to start with. It also packs a
 * command line into one quoted text and back, for a second instance that hands over to the running
 * one. ParseCommandLine walks the arguments once: it matches --disk and -- itself and looks other
 * options up in kOptions. It names each file through a path rule that depends on its kind.
 * ToHandOverText writes the working folder first and each argument after it, and FromHandOverText
 * splits them back in that order under its own limits.
 */
#include "desktop/CommandLine.h"

#include <filesystem>
#include <iterator>

#include "common/Paths.h"
#include "session/DriveConfiguration.h"

namespace tervane {

namespace {

// One row of the option table: the short and the long name select the same kind.
struct Option {
    char shortName;
    const char* longName;
    FileKind kind;  // Other: the help option, which takes no file
};

// Only these options are looked up by name; --disk and -- are matched by ParseCommandLine before
// the table is searched.
constexpr Option kOptions[] = {
    {'h', "help", FileKind::Other},     {'b', "bin", FileKind::Program}, {'m', "state", FileKind::State},
    {'s', "script", FileKind::Script}, {'t', "tape", FileKind::Tape},
};

// Linear search over the table; nullptr for a letter that no option has.
const Option* FindShort(char name)
{
    for (const Option& option : kOptions) {
        if (option.shortName == name) return &option;
    }
    return nullptr;
}

// The name is compared without its dashes; nullptr for a name outside the table.
const Option* FindLong(std::string_view name)
{
    for (const Option& option : kOptions) {
        if (name == option.longName) return &option;
    }
    return nullptr;
}

// A relative folder is taken from the folder the command line was given in, which for a
// hand-over is not the emulator's own. A bare name stays bare: it names a file in its
// kind's directory.
std::string FromWorkingDirectory(const std::string& workingDirectory, const std::string& path)
{
    // Only a path that is not empty, not absolute and holds a slash or backslash is joined. For
    // example, games/a.bin from /home/u is joined behind that folder, while a.bin stays a.bin.
    const bool relative = !path.empty() && path[0] != '/';
    const bool hasFolder = path.find_first_of("/\\") != std::string::npos;
    if (!relative || !hasFolder || workingDirectory.empty()) return path;
    return WithOneTrailingSlash(workingDirectory) + path;
}

// Any path, a bare name too, is taken from the folder the command line was given in.
std::string PathFromWorkingDirectory(const std::string& workingDirectory, const std::string& path)
{
    // Unlike FromWorkingDirectory, a bare name is joined too, so disk.img given in /home/u names
    // the file in that folder.
    if (path.empty() || path[0] == '/' || workingDirectory.empty()) return path;
    return WithOneTrailingSlash(workingDirectory) + path;
}

// Every error message carries the program's name in front; the other fields keep their defaults.
CommandLineResult Failure(std::string message)
{
    CommandLineResult result;
    result.action = CommandLineAction::Error;
    result.message = "tervane: " + std::move(message);
    return result;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// One word in single quotes, as a POSIX shell reads it back; a quote inside is closed,
// escaped and reopened.
void AppendQuoted(std::string& text, std::string_view word)
{
    // Words are separated by one blank; the first word gets none.
    if (!text.empty()) text += ' ';
    text += '\'';
    for (char c : word) {
        if (c == '\'') {
            // For example, it's becomes 'it'\''s', which FromHandOverText reads back as it's.
            text += "'\\''";
        } else {
            text += c;
        }
    }
    text += '\'';
}

}  // namespace

CommandLine CommandLineOf(int argc, const char* const* argv)
{
    CommandLine commandLine;
    std::error_code error;
    // An unknown current folder leaves workingDirectory empty, so relative paths stay relative
    // instead of failing.
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (!error) commandLine.workingDirectory = current.string();
    for (int i = 1; i < argc; ++i) commandLine.arguments.emplace_back(argv[i]);
    return commandLine;
}

CommandLineResult ParseCommandLine(const CommandLine& commandLine)
{
    CommandLineResult result;
    const std::vector<std::string>& arguments = commandLine.arguments;
    // Other here is a bare file of no known kind; the help option, also Other, returns before
    // reaching this. Disk images are always joined to the working folder, other kinds only when
    // they carry a folder.
    auto name = [&](FileKind kind, const std::string& path) {
        if (kind == FileKind::Other)
            result.unknownFiles.push_back(PathFromWorkingDirectory(commandLine.workingDirectory, path));
        else if (kind == FileKind::Disk)
            result.files.Name(kind, PathFromWorkingDirectory(commandLine.workingDirectory, path));
        else
            result.files.Name(kind, FromWorkingDirectory(commandLine.workingDirectory, path));
    };

    bool optionsEnded = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Past --, every argument goes here, as does any argument that is one character long or
        // does not start with a dash.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            // "-" alone is a file name: the emulator reads nothing from standard input.
            name(FileKindOf(argument), argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "--disk") {
            // --disk takes the next two arguments. With only --disk A given, i + 2 equals the size
            // and the option fails.
            if (i + 2 >= arguments.size()) return Failure("option '--disk' needs a drive letter and a file");
            const int drive = DriveIndexFromLetter(arguments[i + 1]);
            if (drive < 0) return Failure("--disk: the drive is A, B, C or D, not '" + arguments[i + 1] + "'");
            const std::string path = PathFromWorkingDirectory(commandLine.workingDirectory, arguments[i + 2]);
            std::error_code error;
            // The check uses the joined path, but the message shows the argument as it was typed.
            if (!std::filesystem::is_regular_file(path, error))
                return Failure("--disk: cannot read a disk image from '" + arguments[i + 2] + "'");
            result.disks.push_back({drive, path});
            // Skips the drive letter and the file, which were consumed here.
            i += 2;
            continue;
        }

        const Option* option = nullptr;
        std::optional<std::string> value;  // a file given in the same argument
        // --bin=x.bin gives the name bin and the value x.bin. --bin= gives an empty value that
        // still counts as given, and -bx.bin gives x.bin.
        if (argument[1] == '-') {
            const size_t equals = argument.find('=');
            const size_t nameEnd = equals == std::string::npos ? argument.size() : equals;
            option = FindLong(std::string_view(argument).substr(2, nameEnd - 2));
            if (equals != std::string::npos) value = argument.substr(equals + 1);
        } else {
            option = FindShort(argument[1]);
            if (argument.size() > 2) value = argument.substr(2);
        }
        // Any error returns a fresh result, so files named before the bad option are dropped.
        if (!option) return Failure("unknown option '" + argument + "'");

        // Help ends the parse at once and ignores every argument after it.
        if (option->kind == FileKind::Other) {
            if (value) return Failure("option '" + argument + "' takes no file");
            result.action = CommandLineAction::Help;
            return result;
        }
        if (!value) {
            // The next argument is taken as the file even when it starts with a dash; only a last
            // option with nothing after it fails.
            if (i + 1 == arguments.size()) return Failure("option '" + argument + "' needs a file");
            value = arguments[++i];
        }
        name(option->kind, *value);
    }
    return result;
}

std::string HelpText()
{
    return "Usage: tervane [OPTION]... [FILE]\n"
           "Tervane, an emulator of the BK0010(01) home computer.\n"
           "\n"
           "  -h, --help           this help.\n"
           "  -b, --bin FILE       load bin file FILE.\n"
           "  -m, --state FILE     load msf file FILE.\n"
           "  -s, --script FILE    run script file FILE.\n"
           "  -t, --tape FILE      open tape file FILE (.tap or .wav).\n"
           "      --disk LETTER FILE  put disk image FILE in drive A..D of the FDD machine for\n"
           "                       this run (tervane.ini is not changed).\n"
           "  FILE                 open FILE by its extension: .bin, .msf, .tap, .wav, .bkscript,\n"
           "                       or a disk image (.img, .bkd) for drive A: of the FDD machine.\n"
           "\n"
           "A FILE without a folder is taken from the directory that the configuration file\n"
           "names for its kind; a folder in the path becomes that directory.\n";
}

std::string ToHandOverText(const CommandLine& commandLine)
{
    std::string text;
    // An empty folder is written as '' and comes back as an empty first word, so the folder is
    // never mistaken for an argument.
    AppendQuoted(text, commandLine.workingDirectory);
    for (const std::string& argument : commandLine.arguments) AppendQuoted(text, argument);
    return text;
}

std::optional<CommandLine> FromHandOverText(std::string_view text)
{
    // Words as a POSIX shell splits them: blanks separate words, single quotes keep
    // everything up to the next quote, a backslash outside quotes keeps the next character.
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    // A quote does not end a word: 'a'b reads as one word, ab, as in a shell.
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsBlank(c)) {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == '\'') {
            const size_t close = text.find('\'', i + 1);
            // An unclosed quote means the text is not a hand-over.
            if (close == std::string_view::npos) return std::nullopt;
            word.append(text.substr(i + 1, close - i - 1));
            i = close;
        } else if (c == '\\') {
            // A backslash as the last character has nothing to keep, so the text is rejected.
            if (++i == text.size()) return std::nullopt;
            word += text[i];
        } else {
            word += c;
        }
    }
    if (inWord) words.push_back(std::move(word));
    // An empty first word is allowed, because ToHandOverText writes one when the folder was
    // unknown.
    if (words.empty() || words.size() > kMaxHandOverWords || (!words.front().empty() && words.front()[0] != '/'))
        return std::nullopt;
    for (const std::string& each : words) {
        // Each word is checked, the folder too, against the length limit and for zero bytes.
        if (each.size() > kMaxHandOverWordBytes || each.find('\0') != std::string::npos) return std::nullopt;
    }

    CommandLine commandLine;
    commandLine.workingDirectory = std::move(words.front());
    commandLine.arguments.assign(std::make_move_iterator(words.begin() + 1),
                                 std::make_move_iterator(words.end()));
    return commandLine;
}

}  // namespace tervane
