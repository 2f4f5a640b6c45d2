#include "desktop/FileTypeRegistration.h"

#include <filesystem>

#include "common/Files.h"
#include "session/ProgramDirectory.h"

namespace tervane {

namespace fs = std::filesystem;

namespace {

struct FileType {
    const char* extension;
    const char* mimeType;
    const char* description;
    const char* parentType;
    bool opened;  // listed in the desktop entry; a ROM image only gets its icon
};

constexpr FileType kFileTypes[] = {
    {"bin", "application/x-tervane-bin", "Tervane binary file", "application/octet-stream", true},
    {"msf", "application/x-tervane-msf", "Tervane memory state", "application/octet-stream", true},
    {"tap", "application/x-tervane-tap", "Tervane tape file", "application/octet-stream", true},
    {"bkscript", "application/x-tervane-bkscript", "Tervane script file", "text/plain", true},
    {"rom", "application/x-tervane-rom", "Tervane ROM file", "application/octet-stream", false},
};

// An argument of the Exec key: always in double quotes, with the characters that keep their
// meaning there escaped, and '%' doubled so that it is no field code.
std::string ExecArgument(const std::string& argument)
{
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    return quoted + '"';
}

// A value of a desktop entry key, with the escapes that the entry format reads back.
std::string EntryValue(const std::string& value)
{
    std::string escaped;
    for (char c : value) {
        switch (c) {
        case '\\': escaped += "\\\\"; break;
        case '\n': escaped += "\\n"; break;
        case '\t': escaped += "\\t"; break;
        case '\r': escaped += "\\r"; break;
        default: escaped += c; break;
        }
    }
    return escaped;
}

std::string DesktopEntryText(const std::string& executablePath)
{
    std::string mimeTypes;
    for (const FileType& type : kFileTypes) {
        if (type.opened) mimeTypes += std::string(type.mimeType) + ';';
    }
    // %f: one file per start; several files start the program several times, and each
    // start hands its file over to the running emulator.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tervane\n"
           "GenericName=BK0010(01) Emulator\n"
           "Comment=Emulator of the BK0010(01) home computer\n"
           "Icon=tervane\n"
           "TryExec=" + EntryValue(executablePath) + "\n"
           "Exec=" + EntryValue(ExecArgument(executablePath)) + " %f\n"
           "Terminal=false\n"
           "Categories=Game;Emulator;\n"
           "MimeType=" + mimeTypes + "\n";
}

std::string MimePackageText()
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    for (const FileType& type : kFileTypes) {
        // The icon is named after the type, as icon themes name the icons of file types.
        std::string icon = type.mimeType;
        icon[icon.find('/')] = '-';
        text += std::string("  <mime-type type=\"") + type.mimeType + "\">\n"
                "    <comment>" + type.description + "</comment>\n"
                "    <sub-class-of type=\"" + type.parentType + "\"/>\n"
                "    <icon name=\"" + icon + "\"/>\n"
                "    <glob pattern=\"*." + type.extension + "\"/>\n"
                "  </mime-type>\n";
    }
    return text + "</mime-info>\n";
}

void WriteInto(const fs::path& directory, const char* name, const std::string& content)
{
    std::error_code error;
    fs::create_directories(directory, error);
    if (!error) WriteFileReplacing((directory / name).string(), content);
}

}  // namespace

void RegisterFileTypes(const std::string& dataHome, const std::string& executablePath)
{
    // Desktops know the new types only once the user's MIME database has been rebuilt from
    // the package by update-mime-database. The emulator does not run it: it need not be
    // installed, and until it runs the files merely show without their type.
    try {
        // A relative data home is invalid (XDG base directories) and would land wherever
        // the program happens to run.
        const fs::path home = dataHome;
        if (!home.is_absolute()) return;
        WriteInto(home / "applications", "tervane.desktop", DesktopEntryText(executablePath));
        WriteInto(home / "mime" / "packages", "tervane.xml", MimePackageText());
    } catch (...) {
        // Registration is a convenience: a full disk or memory never stops the start.
    }
}

void RegisterFileTypes()
{
    const std::string dataHome = UserDataHome();
    const std::string executable = ExecutablePath();
    if (dataHome.empty() || executable.empty()) return;
    RegisterFileTypes(dataHome, executable);
}

}  // namespace tervane
