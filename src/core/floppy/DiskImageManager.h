#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "floppy/FloppyController.h"

namespace tervane {

// The disk operating system written on an image, as its boot sector shows it.
enum class DiskFormat { kUnknown, kMicroDos, kMkDos, kAndos };

inline constexpr size_t kBootSectorSize = 512;

// The folder of the disk images under the program directory, as the drive values name it.
inline constexpr const char* kImageFolder = "Img";

// The four drive values A: to D: as the configuration keeps them: the image folder and an
// image's name relative to the program directory, "" for no value.
using DriveValues = std::array<std::string, kDriveCount>;

struct DiskImageKind {
    DiskFormat format = DiskFormat::kUnknown;
    bool system = false;  // the disk boots
    bool operator==(const DiskImageKind&) const = default;
};

// What a boot sector (the first 512 bytes of an image) says.
DiskImageKind InspectBootSector(std::span<const uint8_t, kBootSectorSize> sector);
// The same for an image file; a file that cannot be read or is shorter than one sector is
// of unknown format and does not boot.
DiskImageKind InspectDiskImage(const std::string& path);
// "MicroDOS", "MKDOS", "ANDOS" or "Unknown format".
const char* DiskFormatName(DiskFormat format);

// The disk image manager without its window: the images of the program directory's image
// folder with their drive letters, format and boot mark, and the drive assignment the user
// makes, which the caller keeps on OK. One object serves one opening of the dialog.
class CDiskImageManager {
public:
    enum Column { kColumnDrive, kColumnName, kColumnFormat, kColumnBoot, kColumnCount };
    static constexpr int kNoSelection = -1;

    // One row of the list: the texts of its columns.
    struct Row {
        std::array<std::string, kColumnCount> cells;
        const std::string& Drive() const { return cells[kColumnDrive]; }
        const std::string& Name() const { return cells[kColumnName]; }
    };

    // The column titles, in column order.
    static const char* ColumnTitle(int column);

    // Opens on the program directory (ending in one '/') and the drive values it keeps:
    // lists "*.img", then "*.bkd" of its image folder (names match these masks without
    // regard to case), sorted by name.
    CDiskImageManager(std::string programDirectory, DriveValues driveValues);

    const std::vector<Row>& Rows() const { return m_rows; }
    // The drive values as they were when the manager opened.
    const DriveValues& OpeningDriveValues() const { return m_driveValues; }

    // The selected row, or kNoSelection; sorting keeps the same image selected.
    int Selection() const { return m_selection; }
    void Select(int row);

    // Puts the drive's letter (0..3 for A: to D:) on the selected row, taking it from the
    // row that had it; with no row selected the letter is only taken away.
    void AssignDrive(int drive);
    // "Clear All": no image is in any drive.
    void ClearAll();
    // A click on a column's title: flips that column's direction and sorts by its text
    // without regard to case, descending while the flag is set, so the first click sorts
    // descending.
    void SortByColumn(int column);
    bool IsSortedDescending(int column) const { return m_descending[column]; }

    // OK: the four drive values, each the image folder and the name of the row with that
    // letter, or the image folder alone.
    DriveValues AssignedDriveValues() const;

private:
    void ListImages();
    std::string DriveOfImage(const std::string& name) const;
    void Sort(int column);

    std::string m_programDirectory;
    DriveValues m_driveValues;
    std::vector<Row> m_rows;
    std::array<bool, kColumnCount> m_descending{};
    int m_selection = kNoSelection;
};

}  // namespace tervane
