/*
 * Reads and writes the configuration file's drive entries and works out which image each drive
 * uses. CConfiguredDrives caches the paths named in the file. It reads them again only when the
 * file's device, inode, size or modification time changes. It lays per-run attachments over those
 * paths, and an attached image wins over the configured one until DetachImage drops it.
 */
#include "session/DriveConfiguration.h"

#include <sys/stat.h>

#include <filesystem>

#include "common/Paths.h"
#include "session/IniFile.h"
#include "session/ProgramDirectory.h"
#include "session/Settings.h"

namespace tervane {

DriveValues ReadDriveValues(const std::string& configurationPath)
{
    const CIniFile configuration(configurationPath);
    DriveValues values;
    for (int drive = 0; drive < kDriveCount; ++drive) values[drive] = configuration.ReadText(kSectionDrives, kDriveKeys[drive]);
    return values;
}

bool WriteDriveValues(const std::string& configurationPath, const DriveValues& values)
{
    std::array<ProfileEntry, kDriveCount> entries;
    for (int drive = 0; drive < kDriveCount; ++drive) entries[drive] = {kDriveKeys[drive], values[drive]};
    return WriteProfileStrings(configurationPath, kSectionDrives, entries);
}

int DriveIndexFromLetter(std::string_view letter)
{
    // "B:" becomes "B"; a lone ":" or "AB" fails the size check below and gives -1.
    if (letter.size() == 2 && letter[1] == ':') letter.remove_suffix(1);
    if (letter.size() != 1) return -1;
    const char c = letter[0];
    // E.g. "c" or "C" gives 2.
    if (c >= 'A' && c < 'A' + kDriveCount) return c - 'A';
    if (c >= 'a' && c < 'a' + kDriveCount) return c - 'a';
    return -1;
}

CConfiguredDrives::CConfiguredDrives(std::string programDirectory) : m_programDirectory(std::move(programDirectory))
{
}

bool CConfiguredDrives::AttachImage(int drive, const std::string& path)
{
    // Out-of-range drives leave m_attached untouched.
    if (drive < 0 || drive >= kDriveCount) return false;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // When absolute() fails, the path is kept as given rather than dropping the attachment.
    m_attached[drive] = error ? path : absolute.string();
    return true;
}

void CConfiguredDrives::DetachImage(int drive)
{
    if (drive >= 0 && drive < kDriveCount) m_attached[drive].reset();
}

CConfiguredDrives::FileVersion CConfiguredDrives::ConfigurationVersion() const
{
    struct stat info {};
    // A file that cannot be stat'ed yields the default version; the first call still reads because
    // m_readVersion starts empty, and later calls read again only once the file appears or
    // changes.
    if (::stat((m_programDirectory + kConfigurationFileName).c_str(), &info) != 0) return {};
    // Seconds and nanoseconds are merged into one count, so two writes within the same second
    // still differ.
    return {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino), static_cast<uint64_t>(info.st_size),
            int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec};
}

DrivePaths CConfiguredDrives::ReadDrivePaths() const
{
    const FileVersion version = ConfigurationVersion();
    // An empty optional compares unequal to any version, which forces the first read.
    if (m_readVersion != version) {
        const DriveValues values = ReadDriveValues(m_programDirectory + kConfigurationFileName);
        // Each value is joined to the program directory after its slashes become forward ones,
        // then matched to an existing file without regard to case.
        for (int drive = 0; drive < kDriveCount; ++drive)
            m_configuredPaths[drive] = MatchFileIgnoringCase(m_programDirectory + ToForwardSlashes(values[drive]));
        m_readVersion = version;
    }
    DrivePaths paths;
    // Attachments are consulted on every call, so attaching or detaching needs no cache
    // invalidation.
    for (int drive = 0; drive < kDriveCount; ++drive) paths[drive] = m_attached[drive] ? *m_attached[drive] : m_configuredPaths[drive];
    return paths;
}

}  // namespace tervane
