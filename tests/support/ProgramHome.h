#pragma once

#include <filesystem>
#include <string>

namespace tervane::test {

// A program directory in a fresh temporary folder, as a new installation has it (the
// default configuration file and scripts), with its roms/ folder linked to the firmware
// when the firmware is available. Removed again when the object goes.
class CProgramHome {
public:
    CProgramHome();
    ~CProgramHome();
    CProgramHome(const CProgramHome&) = delete;
    CProgramHome& operator=(const CProgramHome&) = delete;

    // The folder, ending in '/'.
    std::string Path() const { return m_path.string() + "/"; }
    std::filesystem::path operator/(const std::string& relative) const { return m_path / relative; }

private:
    std::filesystem::path m_path;
};

}  // namespace tervane::test
