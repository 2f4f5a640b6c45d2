/*
 * Tests ParseCommandLine. From a working folder and an argument list, it returns an action
 * (Continue, Help or Error), a message, the named files split into a name and a folder per kind,
 * the disks, and any bare files of unknown kind. Two tables drive the parameterized cases, one for
 * starts and one for stops. Later tests cover CommandLineOf, which turns argv into a CommandLine.
 * They also cover the hand-over text, which ToHandOverText writes and FromHandOverText reads back.
 * A CommandLine that comes back from it parses with the sending instance's folder.
 */
#include "desktop/CommandLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/TestPaths.h"

namespace tervane {
namespace {

using Arguments = std::vector<std::string>;

// Relative paths resolve against this folder, so "games/x.IMG" becomes "/home/u/games/x.IMG".
const std::string kWorkingDirectory = "/home/u";

// The files that a program file names: the program and the start-up script, and the
// program's folder when the path has one.
NamedFiles Program(const std::string& name, std::optional<std::string> folder)
{
    // A path with no folder passes std::nullopt, which leaves programsDirectory unset;
    // AfterDoubleDashAllFiles relies on this.
    return {.names = {.program = name, .script = kProgramLoadScript}, .programsDirectory = std::move(folder)};
}

// name becomes the gtest parameter name through the lambda at INSTANTIATE_TEST_SUITE_P, so each
// name must be unique and use only letters and digits.
struct StartCase {
    const char* name;
    Arguments arguments;
    NamedFiles expected;
};

class CommandLineStartTest : public testing::TestWithParam<StartCase> {};

TEST_P(CommandLineStartTest, NamesTheFiles)
{
    const CommandLineResult result = ParseCommandLine({kWorkingDirectory, GetParam().arguments});
    // The message is printed on failure to show why parsing did not continue.
    EXPECT_EQ(result.action, CommandLineAction::Continue) << result.message;
    EXPECT_EQ(result.files, GetParam().expected);
}

// Every kind except disks splits its path into a bare name and a folder that keeps its trailing
// slash. A bare disk is kept as one full path, and a bare .rom or unknown file names nothing.
// LaterWithoutFolderKeepsFolder shows that a later name with no folder leaves the earlier folder
// in place.
const StartCase kStarts[] = {
    {"Nothing", {}, {}},
    // Each option in its forms.
    {"BinShort", {"-b", "/g/LODE.BIN"}, Program("LODE.BIN", "/g/")},
    {"BinLong", {"--bin", "/g/lode.bin"}, Program("lode.bin", "/g/")},
    {"BinLongJoined", {"--bin=/g/lode.bin"}, Program("lode.bin", "/g/")},
    {"BinShortJoined", {"-b/g/lode.bin"}, Program("lode.bin", "/g/")},
    {"StateShort", {"-m", "/saves/Game.msf"}, {.names = {.state = "Game.msf"}, .memoryDirectory = "/saves/"}},
    {"StateLong", {"--state", "/saves/Game.msf"}, {.names = {.state = "Game.msf"}, .memoryDirectory = "/saves/"}},
    {"ScriptShort", {"-s", "/sc/demo.bkscript"}, {.names = {.script = "demo.bkscript"}, .scriptsDirectory = "/sc/"}},
    {"ScriptLong",
     {"--script", "/sc/demo.bkscript"},
     {.names = {.script = "demo.bkscript"}, .scriptsDirectory = "/sc/"}},
    {"TapeShort", {"-t", "/t/side.tap"}, {.names = {.tape = "side.tap"}, .tapesDirectory = "/t/"}},
    {"TapeLongWave", {"--tape", "/t/Side.WAV"}, {.names = {.tape = "Side.WAV"}, .tapesDirectory = "/t/"}},
    // An option's file is taken whatever its extension; the option says what it is.
    {"OptionOverExtension", {"-m", "/t/odd.tap"}, {.names = {.state = "odd.tap"}, .memoryDirectory = "/t/"}},
    // Bare files go by their extension, in any case.
    {"BareProgram", {"/g/GAME.Bin"}, Program("GAME.Bin", "/g/")},
    {"BareState", {"/saves/A.MSF"}, {.names = {.state = "A.MSF"}, .memoryDirectory = "/saves/"}},
    {"BareTape", {"/t/x.Tap"}, {.names = {.tape = "x.Tap"}, .tapesDirectory = "/t/"}},
    {"BareWave", {"/t/x.wav"}, {.names = {.tape = "x.wav"}, .tapesDirectory = "/t/"}},
    {"BareScript", {"/sc/X.BKSCRIPT"}, {.names = {.script = "X.BKSCRIPT"}, .scriptsDirectory = "/sc/"}},
    {"BareDiskFromWorkingFolder", {"games/x.IMG"}, {.names = {.disk = "/home/u/games/x.IMG"}}},
    {"BareRomIgnored", {"/roms/monit10.rom"}, {}},
    {"BareOtherIgnored", {"notes.txt"}, {}},
    {"DashAloneIsAFile", {"-"}, {}},
    {"AfterDoubleDashAllFiles", {"--", "-odd.bin", "--help"}, Program("-odd.bin", std::nullopt)},
    // Bare files and options add up; each kind keeps its own name.
    {"Mixed",
     {"-m", "/a/s.msf", "/t/x.tap", "--script", "/sc/y.bkscript"},
     {.names = {.state = "s.msf", .tape = "x.tap", .script = "y.bkscript"},
      .memoryDirectory = "/a/",
      .tapesDirectory = "/t/",
      .scriptsDirectory = "/sc/"}},
    // A later file of a kind replaces an earlier one, whatever the form.
    {"LaterWins",
     {"-m", "/a/one.msf", "--state=/b/two.msf"},
     {.names = {.state = "two.msf"}, .memoryDirectory = "/b/"}},
    {"LaterBareWins", {"-t", "/a/one.tap", "/b/two.wav"}, {.names = {.tape = "two.wav"}, .tapesDirectory = "/b/"}},
    {"LaterWithoutFolderKeepsFolder",
     {"-m", "/a/one.msf", "-m", "two.msf"},
     {.names = {.state = "two.msf"}, .memoryDirectory = "/a/"}},
    // A program sets the start-up script: a script after it replaces that script, one
    // before it is replaced (its folder stays the Scripts directory).
    {"ScriptAfterProgram",
     {"-b", "/g/x.bin", "-s", "/sc/my.bkscript"},
     {.names = {.program = "x.bin", .script = "my.bkscript"},
      .programsDirectory = "/g/",
      .scriptsDirectory = "/sc/"}},
    {"ScriptBeforeProgram",
     {"-s", "/sc/my.bkscript", "-b", "/g/x.bin"},
     {.names = {.program = "x.bin", .script = kProgramLoadScript},
      .programsDirectory = "/g/",
      .scriptsDirectory = "/sc/"}},
    // Paths keep their case and their blanks.
    {"Blanks", {"-b", "/home/u/my games/Lode Runner.bin"}, Program("Lode Runner.bin", "/home/u/my games/")},
    {"NoFolderKeepsCase", {"-m", "Game.Msf"}, {.names = {.state = "Game.Msf"}}},
    // A relative folder is taken from the working folder.
    {"RelativeFolder",
     {"-t", "tapes/side a.tap"},
     {.names = {.tape = "side a.tap"}, .tapesDirectory = "/home/u/tapes/"}},
    {"ParentFolder", {"../x.bin"}, Program("x.bin", "/home/u/../")},
};

// gtest takes suite names only from letters, digits and underscores, so each case's name is used
// as written.
INSTANTIATE_TEST_SUITE_P(Starts, CommandLineStartTest, testing::ValuesIn(kStarts),
                         [](const testing::TestParamInfo<StartCase>& testCase) { return std::string(testCase.param.name); });

TEST(CommandLine, BareFilesOfUnknownKindsAreListedForAMessage)
{
    // Unknown files keep their order. The relative notes.txt gains the working folder and the
    // absolute ROM path is kept as given, while x.bin is parsed normally.
    const CommandLineResult result = ParseCommandLine({kWorkingDirectory, {"notes.txt", "/r/monit10.rom", "/g/x.bin"}});
    EXPECT_EQ(result.action, CommandLineAction::Continue);
    EXPECT_EQ(result.unknownFiles, (std::vector<std::string>{"/home/u/notes.txt", "/r/monit10.rom"}));
    EXPECT_EQ(result.files, Program("x.bin", "/g/"));
}

TEST(CommandLine, RelativeFolderStaysRelativeWithoutWorkingFolder)
{
    // With an empty working folder there is nothing to prefix, so "games/" stays relative.
    const CommandLineResult result = ParseCommandLine({"", {"-b", "games/x.bin"}});
    EXPECT_EQ(result.files, Program("x.bin", "games/"));
}

struct StopCase {
    const char* name;
    Arguments arguments;
    CommandLineAction action;
    const char* mentioned;  // what the error message must name
};

class CommandLineStopTest : public testing::TestWithParam<StopCase> {};

TEST_P(CommandLineStopTest, Stops)
{
    const StopCase& c = GetParam();
    const CommandLineResult result = ParseCommandLine({kWorkingDirectory, c.arguments});
    EXPECT_EQ(result.action, c.action);
    // An error message must quote the argument that caused it and stay on one line. Help leaves
    // the message empty.
    if (c.action == CommandLineAction::Error) {
        EXPECT_NE(result.message.find(c.mentioned), std::string::npos) << result.message;
        EXPECT_EQ(result.message.find('\n'), std::string::npos) << "one line: " << result.message;
    } else {
        EXPECT_EQ(result.message, "");
    }
}

// Option names match whole and by case: "-B" and the prefix "--bi" are refused. Help wins whether
// it comes after files or before an unknown option. The disk letter is checked before the file, so
// "E" is named even with /dev/null. An unreadable disk path is named in full.
const StopCase kStops[] = {
    {"HelpShort", {"-h"}, CommandLineAction::Help, ""},
    {"HelpLong", {"--help"}, CommandLineAction::Help, ""},
    {"HelpAfterOtherOptions", {"-b", "/g/x.bin", "/t/a.tap", "-h"}, CommandLineAction::Help, ""},
    {"HelpBeforeUnknownOption", {"--help", "-x"}, CommandLineAction::Help, ""},
    {"UnknownShort", {"-x"}, CommandLineAction::Error, "'-x'"},
    {"UnknownLong", {"--bogus=1"}, CommandLineAction::Error, "'--bogus=1'"},
    {"WindowsSwitchLetter", {"-B", "/g/x.bin"}, CommandLineAction::Error, "'-B'"},
    {"LongOptionPrefixOnly", {"--bi", "/g/x.bin"}, CommandLineAction::Error, "'--bi'"},
    {"UnknownAfterFiles", {"-m", "/a/s.msf", "-q"}, CommandLineAction::Error, "'-q'"},
    {"MissingFileShort", {"-b"}, CommandLineAction::Error, "'-b'"},
    {"MissingFileLong", {"/t/a.tap", "--tape"}, CommandLineAction::Error, "'--tape'"},
    {"HelpWithFile", {"--help=x"}, CommandLineAction::Error, "'--help=x'"},
    {"DiskWithoutFile", {"--disk", "A"}, CommandLineAction::Error, "'--disk'"},
    {"DiskBadLetter", {"--disk", "E", "/dev/null"}, CommandLineAction::Error, "'E'"},
    {"DiskUnreadable", {"--disk", "B", "/no/such/disk.img"}, CommandLineAction::Error, "/no/such/disk.img"},
};

INSTANTIATE_TEST_SUITE_P(Stops, CommandLineStopTest, testing::ValuesIn(kStops),
                         [](const testing::TestParamInfo<StopCase>& testCase) { return std::string(testCase.param.name); });

TEST(CommandLine, HelpNamesEveryOption)
{
    const std::string help = HelpText();
    for (const char* option : {"-h, --help", "-b, --bin FILE", "-m, --state FILE", "-s, --script FILE",
                               "-t, --tape FILE", "Usage: tervane"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
}

TEST(CommandLine, DisksAreTakenFromTheCommandLinesFolder)
{
    // Real files are created because --disk refuses a path it cannot read (see DiskUnreadable).
    const std::filesystem::path dir = test::MakeTempDir("tervane-disks");
    std::ofstream(dir / "game.img") << "disk";
    std::ofstream(dir / "data.bkd") << "disk";
    const CommandLineResult result = ParseCommandLine(
        {dir.string(), {"--disk", "a:", "game.img", "-b", "x.bin", "--disk", "D", (dir / "data.bkd").string()}});
    ASSERT_EQ(result.action, CommandLineAction::Continue) << result.message;
    EXPECT_EQ(result.disks,
              (std::vector<NamedDisk>{{0, dir.string() + "/game.img"}, {3, (dir / "data.bkd").string()}}));
    EXPECT_EQ(result.files.names.program, "x.bin");
    std::filesystem::remove_all(dir);
}

TEST(CommandLine, CommandLineOfSkipsTheProgramName)
{
    const char* argv[] = {"/usr/bin/tervane", "-b", "my game.bin"};
    // argv[0] is dropped, and "my game.bin" stays one argument with its blank.
    const CommandLine commandLine = CommandLineOf(3, argv);
    EXPECT_EQ(commandLine.arguments, (Arguments{"-b", "my game.bin"}));
    EXPECT_EQ(commandLine.workingDirectory, std::filesystem::current_path().string());
}

class HandOverRoundTripTest : public testing::TestWithParam<CommandLine> {};

TEST_P(HandOverRoundTripTest, ComesBackWhole)
{
    // Every CommandLine below must come back equal, field for field.
    const std::optional<CommandLine> back = FromHandOverText(ToHandOverText(GetParam()));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, GetParam());
}

// The values cover an empty list, an empty folder, blanks, quotes and backslashes, empty and
// whitespace-only words, tabs and line breaks, shell characters that must stay literal, and
// non-ASCII UTF-8 in both folder and file.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, HandOverRoundTripTest,
    testing::Values(CommandLine{"/home/u", {}}, CommandLine{"", {"-b", "x.bin"}},
                    CommandLine{"/home/my dir", {"-b", "/home/my dir/Lode Runner.bin", "--tape=a b.tap"}},
                    CommandLine{"/h", {"it's.bin", "'", "''", "\"quoted\".msf", "back\\slash\\", "\\'"}},
                    CommandLine{"/h", {"", " lead and trail ", "tab\there", "line\nbreak", "cr\r"}},
                    CommandLine{"/h", {"$HOME", "*.bin", "~", "a;b", "`x`", "%f"}},
                    CommandLine{"/home/u/игры", {"Лодранер.bin"}}));

TEST(HandOver, ReadsAHandWrittenText)
{
    // Words split on blanks and tabs, single quotes group a word, a backslash keeps a blank, and
    // the trailing newline is dropped. The first word becomes the working folder.
    const std::optional<CommandLine> commandLine = FromHandOverText("  /home/u\t-b 'my game.bin'  a\\ b.tap\n");
    ASSERT_TRUE(commandLine.has_value());
    EXPECT_EQ(*commandLine, (CommandLine{"/home/u", {"-b", "my game.bin", "a b.tap"}}));
}

TEST(HandOver, RefusesWhatIsNoHandOver)
{
    // The folder plus kMaxHandOverWords arguments makes one word more than the limit, and that
    // text must be refused.
    const std::string manyWords = [] {
        std::string text = "/home/u";
        for (size_t i = 0; i < kMaxHandOverWords; ++i) text += " x.bin";
        return text;
    }();
    // Refused are: empty and blank-only text, an unclosed quote, a dangling backslash, a relative
    // folder, a word with a zero byte inside, and a word one byte over kMaxHandOverWordBytes.
    for (const std::string& text :
         {std::string(), std::string("  \n "), std::string("'/home/u' 'open.bin"), std::string("'/home/u' trailing\\"),
          // What another process may send on purpose: a folder to climb from, a zero byte
          // that would cut a path short, a word longer than any path, words without end.
          std::string("home/u x.bin"), std::string("/home/u 'x.bin\0/etc/passwd'", 27),
          "/home/u '" + std::string(kMaxHandOverWordBytes + 1, 'a') + "'", manyWords}) {
        EXPECT_FALSE(FromHandOverText(text).has_value()) << text.substr(0, 40);
    }
    // A word of exactly kMaxHandOverWordBytes is still accepted, so the limit is inclusive.
    EXPECT_TRUE(FromHandOverText("/home/u '" + std::string(kMaxHandOverWordBytes, 'a') + "'").has_value());
}

// A second instance started in another folder: its relative paths are its own folder's.
TEST(HandOver, RelativePathsComeFromTheSendersFolder)
{
    // The sender's folder includes a blank, so the round trip and the later resolution of "tapes/"
    // are both tested on it.
    const std::optional<CommandLine> received =
        FromHandOverText(ToHandOverText({"/home/other user", {"-t", "tapes/side a.tap"}}));
    ASSERT_TRUE(received.has_value());
    const CommandLineResult result = ParseCommandLine(*received);
    EXPECT_EQ(result.files,
              (NamedFiles{.names = {.tape = "side a.tap"}, .tapesDirectory = "/home/other user/tapes/"}));
}

}  // namespace
}  // namespace tervane
