// The drives as the configuration file names them, read afresh, and images attached for
// one run.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "floppy/ImageFiles.h"
#include "session/DriveConfiguration.h"
#include "session/IniFile.h"
#include "support/TestPaths.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh temporary directory with an empty Img folder. m_home is that directory
// with a trailing slash, the program directory that every expected path starts with.
class DriveConfigurationTest : public ::testing::Test {
protected:
    DriveConfigurationTest() : m_dir(test::MakeTempDir("tervane-drives")), m_home(m_dir.string() + "/")
    {
        fs::create_directory(m_dir / "Img");
    }
    // The error_code overload of remove_all keeps a failed cleanup from throwing out of the
    // destructor.
    ~DriveConfigurationTest() override
    {
        std::error_code error;
        fs::remove_all(m_dir, error);
    }

    fs::path Ini() const { return m_dir / "tervane.ini"; }

    fs::path m_dir;
    std::string m_home;
};

// Keys match without regard to case (drive d:), backslashes in values become slashes, and each
// value is appended to the program directory. An empty value (C:) gives the same result as a
// missing key (B:).
TEST_F(DriveConfigurationTest, PathsAreTheProgramDirectoryAndTheValues)
{
    test::WriteText(Ini(), "[Options]\nSCDM=no\n[Drives]\nDrive A:=Img\\game.img\nDrive C:=\ndrive d:=Img/other.bkd\n");
    const DrivePaths paths = CConfiguredDrives(m_home).ReadDrivePaths();
    EXPECT_EQ(paths[0], m_home + "Img/game.img");
    EXPECT_EQ(paths[1], m_home) << "a missing key leaves the folder itself: no disk";
    EXPECT_EQ(paths[2], m_home);
    EXPECT_EQ(paths[3], m_home + "Img/other.bkd");
}

TEST_F(DriveConfigurationTest, MissingConfigurationLeavesEveryDriveEmpty)
{
    const DrivePaths paths = CConfiguredDrives(m_home).ReadDrivePaths();
    // With no tervane.ini, every drive comes back as the bare program directory.
    for (const std::string& path : paths) EXPECT_EQ(path, m_home);
}

// Only GAME.IMG exists on disk, so the configured game.img is matched against it without regard to
// case. The path returned carries the name as it is on disk.
TEST_F(DriveConfigurationTest, FileNameInAnotherCaseFindsTheImage)
{
    test::WriteBytes(m_dir / "Img" / "GAME.IMG", std::vector<uint8_t>(512));
    test::WriteText(Ini(), "[Drives]\nDrive A:=Img\\game.img\n");
    EXPECT_EQ(CConfiguredDrives(m_home).ReadDrivePaths()[0], m_home + "Img/GAME.IMG");
}

// The object is const and the file changes between the two calls, so ReadDrivePaths must read the
// file again on each call.
TEST_F(DriveConfigurationTest, AChangedFileIsReadAgainAtTheNextQuestion)
{
    test::WriteText(Ini(), "[Drives]\nDrive B:=Img\\one.img\n");
    const CConfiguredDrives drives(m_home);
    EXPECT_EQ(drives.ReadDrivePaths()[1], m_home + "Img/one.img");
    ASSERT_TRUE(WriteProfileString(Ini().string(), "Drives", "Drive B:", "Img\\two.img"));
    EXPECT_EQ(drives.ReadDrivePaths()[1], m_home + "Img/two.img");
}

// An attached image replaces drive B's configured value, later file edits included, until it is
// detached. Drive A keeps reading the file, and the indices 4 and -1 are refused.
TEST_F(DriveConfigurationTest, AttachedImageHoldsForTheRunAndLeavesTheFileAlone)
{
    const std::string text = "[Drives]\r\nDrive A:=Img\\one.img\r\nDrive B:=Img\\two.img\r\n";
    test::WriteText(Ini(), text);
    CConfiguredDrives drives(m_home);
    const std::string image = (m_dir / "elsewhere.img").string();
    ASSERT_TRUE(drives.AttachImage(1, image));
    EXPECT_EQ(drives.ReadDrivePaths()[1], image);
    EXPECT_EQ(drives.ReadDrivePaths()[0], m_home + "Img/one.img");

    ASSERT_TRUE(WriteProfileString(Ini().string(), "Drives", "Drive B:", "Img\\three.img"));
    EXPECT_EQ(drives.ReadDrivePaths()[1], image) << "the attached image wins over the file";

    drives.DetachImage(1);
    EXPECT_EQ(drives.ReadDrivePaths()[1], m_home + "Img/three.img");

    EXPECT_FALSE(drives.AttachImage(4, image));
    EXPECT_FALSE(drives.AttachImage(-1, image));
}

// The file keeps its comment line and CRLF endings exactly: neither attaching nor reading rewrote
// the configuration.
TEST_F(DriveConfigurationTest, AttachingKeepsTheConfigurationByteForByte)
{
    const std::string text = "; mine\r\n[Drives]\r\nDrive A:=Img\\one.img\r\n";
    test::WriteText(Ini(), text);
    CConfiguredDrives drives(m_home);
    drives.AttachImage(0, (m_dir / "x.img").string());
    drives.ReadDrivePaths();
    EXPECT_EQ(test::ReadText(Ini()), text);
}

// A relative attached path is resolved against the process's current folder, not the program
// directory.
TEST_F(DriveConfigurationTest, AttachedRelativePathIsTakenFromTheCurrentFolder)
{
    CConfiguredDrives drives(m_home);
    ASSERT_TRUE(drives.AttachImage(2, "disks/x.img"));
    EXPECT_EQ(fs::path(drives.ReadDrivePaths()[2]), fs::current_path() / "disks/x.img");
}

// A drive letter text and the index it must give, or -1 when it names no drive.
struct LetterCase {
    const char* text;
    int drive;
};

// Lets googletest show a case as its quoted text in failure messages.
void PrintTo(const LetterCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class DriveLetterTest : public ::testing::TestWithParam<LetterCase> {};

TEST_P(DriveLetterTest, NamesADrive)
{
    EXPECT_EQ(DriveIndexFromLetter(GetParam().text), GetParam().drive) << GetParam().text;
}

// A to D in either case, with or without one trailing colon, give 0 to 3. E, an empty text, a lone
// colon, two letters, a second colon, a digit or '@' give -1.
INSTANTIATE_TEST_SUITE_P(Letters, DriveLetterTest,
                         ::testing::Values(LetterCase{"A", 0}, LetterCase{"b", 1}, LetterCase{"C:", 2},
                                           LetterCase{"d:", 3}, LetterCase{"E", -1}, LetterCase{"", -1},
                                           LetterCase{":", -1}, LetterCase{"AB", -1}, LetterCase{"A::", -1},
                                           LetterCase{"1", -1}, LetterCase{"@", -1}));

}  // namespace
}  // namespace tervane
