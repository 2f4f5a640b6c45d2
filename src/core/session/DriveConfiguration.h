#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "floppy/DiskImageManager.h"
#include "floppy/FloppyController.h"

namespace tervane {

// The four values of the configuration file's "Drives" section as written, "" for a
// missing key.
DriveValues ReadDriveValues(const std::string& configurationPath);
// Writes all four keys of the "Drives" section (the disk image manager's OK) in one
// replacement of the file; false, with the file as it was, when it could not be written.
bool WriteDriveValues(const std::string& configurationPath, const DriveValues& values);

// A drive letter, "A" to "D" with or without a colon, in either case: its drive index 0..3;
// -1 for anything else.
int DriveIndexFromLetter(std::string_view letter);

// The drives as the "Drives" section of the program directory's configuration file names
// them, read again whenever the file has changed since the last question (a transfer asks
// only for the file's status): a change made by the disk image manager or by hand applies
// from the next transfer on. Values are relative to the program
// directory; a file name that is not found exactly matches one of the same folder without
// regard to case, as the disk image manager matches it.
//
// A drive can also be given an image for this run alone, leaving the file as it is.
class CConfiguredDrives : public IDriveSource {
public:
    // programDirectory ends in one '/'.
    explicit CConfiguredDrives(std::string programDirectory);

    // Puts the image at path (relative paths are taken from the current folder) into the
    // drive 0..3 until the run ends or it is detached; false for another drive number.
    bool AttachImage(int drive, const std::string& path);
    // Gives the drive back to the configuration file.
    void DetachImage(int drive);

    DrivePaths ReadDrivePaths() const override;

private:
    // What tells one version of the configuration file from another.
    struct FileVersion {
        uint64_t device = 0, inode = 0, size = 0;
        int64_t modifiedNs = -1;
        bool operator==(const FileVersion&) const = default;
    };
    FileVersion ConfigurationVersion() const;

    std::string m_programDirectory;
    std::array<std::optional<std::string>, kDriveCount> m_attached;
    mutable std::optional<FileVersion> m_readVersion;
    mutable DrivePaths m_configuredPaths;
};

}  // namespace tervane
