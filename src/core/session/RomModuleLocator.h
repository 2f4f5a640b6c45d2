#pragma once

#include <string>

#include "machine/RomModules.h"
#include "session/IniFile.h"

namespace tervane {

// Finds the firmware modules where the "Rom modules" section of the configuration names
// them, relative to the program directory. A missing key leaves the program directory
// itself, which cannot be read as a module.
class CRomModuleLocator : public IRomLocator {
public:
    CRomModuleLocator(CIniFile configuration, std::string programDirectory);

    std::string ModulePath(const char* key) const override;

private:
    CIniFile m_configuration;
    std::string m_programDirectory;
};

}  // namespace tervane
