/*
 * Checks two helpers: DirectoryOfPath, which cuts a path down to its folder, and
 * FindProgramDirectory, which chooses the program directory from a ProgramDirectoryEnvironment and
 * sets it up. The table test shows that DirectoryOfPath turns backslashes into slashes, folds
 * doubled separators, and ends a non-empty result in exactly one slash. The fixture tests give
 * each case its own temporary tree with a bin and a home folder. Each case then sets some of
 * tervaneHome, xdgDataHome or home and checks which folder wins. They also check that the chosen
 * folder gets the default configuration, its subfolders and the demo program, while files already
 * there are left alone.
 */
#include "session/ProgramDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "firmware/BuiltInFirmware.h"
#include "support/TestPaths.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;

// One row of the table: the path passed to DirectoryOfPath and the exact folder string expected
// back.
struct PathCase {
    const char* path;
    const char* directory;
};

class DirectoryOfPathTest : public testing::TestWithParam<PathCase> {};

TEST_P(DirectoryOfPathTest, EndsInOneSlashOrIsEmpty)
{
    EXPECT_EQ(DirectoryOfPath(GetParam().path), GetParam().directory);
}

// "a//game.bin" folds the double slash to give "a/". The literal "..\\bk\\\\x.tap" holds single
// and doubled backslashes, and these become "../bk/". "tapes/" already ends in a slash and comes
// back whole. A path with no separator, or an empty path, gives "".
INSTANTIATE_TEST_SUITE_P(Cases, DirectoryOfPathTest,
                         testing::Values(PathCase{"/home/u/game.bin", "/home/u/"},
                                         PathCase{"game.bin", ""}, PathCase{"", ""},
                                         PathCase{"/game.bin", "/"}, PathCase{"a//game.bin", "a/"},
                                         PathCase{"tapes/", "tapes/"},
                                         PathCase{"autorun\\monitor_load.bkscript", "autorun/"},
                                         PathCase{"..\\bk\\\\x.tap", "../bk/"}));

// A fake environment in a fresh folder: a home, a data home and the executable's folder.
class ProgramDirectoryTest : public testing::Test {
protected:
    // Only the executable folder and the home exist after this; tervaneHome and xdgDataHome are
    // not set here, so each test chooses which candidates are present.
    void SetUp() override
    {
        m_root = test::MakeTempDir("tervane-home");
        m_environment.executableDirectory = (m_root / "bin").string();
        m_environment.home = (m_root / "home").string();
        fs::create_directories(m_environment.executableDirectory);
        fs::create_directories(m_environment.home);
    }
    // Removes the whole tree, so no configuration or laid-out folder from one test is seen by the
    // next.
    void TearDown() override { fs::remove_all(m_root); }

    // Creates the folder first, because the stream cannot open a file in a missing folder. An
    // empty text still creates the file, and that file alone makes the executable folder count as
    // a portable copy.
    void PutConfiguration(const fs::path& directory, const std::string& text)
    {
        fs::create_directories(directory);
        std::ofstream(directory / kConfigurationFileName, std::ios::binary) << text;
    }

    // Reads the file byte for byte in binary mode; a missing file yields an empty string instead
    // of failing the test.
    static std::string ReadText(const fs::path& path)
    {
        std::ifstream stream(path, std::ios::binary);
        std::ostringstream content;
        content << stream.rdbuf();
        return content.str();
    }

    fs::path m_root;
    ProgramDirectoryEnvironment m_environment;
};

// tervaneHome wins even over a configured executable folder. Its trailing "//" comes back as one
// slash, and the data home is never created when an earlier candidate is chosen.
TEST_F(ProgramDirectoryTest, TervaneHomeComesFirst)
{
    PutConfiguration(m_environment.executableDirectory, "");
    m_environment.tervaneHome = (m_root / "portable//").string();
    m_environment.xdgDataHome = (m_root / "data").string();
    EXPECT_EQ(FindProgramDirectory(m_environment), (m_root / "portable").string() + "/");
    EXPECT_FALSE(fs::exists(m_root / "data"));
}

TEST_F(ProgramDirectoryTest, ExecutableFolderWithConfigurationIsAPortableCopy)
{
    PutConfiguration(m_environment.executableDirectory, "");
    m_environment.xdgDataHome = (m_root / "data").string();
    EXPECT_EQ(FindProgramDirectory(m_environment), m_environment.executableDirectory + "/");
    EXPECT_FALSE(fs::exists(m_root / "data"));
}

// No configuration exists anywhere, so the data home's "tervane" folder is created and filled with
// the built-in configuration text, every folder the file dialogs use, and bin/DEMO.BIN.
TEST_F(ProgramDirectoryTest, FirstStartLaysOutTheDataHome)
{
    m_environment.xdgDataHome = (m_root / "data").string();
    const std::string directory = FindProgramDirectory(m_environment);
    EXPECT_EQ(directory, (m_root / "data" / "tervane").string() + "/");
    EXPECT_EQ(ReadText(fs::path(directory) / kConfigurationFileName), DefaultConfigurationText());
    for (const char* folder : {"bin", "tools", "memory", "usersaves", "tapes", "scripts", "roms", "Img"}) {
        EXPECT_TRUE(fs::is_directory(fs::path(directory) / folder)) << folder;
    }
    EXPECT_EQ(ReadText(fs::path(directory) / "bin/DEMO.BIN"), DemoProgramFile());
}

// A second call on a laid-out folder returns the same string, ending in a slash. A DEMO.BIN the
// user has overwritten is not replaced.
TEST_F(ProgramDirectoryTest, ProgramDirectoryMadeByHandGetsWhatIsMissingAndKeepsTheRest)
{
    // A $TERVANE_HOME with only a configuration file: the file dialogs need their folders and
    // opening a program file needs the start-up script; the user's file stays as it is.
    PutConfiguration(m_root / "made", "[Options]\nSCDM=yes\n");
    fs::create_directories(m_root / "made" / "bin");
    std::ofstream(m_root / "made" / "bin" / "GAME.BIN", std::ios::binary) << "game";
    m_environment.tervaneHome = (m_root / "made").string();
    const fs::path directory = FindProgramDirectory(m_environment);
    EXPECT_EQ(ReadText(directory / kConfigurationFileName), "[Options]\nSCDM=yes\n");
    EXPECT_TRUE(fs::is_directory(directory / "memory"));
    EXPECT_TRUE(fs::is_regular_file(directory / "scripts/autorun/monitor_load.bkscript"));
    // The demonstration program joins the user's programs; one of the user's own under its
    // name stays.
    EXPECT_EQ(ReadText(directory / "bin/DEMO.BIN"), DemoProgramFile());
    EXPECT_EQ(ReadText(directory / "bin/GAME.BIN"), "game");
    std::ofstream(directory / "bin/DEMO.BIN", std::ios::binary) << "mine";
    EXPECT_EQ(FindProgramDirectory(m_environment), directory.string());
    EXPECT_EQ(ReadText(directory / "bin/DEMO.BIN"), "mine");
}

TEST_F(ProgramDirectoryTest, LaterStartsKeepTheUsersConfiguration)
{
    m_environment.xdgDataHome = (m_root / "data").string();
    PutConfiguration(m_root / "data" / "tervane", "[Options]\nSCDM=yes\n");
    EXPECT_EQ(FindProgramDirectory(m_environment), (m_root / "data" / "tervane").string() + "/");
    EXPECT_EQ(ReadText(m_root / "data" / "tervane" / kConfigurationFileName), "[Options]\nSCDM=yes\n");
}

// An empty xdgDataHome and a relative one are both ignored, so the data home falls back to home +
// "/.local/share".
TEST_F(ProgramDirectoryTest, DataHomeDefaultsToLocalShareInHome)
{
    for (const char* dataHome : {"", "relative/data"}) {
        m_environment.xdgDataHome = dataHome;
        const std::string directory = FindProgramDirectory(m_environment);
        EXPECT_EQ(directory, m_environment.home + "/.local/share/tervane/") << dataHome;
        EXPECT_TRUE(fs::exists(fs::path(directory) / kConfigurationFileName));
    }
}

// With no home, tervaneHome or data home, the executable folder is chosen even though it holds no
// configuration file.
TEST_F(ProgramDirectoryTest, WithoutAnyHomeTheExecutableFolderServes)
{
    m_environment.home.clear();
    EXPECT_EQ(FindProgramDirectory(m_environment), m_environment.executableDirectory + "/");
}

}  // namespace
}  // namespace tervane
