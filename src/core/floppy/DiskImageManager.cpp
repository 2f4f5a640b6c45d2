/*
 * Classifies floppy images by their first sector, and keeps the table behind a disk image dialog.
 * The manager lists images in the program directory's image folder, one extension after another,
 * as rows of four text cells: drive, name, format and boot mark. Drive assignment, selection and
 * sorting all work on those rows. m_selection is a row index that Sort carries to the row's new
 * position. AssignedDriveValues turns the drive cells back into one value per drive.
 */
#include "floppy/DiskImageManager.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <numeric>

#include "common/Files.h"
#include "common/Paths.h"
#include "common/Strings.h"
#include "common/Text.h"

namespace tervane {

namespace {

// Boot sector marks.
constexpr uint16_t kBootNop = 0240;             // a bootable disk starts with NOP
constexpr uint16_t kBootNotSystem = 5;          // ... unless the next word is 5
constexpr size_t kMicroDosMarkOffset = 0400;
constexpr uint16_t kMicroDosMark = 0123456;     // MicroDOS and MKDOS directories
constexpr size_t kMkDosMarkOffset = 0402;
constexpr uint16_t kMkDosMark = 051414;
constexpr size_t kAndosLabelOffset = 4;
constexpr const char* kAndosLabel = "ANDOS  ";  // two blanks belong to it

// Listed in this order. Names match without regard to case: GAME.IMG is an image as much
// as game.img.
constexpr const char* kImageExtensions[] = {".img", ".bkd"};

// Little-endian word at a byte offset of the sector.
uint16_t WordAt(std::span<const uint8_t, kBootSectorSize> sector, size_t offset)
{
    return static_cast<uint16_t>(sector[offset] | sector[offset + 1] << 8);
}

// Passes each byte through unsigned char, since tolower on a negative char value is undefined.
std::string Lowered(const std::string& text)
{
    std::string result(text);
    for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

// Without regard to case, in the collation of the user's locale.
int CompareTexts(const std::string& a, const std::string& b)
{
    // The order follows the current C locale's LC_COLLATE.
    return std::strcoll(Lowered(a).c_str(), Lowered(b).c_str());
}

// Drive 0 gives "A:", drive 1 "B:".
std::string DriveText(int drive) { return std::string(1, static_cast<char>('A' + drive)) + ":"; }

// Built with a forward slash; drive values are converted to forward slashes before they are
// compared with it.
std::string ImageValue(const std::string& name) { return std::string(kImageFolder) + "/" + name; }

}  // namespace

DiskImageKind InspectBootSector(std::span<const uint8_t, kBootSectorSize> sector)
{
    DiskImageKind kind;
    // Set from the first two words alone, whatever format is found below.
    kind.system = WordAt(sector, 0) == kBootNop && WordAt(sector, 2) != kBootNotSystem;
    if (WordAt(sector, kMicroDosMarkOffset) == kMicroDosMark) {
        // The second mark is looked for only on disks with the first, so it tells the two formats
        // apart.
        kind.format = WordAt(sector, kMkDosMarkOffset) == kMkDosMark ? DiskFormat::kMkDos : DiskFormat::kMicroDos;
        return kind;
    }
    const auto labelStart = sector.begin() + kAndosLabelOffset;
    // Runs from offset 4 up to the first zero byte or the sector's end. The comparison ignores
    // case but not the two trailing blanks, so "andos  " matches and "ANDOS" alone does not.
    const std::string label(labelStart, std::find(labelStart, sector.end(), uint8_t{0}));
    if (EqualsIgnoringCase(label, kAndosLabel)) kind.format = DiskFormat::kAndos;
    return kind;
}

DiskImageKind InspectDiskImage(const std::string& path)
{
    std::array<uint8_t, kBootSectorSize> sector{};
    CRegularFileReader file;
    // A file that cannot be opened or is shorter than one sector gives a default-constructed kind.
    if (!file.Open(path) || file.ReadAt(0, sector.data(), sector.size()) != sector.size()) return {};
    return InspectBootSector(sector);
}

const char* DiskFormatName(DiskFormat format)
{
    switch (format) {
    case DiskFormat::kMicroDos: return kTextFormatMicroDos;
    case DiskFormat::kMkDos: return kTextFormatMkDos;
    case DiskFormat::kAndos: return kTextFormatAndos;
    case DiskFormat::kUnknown: break;
    }
    return kTextFormatUnknown;
}

const char* CDiskImageManager::ColumnTitle(int column)
{
    static constexpr const char* kTitles[kColumnCount] = {kTextColumnDrive, kTextColumnImageName, kTextColumnFormat,
                                                          kTextColumnBoot};
    // An out-of-range column gets an empty title.
    return column >= 0 && column < kColumnCount ? kTitles[column] : "";
}

CDiskImageManager::CDiskImageManager(std::string programDirectory, DriveValues driveValues)
    : m_programDirectory(std::move(programDirectory)),
      m_driveValues(std::move(driveValues))
{
    ListImages();
    // Sorts without flipping the direction, unlike SortByColumn.
    Sort(kColumnName);
}

void CDiskImageManager::ListImages()
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(m_programDirectory) / kImageFolder;
    for (const char* extension : kImageExtensions) {
        std::vector<std::string> names;
        std::error_code error;
        // Any error, including a missing folder, ends the listing quietly, leaving whatever rows
        // were found.
        for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
            std::error_code typeError;
            const std::string name = entry->path().filename().string();
            // The cheap name test comes first. A type that cannot be read counts as not a regular
            // file, and typeError is dropped.
            if (EndsWithIgnoringCase(name, extension) && entry->is_regular_file(typeError)) names.push_back(name);
        }
        // The folder's own order is arbitrary; take a fixed one so equal names sort alike.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            const DiskImageKind kind = InspectDiskImage((folder / name).string());
            // All .img rows are added before any .bkd rows; the constructor's sort then reorders
            // them.
            m_rows.push_back(Row{{DriveOfImage(name), name, DiskFormatName(kind.format),
                                  kind.system ? kTextSystemDisk : ""}});
        }
    }
}

// The first drive whose value names the image; names compare without regard to case.
std::string CDiskImageManager::DriveOfImage(const std::string& name) const
{
    const std::string value = ImageValue(name);
    for (int drive = 0; drive < kDriveCount; ++drive) {
        // Only the first match is used, so two drives naming one image show the lower letter.
        if (EqualsIgnoringCase(ToForwardSlashes(m_driveValues[drive]), value)) return DriveText(drive);
    }
    return {};
}

void CDiskImageManager::Select(int row)
{
    // Any out-of-range row clears the selection.
    m_selection = row >= 0 && row < static_cast<int>(m_rows.size()) ? row : kNoSelection;
}

void CDiskImageManager::AssignDrive(int drive)
{
    if (drive < 0 || drive >= kDriveCount) return;
    const std::string letter = DriveText(drive);
    for (Row& row : m_rows) {
        // A letter is held by one row at most: it is removed everywhere before being given to the
        // selection. With nothing selected, the drive is simply unassigned.
        if (row.cells[kColumnDrive] == letter) row.cells[kColumnDrive].clear();
    }
    // Overwrites the selected row's earlier letter, so a row also holds at most one drive.
    if (m_selection != kNoSelection) m_rows[m_selection].cells[kColumnDrive] = letter;
}

void CDiskImageManager::ClearAll()
{
    for (Row& row : m_rows) row.cells[kColumnDrive].clear();
}

void CDiskImageManager::SortByColumn(int column)
{
    if (column < 0 || column >= kColumnCount) return;
    // Each column keeps its own direction, which flips on every request.
    m_descending[column] = !m_descending[column];
    Sort(column);
}

void CDiskImageManager::Sort(int column)
{
    std::vector<size_t> order(m_rows.size());
    std::iota(order.begin(), order.end(), size_t{0});
    const bool descending = m_descending[column];
    // Sorts indices rather than rows, so the selected row's new position can be found. Being
    // stable, ties keep their previous order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const int comparison = CompareTexts(m_rows[a].cells[column], m_rows[b].cells[column]);
        return descending ? comparison > 0 : comparison < 0;
    });

    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    int selection = kNoSelection;
    for (size_t i = 0; i < order.size(); ++i) {
        // Moves the selection to the index its row lands at.
        if (static_cast<int>(order[i]) == m_selection) selection = static_cast<int>(i);
        sorted.push_back(std::move(m_rows[order[i]]));
    }
    m_rows = std::move(sorted);
    m_selection = selection;
}

DriveValues CDiskImageManager::AssignedDriveValues() const
{
    DriveValues values;
    for (int drive = 0; drive < kDriveCount; ++drive) {
        const std::string letter = DriveText(drive);
        const auto row = std::find_if(m_rows.begin(), m_rows.end(), [&](const Row& r) { return r.Drive() == letter; });
        // Takes the first row showing the drive's letter. A drive with no row gets the value built
        // from an empty name.
        values[drive] = ImageValue(row != m_rows.end() ? row->Name() : std::string());
    }
    return values;
}

}  // namespace tervane
