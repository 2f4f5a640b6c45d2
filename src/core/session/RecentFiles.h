#pragma once

#include <string>
#include <vector>

namespace tervane {

class CIniFile;

// The files opened last, newest first, kept in the configuration file's "Recent files"
// section (keys "File1" and on) and written back whole at every change.
class CRecentFiles {
public:
    static constexpr size_t kMaxFiles = 8;

    explicit CRecentFiles(const CIniFile& configuration);

    const std::vector<std::string>& Files() const { return m_files; }
    // Puts the path first (once); false when the configuration file could not be written.
    // A path the configuration file cannot hold whole (a line break, over 255 characters)
    // is not kept.
    bool Add(const std::string& path);

private:
    std::string m_configurationPath;
    std::vector<std::string> m_files;
};

}  // namespace tervane
