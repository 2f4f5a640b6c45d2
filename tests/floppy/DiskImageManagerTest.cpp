// The disk image manager's model: recognising the disk on an image, listing the image
// folder, assigning drive letters, sorting, and writing the "Drives" section on OK.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "floppy/DiskImageManager.h"
#include "floppy/ImageFiles.h"
#include "session/DriveConfiguration.h"
#include "support/TestPaths.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;

using Sector = std::array<uint8_t, kBootSectorSize>;

// Stores the word low byte first. For example, 051414 (0x530C) puts 0x0C at offset and 0x53 at
// offset + 1.
void PutWord(Sector& sector, size_t offset, uint16_t word)
{
    sector[offset] = static_cast<uint8_t>(word);
    sector[offset + 1] = static_cast<uint8_t>(word >> 8);
}

// ---------------------------------------------------------------------------------------
// Recognising an image

struct BootCase {
    // The name becomes the test's name. word0 and word2 go at byte offsets 0 and 2. word400 and
    // word402 go at octal offsets 0400 and 0402, which are bytes 256 and 258.
    const char* name;
    uint16_t word0, word2, word400, word402;
    const char* label;  // from offset 4, with its zero byte
    DiskImageKind kind;
};

// Makes gtest print a failing case by its name rather than as raw bytes.
void PrintTo(const BootCase& c, std::ostream* os) { *os << c.name; }

class BootSectorTest : public ::testing::TestWithParam<BootCase> {};

TEST_P(BootSectorTest, ShowsFormatAndBoot)
{
    const BootCase& c = GetParam();
    Sector sector{};
    PutWord(sector, 0, c.word0);
    PutWord(sector, 2, c.word2);
    // Copies strlen + 1 bytes so the zero byte is included. "ANDOS  " therefore fills bytes 4 to
    // 11, with the zero at byte 11.
    std::memcpy(&sector[4], c.label, std::strlen(c.label) + 1);
    PutWord(sector, 0400, c.word400);
    PutWord(sector, 0402, c.word402);
    EXPECT_EQ(InspectBootSector(sector), c.kind);
}

// Builds the expected pair of disk format and whether the disk is a system (boot) disk.
constexpr DiskImageKind Kind(DiskFormat format, bool system) { return DiskImageKind{format, system}; }

// Per the table, 0123456 at 0400 with 051414 at 0402 is expected as MKDOS, and with 051415 as
// MicroDOS. The label must be "ANDOS" with exactly two blanks and then its zero byte. A first word
// of 0240 marks a system disk, except when the next word is 5.
INSTANTIATE_TEST_SUITE_P(
    Sectors, BootSectorTest,
    ::testing::Values(
        BootCase{"MkDos", 0, 0, 0123456, 051414, "", Kind(DiskFormat::kMkDos, false)},
        BootCase{"MicroDos", 0, 0, 0123456, 051415, "", Kind(DiskFormat::kMicroDos, false)},
        BootCase{"MicroDosMarkBeforeAndosLabel", 0240, 0, 0123456, 0, "ANDOS  ", Kind(DiskFormat::kMicroDos, true)},
        BootCase{"Andos", 0240, 1, 0, 0, "ANDOS  ", Kind(DiskFormat::kAndos, true)},
        BootCase{"AndosInAnyCase", 0, 0, 0, 051414, "andos  ", Kind(DiskFormat::kAndos, false)},
        BootCase{"AndosOneBlank", 0, 0, 0, 0, "ANDOS ", Kind(DiskFormat::kUnknown, false)},
        BootCase{"AndosThreeBlanks", 0, 0, 0, 0, "ANDOS   ", Kind(DiskFormat::kUnknown, false)},
        BootCase{"AndosFollowedByMore", 0, 0, 0, 0, "ANDOS  3.1", Kind(DiskFormat::kUnknown, false)},
        BootCase{"MkDosMarkWithoutDirectoryMark", 0, 0, 0123457, 051414, "", Kind(DiskFormat::kUnknown, false)},
        BootCase{"NopThenFiveDoesNotBoot", 0240, 5, 0123456, 051414, "", Kind(DiskFormat::kMkDos, false)},
        BootCase{"NopThenOtherBoots", 0240, 0405, 0, 0, "", Kind(DiskFormat::kUnknown, true)},
        BootCase{"OtherFirstWordDoesNotBoot", 0241, 0, 0, 0, "", Kind(DiskFormat::kUnknown, false)}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The whole sector is blank, so after "ANDOS" no zero byte ends the label. It runs on to the last
// byte, and the sector is expected to be of unknown format.
TEST(BootSectorTest, LabelWithoutZeroByteRunsToTheEndOfTheSector)
{
    Sector sector;
    sector.fill(' ');
    std::memcpy(&sector[4], "ANDOS", 5);
    EXPECT_EQ(InspectBootSector(sector).format, DiskFormat::kUnknown);
}

TEST(BootSectorTest, FormatNames)
{
    EXPECT_STREQ(DiskFormatName(DiskFormat::kMicroDos), "MicroDOS");
    EXPECT_STREQ(DiskFormatName(DiskFormat::kMkDos), "MKDOS");
    EXPECT_STREQ(DiskFormatName(DiskFormat::kAndos), "ANDOS");
    EXPECT_STREQ(DiskFormatName(DiskFormat::kUnknown), "Unknown format");
}

// ---------------------------------------------------------------------------------------
// The manager on a program directory

class DiskImageManagerTest : public ::testing::Test {
protected:
    // m_home is the temporary folder with a trailing slash, the form the manager is given. The
    // manager lists images only from its "Img" subfolder.
    DiskImageManagerTest() : m_dir(test::MakeTempDir("tervane-images")), m_home(m_dir.string() + "/")
    {
        fs::create_directory(m_dir / "Img");
    }
    ~DiskImageManagerTest() override
    {
        // Uses the error_code overload so that a failed cleanup does not throw from the
        // destructor.
        std::error_code error;
        fs::remove_all(m_dir, error);
    }

    fs::path Ini() const { return m_dir / "tervane.ini"; }

    // The manager as the dialog opens it: on the drive values the configuration file holds.
    CDiskImageManager Open() const { return CDiskImageManager(m_home, ReadDriveValues(Ini().string())); }
    // OK: the assignment written back to the configuration file.
    void Save(const CDiskImageManager& manager) const { WriteDriveValues(Ini().string(), manager.AssignedDriveValues()); }

    // An image whose boot sector is a MKDOS system disk, or an unknown one.
    void AddImage(const std::string& name, bool mkdos = false, size_t size = 2 * kBootSectorSize)
    {
        // The image is all zero bytes unless it is an MKDOS image at least a sector long. Then its
        // first sector gets 0240, 0123456 and 051414, which the boot table expects to read as a
        // system MKDOS disk. A shorter mkdos image stays zero-filled.
        std::vector<uint8_t> bytes(size);
        if (mkdos && size >= kBootSectorSize) {
            Sector sector{};
            PutWord(sector, 0, 0240);
            PutWord(sector, 0400, 0123456);
            PutWord(sector, 0402, 051414);
            std::copy(sector.begin(), sector.end(), bytes.begin());
        }
        test::WriteBytes(m_dir / "Img" / name, bytes);
    }

    // Collects one column's cell text from every row, in the order the manager currently shows
    // them.
    static std::vector<std::string> Column(const CDiskImageManager& manager, int column)
    {
        std::vector<std::string> texts;
        for (const CDiskImageManager::Row& row : manager.Rows()) texts.push_back(row.cells[column]);
        return texts;
    }
    static std::vector<std::string> Names(const CDiskImageManager& manager)
    {
        return Column(manager, CDiskImageManager::kColumnName);
    }
    static int RowOf(const CDiskImageManager& manager, const std::string& name)
    {
        // If the name is not listed, the result equals the number of rows, one past the last row.
        const std::vector<std::string> names = Names(manager);
        return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
    }

    fs::path m_dir;
    std::string m_home;
};

using Texts = std::vector<std::string>;

TEST_F(DiskImageManagerTest, ListsImagesOfBothKindsInAnyCaseSortedByName)
{
    // Only files in Img ending in .img or .bkd, in any case, should be listed. notes.txt,
    // image.img.bak, the folder named folder.img and the image outside Img should not.
    AddImage("b.img");
    AddImage("C.IMG");
    AddImage("a.bkd");
    AddImage("D.Bkd");
    AddImage("notes.txt");
    AddImage("image.img.bak");
    fs::create_directory(m_dir / "Img" / "folder.img");
    test::WriteBytes(m_dir / "elsewhere.img", std::vector<uint8_t>(512));

    const CDiskImageManager manager = Open();
    EXPECT_EQ(Names(manager), (Texts{"a.bkd", "b.img", "C.IMG", "D.Bkd"}));
    EXPECT_EQ(manager.Selection(), CDiskImageManager::kNoSelection);
}

TEST_F(DiskImageManagerTest, MissingImageFolderListsNothing)
{
    // fs::remove can delete Img here only because the fixture leaves it empty until AddImage is
    // called.
    fs::remove(m_dir / "Img");
    EXPECT_TRUE(Open().Rows().empty());
}

TEST_F(DiskImageManagerTest, RowsShowFormatAndBoot)
{
    AddImage("mk.img", true);
    AddImage("blank.img");
    // A file one byte shorter than a boot sector is still listed, but with unknown format and no
    // boot mark.
    AddImage("short.img", false, kBootSectorSize - 1);
    const CDiskImageManager manager = Open();
    EXPECT_EQ(Names(manager), (Texts{"blank.img", "mk.img", "short.img"}));
    EXPECT_EQ(Column(manager, CDiskImageManager::kColumnFormat), (Texts{"Unknown format", "MKDOS", "Unknown format"}));
    EXPECT_EQ(Column(manager, CDiskImageManager::kColumnBoot), (Texts{"", "System", ""}));
}

TEST_F(DiskImageManagerTest, UnreadableImageIsOfUnknownFormat)
{
    // A missing file and a file too short for a boot sector both give the default kind. Exactly
    // one sector is enough to be recognised.
    EXPECT_EQ(InspectDiskImage((m_dir / "none.img").string()), DiskImageKind{});
    AddImage("cut.img", true, kBootSectorSize - 1);
    EXPECT_EQ(InspectDiskImage((m_dir / "Img" / "cut.img").string()), DiskImageKind{});
    AddImage("whole.img", true, kBootSectorSize);
    EXPECT_EQ(InspectDiskImage((m_dir / "Img" / "whole.img").string()), Kind(DiskFormat::kMkDos, true));
}

TEST_F(DiskImageManagerTest, DriveColumnMatchesTheValuesWithoutRegardToCase)
{
    AddImage("GAME.IMG");
    AddImage("tools.bkd");
    AddImage("work.img");
    // The values use either slash and either case for the folder and name. "Img\" names no file
    // and "work.img" lacks the folder, so neither value marks a row.
    test::WriteText(Ini(), "[Drives]\nDrive A:=Img\\game.img\nDrive B:=img/TOOLS.BKD\nDrive C:=Img\\\nDrive D:=work.img\n");
    const CDiskImageManager manager = Open();
    EXPECT_EQ(Names(manager), (Texts{"GAME.IMG", "tools.bkd", "work.img"}));
    EXPECT_EQ(Column(manager, CDiskImageManager::kColumnDrive), (Texts{"A:", "B:", ""}));
    EXPECT_EQ(manager.OpeningDriveValues()[0], "Img\\game.img") << "kept as written";
}

TEST_F(DiskImageManagerTest, AnImageInTwoDrivesShowsTheFirst)
{
    AddImage("one.img");
    // One image is named by two drives; only the earlier letter, B:, appears in its row.
    test::WriteText(Ini(), "[Drives]\nDrive B:=Img\\one.img\nDrive D:=Img\\one.img\n");
    EXPECT_EQ(Column(Open(), CDiskImageManager::kColumnDrive), Texts{"B:"});
}

// ---------------------------------------------------------------------------------------
// Assigning drives

class DiskImageAssignTest : public DiskImageManagerTest {
protected:
    DiskImageAssignTest()
    {
        // Every test starts with three unrecognised images: A: on a.img, B: on b.img, and c.img
        // unassigned.
        for (const char* name : {"a.img", "b.img", "c.img"}) AddImage(name);
        test::WriteText(Ini(), "[Drives]\nDrive A:=Img\\a.img\nDrive B:=Img\\b.img\n");
    }
};

TEST_F(DiskImageAssignTest, LetterMovesToTheSelectedRow)
{
    CDiskImageManager manager = Open();
    manager.Select(RowOf(manager, "c.img"));
    // AssignDrive takes a drive index, 0 for A:. The letter leaves a.img, since a drive holds one
    // image.
    manager.AssignDrive(0);
    EXPECT_EQ(Column(manager, CDiskImageManager::kColumnDrive), (Texts{"", "B:", "A:"}));
}

TEST_F(DiskImageAssignTest, NewLetterReplacesTheRowsOldOne)
{
    CDiskImageManager manager = Open();
    manager.Select(RowOf(manager, "a.img"));
    // a.img trades A: for C:, so one row shows at most one letter and drive A: becomes empty.
    manager.AssignDrive(2);
    EXPECT_EQ(Column(manager, CDiskImageManager::kColumnDrive), (Texts{"C:", "B:", ""}));
}

TEST_F(DiskImageAssignTest, WithoutSelectionTheLetterIsOnlyTakenAway)
{
    CDiskImageManager manager = Open();
    // With only three rows, index 7 leaves nothing selected.
    manager.Select(7);
    EXPECT_EQ(manager.Selection(), CDiskImageManager::kNoSelection);
    // With nothing selected, B: is removed from b.img and given to no row.
    manager.AssignDrive(1);
    EXPECT_EQ(Column(manager, CDiskImageManager::kColumnDrive), (Texts{"A:", "", ""}));
}

TEST_F(DiskImageAssignTest, ClearAllEmptiesEveryDrive)
{
    CDiskImageManager manager = Open();
    manager.ClearAll();
    EXPECT_EQ(Column(manager, CDiskImageManager::kColumnDrive), (Texts{"", "", ""}));
}

TEST_F(DiskImageAssignTest, OkWritesAllFourDrivesAndKeepsTheRestOfTheFile)
{
    // CRLF line ends, comments, trailing spaces and other sections must survive. Lines after the
    // last drive line, such as "; drives end", must stay after the drive lines.
    const std::string text =
        "; my settings\r\n[Options]\r\nCPU speed=1.5  \r\n\r\n[Drives]\r\nDrive A:=Img\\a.img\r\n"
        "Drive B:=Img\\b.img\r\n; drives end\r\n[Directories]\r\nProgram directory=bin\r\n";
    test::WriteText(Ini(), text);
    CDiskImageManager manager = Open();
    manager.Select(RowOf(manager, "a.img"));
    manager.AssignDrive(1);  // A: moves to B:, drive A: is left empty
    Save(manager);
    // All four drives are written with "/" as separator. An empty drive is written as the folder
    // alone, "Img/", and C: and D: go right after B:.
    EXPECT_EQ(test::ReadText(Ini()),
              "; my settings\r\n[Options]\r\nCPU speed=1.5  \r\n\r\n[Drives]\r\nDrive A:=Img/\r\n"
              "Drive B:=Img/a.img\r\nDrive C:=Img/\r\nDrive D:=Img/\r\n; drives end\r\n"
              "[Directories]\r\nProgram directory=bin\r\n");
    // A fresh manager, reading the rewritten file, shows the moved letter.
    EXPECT_EQ(Column(Open(), CDiskImageManager::kColumnDrive), (Texts{"B:", "", ""}));
}

TEST_F(DiskImageAssignTest, CancelWritesNothing)
{
    const std::string text = test::ReadText(Ini());
    {
        // The manager is destroyed without Save being called, so nothing it changed may reach the
        // file.
        CDiskImageManager manager = Open();
        manager.Select(2);
        manager.AssignDrive(3);
        manager.ClearAll();
    }
    EXPECT_EQ(test::ReadText(Ini()), text);
}

// ---------------------------------------------------------------------------------------
// Sorting

class DiskImageSortTest : public DiskImageManagerTest {
protected:
    DiskImageSortTest()
    {
        AddImage("beta.img", true);
        AddImage("Alpha.bkd");
        AddImage("gamma.img", true);
        AddImage("delta.IMG");
        test::WriteText(Ini(), "[Drives]\nDrive A:=Img\\gamma.img\nDrive B:=Img\\Alpha.bkd\n");
    }
};

struct SortCase {
    const char* name;
    // Column indices passed to SortByColumn one after another.
    std::vector<int> clicks;
    Texts names;
};

void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name; }

class DiskImageSortOrderTest : public DiskImageSortTest, public ::testing::WithParamInterface<SortCase> {};

// In the drive column, an empty drive sorts below A:. Descending order is therefore B:, A:, then
// the two empty rows in name order. Rows that compare equal keep their previous order, as the
// format and boot cases show.
TEST_P(DiskImageSortOrderTest, ClicksSortTheRows)
{
    CDiskImageManager manager = Open();
    for (int column : GetParam().clicks) manager.SortByColumn(column);
    EXPECT_EQ(Names(manager), GetParam().names);
}

// Drives: gamma A:, Alpha B:; formats: beta and gamma MKDOS; boot: beta and gamma System.
INSTANTIATE_TEST_SUITE_P(
    Clicks, DiskImageSortOrderTest,
    ::testing::Values(
        SortCase{"Opened", {}, {"Alpha.bkd", "beta.img", "delta.IMG", "gamma.img"}},
        SortCase{"NameFirstClickDescends", {1}, {"gamma.img", "delta.IMG", "beta.img", "Alpha.bkd"}},
        SortCase{"NameSecondClickAscends", {1, 1}, {"Alpha.bkd", "beta.img", "delta.IMG", "gamma.img"}},
        SortCase{"DriveDescends", {0}, {"Alpha.bkd", "gamma.img", "beta.img", "delta.IMG"}},
        SortCase{"DriveAscends", {0, 0}, {"beta.img", "delta.IMG", "gamma.img", "Alpha.bkd"}},
        SortCase{"FormatDescendsKeepingEqualRowsInOrder", {2}, {"Alpha.bkd", "delta.IMG", "beta.img", "gamma.img"}},
        SortCase{"BootAfterNameDescending", {1, 3}, {"gamma.img", "beta.img", "delta.IMG", "Alpha.bkd"}},
        SortCase{"FlagsArePerColumn", {1, 2, 2}, {"gamma.img", "beta.img", "delta.IMG", "Alpha.bkd"}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(DiskImageSortTest, FlagsStartClearedAndToggle)
{
    CDiskImageManager manager = Open();
    // Before any click, no column is marked as sorted descending.
    for (int column = 0; column < CDiskImageManager::kColumnCount; ++column)
        EXPECT_FALSE(manager.IsSortedDescending(column)) << column;
    // The first click on a column sorts it descending and sets only that column's flag.
    manager.SortByColumn(2);
    EXPECT_TRUE(manager.IsSortedDescending(2));
    EXPECT_FALSE(manager.IsSortedDescending(1));
    manager.SortByColumn(2);
    EXPECT_FALSE(manager.IsSortedDescending(2));
}

TEST_F(DiskImageSortTest, SelectionFollowsItsImage)
{
    CDiskImageManager manager = Open();
    // The selection is kept as a row index. After sorting it must point to the row that now holds
    // beta.img, or AssignDrive would give D: to another image.
    manager.Select(RowOf(manager, "beta.img"));
    manager.SortByColumn(1);
    EXPECT_EQ(manager.Rows()[manager.Selection()].Name(), "beta.img");
    manager.AssignDrive(3);
    EXPECT_EQ(manager.Rows()[RowOf(manager, "beta.img")].Drive(), "D:");
}

TEST(DiskImageManagerColumns, Titles)
{
    // Titles by column index; the tests above use 0 for drive, 1 for name, 2 for format and 3 for
    // boot.
    EXPECT_STREQ(CDiskImageManager::ColumnTitle(0), "Drive");
    EXPECT_STREQ(CDiskImageManager::ColumnTitle(1), "Image name");
    EXPECT_STREQ(CDiskImageManager::ColumnTitle(2), "Format");
    EXPECT_STREQ(CDiskImageManager::ColumnTitle(3), "Boot");
}

}  // namespace
}  // namespace tervane
