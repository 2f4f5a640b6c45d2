#pragma once

#include <string>
#include <vector>

#include "machine/RomModules.h"
#include "session/IniFile.h"

namespace tervane {

struct KnownDump;

// What became of one firmware module.
enum class FirmwareState {
    Found,            // a known dump under the name the configuration gives
    FoundByChecksum,  // a known dump of the module under another name in the same folder
    UnknownDump,      // a file of a module's size under the given name, but no dump Tervane knows
    Unusable,         // a file under the given name that cannot be a module (its size, its kind)
    Missing,          // nothing under the name and no file with the module's checksum
    BuiltIn,          // the monitor missing so: Tervane's free monitor stands in for it
};

struct FirmwareModule {
    const char* key = "";
    std::string expectedPath;  // the name the configuration gives, in the program directory
    std::string path;          // the file used; empty while missing
    FirmwareState state = FirmwareState::Missing;
    const KnownDump* dump = nullptr;  // the known dump found, if any
    std::string problem;              // for Unusable, Missing and BuiltIn: a sentence naming the file
};

// Finds the firmware modules: by the name the "Rom modules" section of the configuration
// gives, relative to the program directory, or failing that by the checksum of a known
// dump among the files of that name's folder (roms/ by default), whatever they are called.
// A monitor found neither way is Tervane's free monitor; any other module so missing has
// no source, and its socket stays empty.
class CRomModuleLocator : public IRomLocator {
public:
    // Every module key, in the order of the configuration file.
    static const std::vector<const char*>& ModuleKeys();

    CRomModuleLocator(CIniFile configuration, std::string programDirectory);

    // The file for the module: the configured one when it exists, else a file with the
    // module's checksum, else the configured name (which then fails to load).
    std::string ModulePath(const char* key) const;
    RomModuleSource ModuleSource(const char* key) const override;
    // Where the configuration says the module's file is.
    std::string ExpectedPath(const char* key) const;

    FirmwareModule Module(const char* key) const;

private:
    // The folder searched by checksum: that of the expected path, roms/ for a missing key.
    std::string FirmwareFolder(const std::string& expectedPath) const;
    // A file of the module's known dumps in the folder of the expected path; empty if none.
    std::string FindByChecksum(const char* key, const std::string& expectedPath) const;

    CIniFile m_configuration;
    std::string m_programDirectory;
};

}  // namespace tervane
