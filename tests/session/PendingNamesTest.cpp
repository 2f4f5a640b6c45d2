/*
 * Checks RecognizeFileByType, which sorts one path by its last extension into PendingNames and,
 * for most kinds, stores its folder as the matching directory in Settings. Also checks NamedFiles,
 * which collects named files and applies them in one step. Each table case gives the whole
 * expected PendingNames and a function making the only setting changes allowed against the
 * defaults.
 */
#include "session/PendingNames.h"

#include <gtest/gtest.h>

namespace tervane {
namespace {

const std::string kRoot = "/opt/bk/";

// A file handed over alone, the names it must leave and what it must change in the
// built-in settings (nothing else may change).
struct DropCase {
    const char* name;
    const char* path;
    PendingNames expected;
    // Null when the case leaves the settings at their defaults.
    void (*apply)(Settings&);
};

class RecognizeFileByTypeTest : public testing::TestWithParam<DropCase> {};

TEST_P(RecognizeFileByTypeTest, NamesTheFileByItsExtension)
{
    const DropCase& c = GetParam();
    // Names left from an earlier hand-over are all replaced.
    PendingNames pending{"old.bin", "old.msf", "old.tap", "old.bkscript", "/old.img"};
    Settings settings = DefaultSettings(kRoot);
    Settings expected = settings;
    if (c.apply) c.apply(expected);

    RecognizeFileByType(c.path, pending, settings);
    EXPECT_EQ(pending, c.expected);
    EXPECT_EQ(settings, expected);
}

// Programs, states, tapes and scripts keep only the file name and store the folder, with a
// trailing slash, as their directory. Disk images keep the whole path. Backslashes become slashes
// and a doubled slash is collapsed. ROMs and unknown or missing extensions name nothing.
const DropCase kDrops[] = {
    // Tape-load emulation for a program is the session's to switch on, for the load alone.
    {"ProgramInCapitals", "/home/u/games/LODE.BIN", {.program = "LODE.BIN", .script = kProgramLoadScript},
     [](Settings& s) { s.programsDirectory = "/home/u/games/"; }},
    {"ProgramWithoutFolder", "lode.bin", {.program = "lode.bin", .script = kProgramLoadScript}, nullptr},
    {"ProgramInBackslashFolder", "games\\Lode.Bin", {.program = "Lode.Bin", .script = kProgramLoadScript},
     [](Settings& s) { s.programsDirectory = "games/"; }},
    {"DiskImageByItsWholePath", "/home/u/Img/Game.IMG", {.disk = "/home/u/Img/Game.IMG"}, nullptr},
    {"BkdDiskImage", "x.bkd", {.disk = "x.bkd"}, nullptr},
    {"StateInCapitals", "/home/u/saves/GAME.MSF", {.state = "GAME.MSF"},
     [](Settings& s) { s.memoryDirectory = "/home/u/saves/"; }},
    {"TapeWithBlanks", "/home/u/my tapes/side a.tap", {.tape = "side a.tap"},
     [](Settings& s) { s.tapesDirectory = "/home/u/my tapes/"; }},
    {"WaveTape", "/rec//Side.WaV", {.tape = "Side.WaV"}, [](Settings& s) { s.tapesDirectory = "/rec/"; }},
    {"Script", "/home/u/s/Demo.BkScript", {.script = "Demo.BkScript"},
     [](Settings& s) { s.scriptsDirectory = "/home/u/s/"; }},
    {"LastExtensionCounts", "/t/game.bin.tap", {.tape = "game.bin.tap"}, [](Settings& s) { s.tapesDirectory = "/t/"; }},
    {"Rom", "/home/u/roms/monit10.rom", {}, nullptr},
    {"OtherExtension", "/home/u/readme.txt", {}, nullptr},
    {"NoExtension", "/home/u/bin", {}, nullptr},
    {"DotInFolderOnly", "/home/u/games.bin/lode", {}, nullptr},
    {"Empty", "", {}, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Drops, RecognizeFileByTypeTest, testing::ValuesIn(kDrops),
                         [](const testing::TestParamInfo<DropCase>& testCase) { return std::string(testCase.param.name); });

TEST(RecognizeFileByType, NeverSwitchesTapeLoadEmulationOff)
{
    PendingNames pending;
    Settings settings = DefaultSettings(kRoot);
    settings.emulateTapeLoad = true;
    // A state file opened while the setting is already on must leave it on.
    RecognizeFileByType("/home/u/game.msf", pending, settings);
    EXPECT_TRUE(settings.emulateTapeLoad);
}

TEST(NamedFiles, LeavesDirectoriesNotNamedAsTheyWere)
{
    Settings settings = DefaultSettings(kRoot);
    settings.programsDirectory = "/changed/before/";
    PendingNames pending;
    NamedFiles files;
    files.Name(FileKind::Tape, "/t/a.tap");
    // A file of kind Other changes neither names nor directories, and programsDirectory keeps the
    // value set before.
    files.Name(FileKind::Other, "/r/x.rom");
    files.ApplyTo(pending, settings);

    Settings expected = DefaultSettings(kRoot);
    expected.programsDirectory = "/changed/before/";
    expected.tapesDirectory = "/t/";
    EXPECT_EQ(settings, expected);
    EXPECT_EQ(pending, (PendingNames{.tape = "a.tap"}));
}

}  // namespace
}  // namespace tervane
