/*
 * Keeps the recently opened paths both in memory and in the configuration file. The constructor
 * reads keys File1 to File8 once; each Add reorders the list and rewrites all eight keys in the
 * file whose path the configuration had at construction.
 */
#include "session/RecentFiles.h"

#include <algorithm>

#include "session/IniFile.h"

namespace tervane {

namespace {

constexpr const char* kSectionRecentFiles = "Recent files";

// Keys count from 1: index 0 is "File1".
std::string KeyOf(size_t index) { return "File" + std::to_string(index + 1); }

}  // namespace

CRecentFiles::CRecentFiles(const CIniFile& configuration) : m_configurationPath(configuration.GetPath())
{
    for (size_t i = 0; i < kMaxFiles; ++i) {
        const std::string path = configuration.ReadText(kSectionRecentFiles, KeyOf(i));
        // Empty values and repeats are skipped, so gaps in the keys leave no holes and each path
        // appears once.
        if (!path.empty() && std::ranges::find(m_files, path) == m_files.end()) m_files.push_back(path);
    }
}

bool CRecentFiles::Add(const std::string& path)
{
    // A path that cannot be kept is ignored without counting as a failed write.
    if (path.empty() || path.size() > CIniFile::kMaxValueLength || path.find_first_of("\r\n") != std::string::npos)
        return true;
    std::erase(m_files, path);
    m_files.insert(m_files.begin(), path);
    if (m_files.size() > kMaxFiles) m_files.resize(kMaxFiles);

    std::vector<std::string> keys;
    std::vector<ProfileEntry> entries;
    for (size_t i = 0; i < kMaxFiles; ++i) keys.push_back(KeyOf(i));
    for (size_t i = 0; i < kMaxFiles; ++i)
        entries.push_back({keys[i], i < m_files.size() ? std::string_view(m_files[i]) : std::string_view()});
    return WriteProfileStrings(m_configurationPath, kSectionRecentFiles, entries);
}

}  // namespace tervane
