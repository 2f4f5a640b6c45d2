#include "session/DriveConfiguration.h"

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
    if (letter.size() == 2 && letter[1] == ':') letter.remove_suffix(1);
    if (letter.size() != 1) return -1;
    const char c = letter[0];
    if (c >= 'A' && c < 'A' + kDriveCount) return c - 'A';
    if (c >= 'a' && c < 'a' + kDriveCount) return c - 'a';
    return -1;
}

CConfiguredDrives::CConfiguredDrives(std::string programDirectory) : m_programDirectory(std::move(programDirectory))
{
}

bool CConfiguredDrives::AttachImage(int drive, const std::string& path)
{
    if (drive < 0 || drive >= kDriveCount) return false;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    m_attached[drive] = error ? path : absolute.string();
    return true;
}

void CConfiguredDrives::DetachImage(int drive)
{
    if (drive >= 0 && drive < kDriveCount) m_attached[drive].reset();
}

DrivePaths CConfiguredDrives::ReadDrivePaths() const
{
    const DriveValues values = ReadDriveValues(m_programDirectory + kConfigurationFileName);
    DrivePaths paths;
    for (int drive = 0; drive < kDriveCount; ++drive) {
        paths[drive] = m_attached[drive] ? *m_attached[drive]
                                         : MatchFileIgnoringCase(m_programDirectory + ToForwardSlashes(values[drive]));
    }
    return paths;
}

}  // namespace tervane
