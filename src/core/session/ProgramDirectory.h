#pragma once

#include <span>
#include <string>
#include <string_view>

#include "common/Paths.h"

namespace tervane {

// The configuration file's name in the program directory.
inline constexpr const char* kConfigurationFileName = "tervane.ini";

// A file that a new program directory starts with (the default configuration file, the
// start-up scripts), built into the program.
struct DefaultFile {
    const char* relativePath;
    std::string_view content;
};
std::span<const DefaultFile> DefaultProgramFiles();

// The text of the default configuration file.
std::string_view DefaultConfigurationText();


// Where the program directory may be; an empty text is an unset value.
struct ProgramDirectoryEnvironment {
    std::string tervaneHome;          // $TERVANE_HOME
    std::string executableDirectory;  // the folder of the running program
    std::string xdgDataHome;          // $XDG_DATA_HOME
    std::string home;                 // the user's home folder
};

// The program directory, ending in one '/': $TERVANE_HOME when set; else the executable's
// folder when it holds the configuration file (a portable copy); else the per-user folder
// $XDG_DATA_HOME/tervane/ ($HOME/.local/share/tervane/ by default), given the default
// configuration file and folders when it has no configuration file yet.
std::string FindProgramDirectory(const ProgramDirectoryEnvironment& environment);

// The same for the running program and the real environment.
std::string FindProgramDirectory();

// The user's XDG data folder ($XDG_DATA_HOME when absolute, else ~/.local/share); empty
// when there is no home to put it in.
std::string DataHome(const ProgramDirectoryEnvironment& environment);

// The running program's own path; empty when it cannot be told.
std::string ExecutablePath();

}  // namespace tervane
