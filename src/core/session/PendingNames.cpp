/*
 * Turns a path handed to the emulator into pending file names and directory settings. FileKindOf
 * picks a kind from the extension, NamedFiles::Name records the file name and folder under that
 * kind, and ApplyTo copies the names over the pending ones and the folders into the settings.
 * RecognizeFileByType runs the three steps on a fresh NamedFiles, so every pending name it does
 * not set ends up empty.
 */
#include "session/PendingNames.h"

#include <algorithm>
#include <cctype>

#include "common/Paths.h"
#include "common/Text.h"

namespace tervane {

namespace {

// The file name with its extension, after the last separator ('\' counts as '/').
std::string_view FileNameOf(std::string_view path)
{
    // Both separators count, so "a\b/c.bin" gives "c.bin"; a path with no separator is its own
    // file name.
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}


}  // namespace

FileKind FileKindOf(std::string_view path)
{
    const std::string_view name = FileNameOf(path);
    // The dot is searched in the file name only, so a dot in a folder such as "v1.2/readme" is
    // ignored; the last dot wins, so "x.tar.bin" is a Program.
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return FileKind::Other;
    // The extension keeps its dot, as the table's entries do.
    const std::string_view extension = name.substr(dot);

    struct Extension {
        const char* text;
        FileKind kind;
    };
    static constexpr Extension kExtensions[] = {
        {".bin", FileKind::Program}, {".msf", FileKind::State},       {".tap", FileKind::Tape},
        {".wav", FileKind::Tape},    {".bkscript", FileKind::Script}, {".img", FileKind::Disk},
        {".bkd", FileKind::Disk},
    };
    for (const Extension& known : kExtensions) {
        // The first entry that matches decides the kind.
        if (EqualsIgnoringCase(extension, known.text)) return known.kind;
    }
    return FileKind::Other;
}

void NamedFiles::Name(FileKind kind, std::string_view path)
{
    std::string name(FileNameOf(path));
    std::optional<std::string> folder;
    // The folder is kept only when the path has one, so that take below can leave the earlier
    // directory alone for a bare file name.
    if (std::string directory = DirectoryOfPath(path); !directory.empty()) folder = std::move(directory);

    // A path without a folder keeps the directory chosen before, as the names it replaces do.
    auto take = [&](std::string& pendingName, std::optional<std::string>& directory) {
        pendingName = std::move(name);
        if (folder) directory = std::move(folder);
    };
    switch (kind) {
    case FileKind::Program:
        take(names.program, programsDirectory);
        // A program brings the load script, replacing any script named earlier in this NamedFiles;
        // a later Script file replaces it in turn.
        names.script = kProgramLoadScript;
        break;
    case FileKind::State:
        take(names.state, memoryDirectory);
        break;
    case FileKind::Tape:
        take(names.tape, tapesDirectory);
        break;
    case FileKind::Script:
        take(names.script, scriptsDirectory);
        break;
    case FileKind::Disk:
        // A disk keeps its whole path and changes no directory setting.
        names.disk = std::string(path);
        break;
    case FileKind::Other:
        break;
    }
}

void NamedFiles::ApplyTo(PendingNames& pending, Settings& settings) const
{
    // Assigning the whole struct clears every kind this NamedFiles did not name.
    pending = names;
    if (programsDirectory) settings.programsDirectory = *programsDirectory;
    if (memoryDirectory) settings.memoryDirectory = *memoryDirectory;
    if (tapesDirectory) settings.tapesDirectory = *tapesDirectory;
    if (scriptsDirectory) settings.scriptsDirectory = *scriptsDirectory;
}

void RecognizeFileByType(std::string_view path, PendingNames& pending, Settings& settings)
{
    NamedFiles files;
    files.Name(FileKindOf(path), path);
    files.ApplyTo(pending, settings);
}

}  // namespace tervane
