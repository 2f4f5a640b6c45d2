#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tervane::test {

// A program directory for one test: the default configuration file with the given
// "Options" values replaced, the program's scripts, and the firmware folder roms/ when
// asked for (without it every machine lacks its firmware). Removed when the object goes.
class CTempProgramDirectory {
public:
    using Options = std::vector<std::pair<std::string, std::string>>;

    explicit CTempProgramDirectory(bool withFirmware, const Options& options = {});
    ~CTempProgramDirectory();
    CTempProgramDirectory(const CTempProgramDirectory&) = delete;
    CTempProgramDirectory& operator=(const CTempProgramDirectory&) = delete;

    // The directory with its trailing '/', as the session takes it.
    std::string Path() const { return m_path.string() + "/"; }

private:
    std::filesystem::path m_path;
};

}  // namespace tervane::test
