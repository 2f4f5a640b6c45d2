#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "machine/RomModules.h"

namespace tervane::test {

// Finds the firmware modules in one folder under the names of the BK's ROM dumps
// ("monit10.rom" for "Monitor" and so on); single modules can be pointed elsewhere.
class CTestRomLocator : public IRomLocator {
public:
    explicit CTestRomLocator(std::filesystem::path folder) : m_folder(std::move(folder)) {}

    void SetModulePath(const std::string& key, std::string path) { m_overrides[key] = std::move(path); }
    std::string ModulePath(const char* key) const;
    // The module's file, or the one it was pointed to.
    RomModuleSource ModuleSource(const char* key) const override { return RomModuleSource::FromFile(ModulePath(key)); }

    // The dump's file name for a module key; empty for an unknown key.
    static std::string FileName(const std::string& key);

private:
    std::filesystem::path m_folder;
    std::map<std::string, std::string> m_overrides;
};

}  // namespace tervane::test
