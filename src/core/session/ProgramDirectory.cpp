#include "session/ProgramDirectory.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "common/Files.h"
#include "session/IniFile.h"

namespace tervane {

namespace fs = std::filesystem;

namespace {

// The folders that the default configuration file names, plus the firmware and disk images.
constexpr const char* kDefaultFolders[] = {"bin",     "tools", "memory", "usersaves",
                                           "tapes",   "scripts", "roms", "Img"};

std::string EnvironmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string HomeDirectory()
{
    std::string home = EnvironmentValue("HOME");
    if (home.empty()) {
        if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) home = user->pw_dir;
    }
    return home;
}

bool HoldsConfigurationFile(const std::string& directory)
{
    std::error_code error;
    return fs::is_regular_file(fs::path(directory) / kConfigurationFileName, error);
}

// Lays out what a copy of the program ships with where it is missing (a first start, or a
// program directory set up by hand): the folders the file dialogs start in, and the default
// files; nothing there is replaced. Failures are left to show later as missing files; the
// program still runs on defaults.
std::string PreparedDirectory(const std::string& directory)
{
    std::error_code error;
    fs::create_directories(directory, error);
    for (const char* folder : kDefaultFolders) fs::create_directories(fs::path(directory) / folder, error);
    for (const DefaultFile& file : DefaultProgramFiles()) {
        const fs::path path = fs::path(directory) / file.relativePath;
        if (fs::exists(path, error)) continue;
        fs::create_directories(path.parent_path(), error);
        WriteFileReplacing(path.string(), file.content);
    }
    return directory;
}

}  // namespace

std::string FindProgramDirectory(const ProgramDirectoryEnvironment& environment)
{
    if (!environment.tervaneHome.empty()) {
        std::error_code error;
        const fs::path home = fs::absolute(environment.tervaneHome, error);
        return PreparedDirectory(WithOneTrailingSlash(error ? environment.tervaneHome : home.string()));
    }
    if (!environment.executableDirectory.empty() && HoldsConfigurationFile(environment.executableDirectory)) {
        return PreparedDirectory(WithOneTrailingSlash(environment.executableDirectory));
    }

    const std::string dataHome = DataHome(environment);
    if (dataHome.empty()) {
        // No home to keep a per-user copy in: run from the executable's folder.
        return WithOneTrailingSlash(environment.executableDirectory.empty() ? "."
                                                                            : environment.executableDirectory);
    }
    return PreparedDirectory(WithOneTrailingSlash(dataHome) + "tervane/");
}

std::string_view DefaultConfigurationText()
{
    for (const DefaultFile& file : DefaultProgramFiles())
        if (std::string_view(file.relativePath) == kConfigurationFileName) return file.content;
    return {};
}

std::string DataHome(const ProgramDirectoryEnvironment& environment)
{
    // A relative $XDG_DATA_HOME is invalid and ignored, as the XDG base directories say.
    if (fs::path(environment.xdgDataHome).is_absolute()) return environment.xdgDataHome;
    if (!environment.home.empty()) return WithOneTrailingSlash(environment.home) + ".local/share";
    return {};
}

std::string ExecutablePath()
{
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : executable.string();
}

std::string FindProgramDirectory()
{
    ProgramDirectoryEnvironment environment;
    environment.tervaneHome = EnvironmentValue("TERVANE_HOME");
    environment.executableDirectory = fs::path(ExecutablePath()).parent_path().string();
    environment.xdgDataHome = EnvironmentValue("XDG_DATA_HOME");
    environment.home = HomeDirectory();
    return FindProgramDirectory(environment);
}

}  // namespace tervane
