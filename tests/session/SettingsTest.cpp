/*
 * Checks that LoadSettings turns a CIniFile into Settings for a given program directory. Each
 * table case builds a file with one key, applies the expected change to DefaultSettings and
 * compares whole structs, so a misspelt key or a value landing in the wrong field fails. A second
 * table covers how values are read: yes/no words, case, numeric bounds, and directory values
 * resolved under the root. Tests then read the configuration file shipped in the source tree. They
 * check that it names every key with its built-in value, names the firmware files and empty
 * drives, and matches DefaultConfigurationText byte for byte. The last test shows
 * CRomModuleLocator resolving module paths under the program directory.
 */
#include "session/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "session/IniFile.h"
#include "session/ProgramDirectory.h"
#include "session/RomModuleLocator.h"
#include "support/TestPaths.h"

namespace tervane {
namespace {

// Every directory value is appended straight after this root, so it must end in a slash; for
// example "games" gives "/opt/bk/games/".
const std::string kRoot = "/opt/bk/";

// One key of the file with a value and the settings that value must give (the built-in
// settings with one change), so a misspelt key or a value landing in the wrong field shows.
struct KeyCase {
    // Used as the test name suffix, so it must be a valid identifier and unique within its
    // instantiation.
    const char* name;
    const char* section;
    const char* key;
    const char* text;
    // Applies the one change the key must cause to a copy of the defaults; an empty lambda means
    // the value must leave the settings unchanged.
    void (*apply)(Settings&);
};

class SettingsKeyTest : public testing::TestWithParam<KeyCase> {};

// The file text is "[section]\r\nkey=text\r\n" with CRLF line ends; the whole Settings must
// compare equal, not just the one field.
TEST_P(SettingsKeyTest, AKeyChangesItsSettingOnly)
{
    const KeyCase& c = GetParam();
    const CIniFile file =
        CIniFile::FromText(std::string("[") + c.section + "]\r\n" + c.key + "=" + c.text + "\r\n");
    Settings expected = DefaultSettings(kRoot);
    c.apply(expected);
    EXPECT_EQ(LoadSettings(file, kRoot), expected);
}

// Every key of the file, each with a value different from its built-in one.
const KeyCase kEveryKey[] = {
    {"Speaker", "Options", "Speaker enabled", "no", [](Settings& s) { s.speakerEnabled = false; }},
    {"Covox", "Options", "Covox enabled ", "no", [](Settings& s) { s.covoxEnabled = false; }},
    {"Keyboard", "Options", "Emulate BK Keyboard", "no", [](Settings& s) { s.emulateBkKeyboard = false; }},
    {"Joystick", "Options", "Joystick enabled", "no", [](Settings& s) { s.joystickEnabled = false; }},
    {"Color", "Options", "Run in color mode", "no", [](Settings& s) { s.colorMode = false; }},
    {"Adapt", "Options", "Adapt black & white mode", "yes", [](Settings& s) { s.adaptBlackWhite = true; }},
    {"Scdm", "Options", "SCDM", "yes", [](Settings& s) { s.preserveCurrentMode = true; }},
    {"FullScreen", "Options", "Run in fullscreen mode", "yes", [](Settings& s) { s.fullScreenAtStart = true; }},
    {"ScdmMenu", "Options", "Enable SCDM command in menu", "yes",
     [](Settings& s) { s.preserveModeCommandEnabled = true; }},
    {"TapeLoad", "Options", "Emulate load tape operations", "yes", [](Settings& s) { s.emulateTapeLoad = true; }},
    {"TapeSave", "Options", "Emulate save tape operations", "yes", [](Settings& s) { s.emulateTapeSave = true; }},
    {"TapeStart", "Options", "Tape auto start detection", "no", [](Settings& s) { s.tapeAutoStartDetection = false; }},
    {"TapeEnd", "Options", "Tape auto end detection", "no", [](Settings& s) { s.tapeAutoEndDetection = false; }},
    {"Pause", "Options", "Pause CPU after emulator start", "yes", [](Settings& s) { s.pauseAfterStart = true; }},
    {"StartAddress", "Options", "CPU start address", "100000", [](Settings& s) { s.cpuStartAddress = 32768; }},
    {"Speed", "Options", "CPU speed", "1.5", [](Settings& s) { s.cpuSpeed = 1.5f; }},
    {"SetsPerSecond", "Options", "CPU sets per second", "25", [](Settings& s) { s.cpuSetsPerSecond = 25; }},
    {"Performance", "Options", "Show perfomance string", "no", [](Settings& s) { s.showPerformance = false; }},
    {"AccessViolation", "Options", "Show dialog on access violation", "no",
     [](Settings& s) { s.showAccessViolationDialog = false; }},
    {"Dump", "Options", "Show registers and memory dump", "yes",
     [](Settings& s) { s.showRegistersAndMemoryDump = true; }},
    {"DebugWindow", "Options", "Show debug window", "yes", [](Settings& s) { s.showDebugWindow = true; }},
    {"WindowScale", "Options", "Window scale", "3", [](Settings& s) { s.windowScale = 3; }},
    {"SmoothScaling", "Options", "Smooth scaling", "yes", [](Settings& s) { s.smoothScaling = true; }},
    {"Volume", "Options", "Volume", "40", [](Settings& s) { s.volume = 40; }},
    {"ProgramDir", "Directories", "Program directory", "games",
     [](Settings& s) { s.programsDirectory = kRoot + "games/"; }},
    {"ToolsDir", "Directories", "Tools directory", "t", [](Settings& s) { s.toolsDirectory = kRoot + "t/"; }},
    {"MemoryDir", "Directories", "Memory directory", "m", [](Settings& s) { s.memoryDirectory = kRoot + "m/"; }},
    {"SavesDir", "Directories", "User Saves directory", "u", [](Settings& s) { s.userSavesDirectory = kRoot + "u/"; }},
    {"TapesDir", "Directories", "Tapes directory", "w", [](Settings& s) { s.tapesDirectory = kRoot + "w/"; }},
    {"ScriptsDir", "Directories", "Scripts directory", "s", [](Settings& s) { s.scriptsDirectory = kRoot + "s/"; }},
    {"UseSaves", "Directories", "Use Saves directory as default", "yes",
     [](Settings& s) { s.useSavesDirectoryAsDefault = true; }},
};

// In the table, "CPU start address" is read as octal: "100000" gives 32768. "Covox enabled "
// carries a trailing blank as spelt in the shipped file. The same table is reused to check that
// the shipped file names every key.
INSTANTIATE_TEST_SUITE_P(EveryKey, SettingsKeyTest, testing::ValuesIn(kEveryKey),
                         [](const testing::TestParamInfo<KeyCase>& testCase) { return testCase.param.name; });

// Only "yes", in any case, turns a switch on; "1", "true" and "" count as no. Section and key
// names match in any case, and a key in the wrong section is ignored. "1177777" in octal is 327679
// and keeps its low sixteen bits, 0177777. Sets per second of 0, negative or empty keep the
// built-in value; 2147483647 is cut to kMaxSetsPerSecond, while 1000 stands. Volume 400 gives the
// built-in value and -3 gives 0. Window scale 0 is accepted, but 5 or -1 keep the built-in value.
// Directory values fold backslashes and repeated slashes, may point outside the root with "..",
// and when empty give the root itself.
INSTANTIATE_TEST_SUITE_P(
    Values, SettingsKeyTest,
    testing::Values(
        KeyCase{"YesInCapitals", "Options", "Adapt black & white mode", "YES",
                [](Settings& s) { s.adaptBlackWhite = true; }},
        KeyCase{"OneIsNo", "Options", "Speaker enabled", "1", [](Settings& s) { s.speakerEnabled = false; }},
        KeyCase{"TrueIsNo", "Options", "Speaker enabled", "true", [](Settings& s) { s.speakerEnabled = false; }},
        KeyCase{"EmptyYesNoIsNo", "Options", "Speaker enabled", "", [](Settings& s) { s.speakerEnabled = false; }},
        KeyCase{"CovoxKeyWithoutBlank", "Options", "Covox enabled", "no", [](Settings& s) { s.covoxEnabled = false; }},
        KeyCase{"KeyInOtherCase", "options", "show DEBUG window", "yes", [](Settings& s) { s.showDebugWindow = true; }},
        KeyCase{"UseSavesInOptionsIsNotRead", "Options", "Use Saves directory as default", "yes", [](Settings&) {}},
        KeyCase{"OptionInDirectoriesIsNotRead", "Directories", "SCDM", "yes", [](Settings&) {}},
        KeyCase{"EmptyStartAddressIsZero", "Options", "CPU start address", "", [](Settings&) {}},
        KeyCase{"StartAddressKeepsSixteenBits", "Options", "CPU start address", "1177777",
                [](Settings& s) { s.cpuStartAddress = 0177777; }},
        KeyCase{"EmptySpeedIsZero", "Options", "CPU speed", "", [](Settings& s) { s.cpuSpeed = 0.0f; }},
        KeyCase{"ZeroSetsPerSecondKeepsFifty", "Options", "CPU sets per second", "0", [](Settings&) {}},
        KeyCase{"NegativeSetsPerSecondKeepsFifty", "Options", "CPU sets per second", "-5", [](Settings&) {}},
        KeyCase{"HugeSetsPerSecondIsCappedAtAThousand", "Options", "CPU sets per second", "2147483647",
                [](Settings& s) { s.cpuSetsPerSecond = Settings::kMaxSetsPerSecond; }},
        KeyCase{"ThousandSetsPerSecondStands", "Options", "CPU sets per second", "1000",
                [](Settings& s) { s.cpuSetsPerSecond = 1000; }},
        KeyCase{"EmptySetsPerSecondKeepsFifty", "Options", "CPU sets per second", "", [](Settings&) {}},
        KeyCase{"VolumeAboveTheTopIsFull", "Options", "Volume", "400", [](Settings&) {}},
        KeyCase{"NegativeVolumeIsNone", "Options", "Volume", "-3", [](Settings& s) { s.volume = 0; }},
        KeyCase{"OneSetPerSecond", "Options", "CPU sets per second", "1", [](Settings& s) { s.cpuSetsPerSecond = 1; }},
        KeyCase{"WindowScaleZeroFitsTheWindow", "Options", "Window scale", "0", [](Settings& s) { s.windowScale = 0; }},
        KeyCase{"WindowScaleBeyondFourKeepsTwo", "Options", "Window scale", "5", [](Settings&) {}},
        KeyCase{"NegativeWindowScaleKeepsTwo", "Options", "Window scale", "-1", [](Settings&) {}},
        KeyCase{"BackslashesFoldToOneSlash", "Directories", "Program directory", "bin\\\\",
                [](Settings& s) { s.programsDirectory = kRoot + "bin/"; }},
        KeyCase{"EmptyDirectoryIsTheProgramDirectory", "Directories", "Program directory", "",
                [](Settings& s) { s.programsDirectory = kRoot; }},
        KeyCase{"DirectoryOutsideTheProgramDirectory", "Directories", "Tapes directory", "..\\tapes\\bk/",
                [](Settings& s) { s.tapesDirectory = kRoot + "../tapes/bk/"; }},
        KeyCase{"SlashesFoldToOne", "Directories", "Memory directory", "m//",
                [](Settings& s) { s.memoryDirectory = kRoot + "m/"; }}),
    [](const testing::TestParamInfo<KeyCase>& testCase) { return testCase.param.name; });

// An empty CIniFile yields exactly the defaults, and each built-in folder is the program directory
// plus a fixed subfolder name.
TEST(SettingsTest, BuiltInDirectoriesLieUnderTheProgramDirectory)
{
    const Settings settings = LoadSettings(CIniFile(), kRoot);
    EXPECT_EQ(settings, DefaultSettings(kRoot));
    EXPECT_EQ(settings.programsDirectory, "/opt/bk/bin/");
    EXPECT_EQ(settings.toolsDirectory, "/opt/bk/tools/");
    EXPECT_EQ(settings.memoryDirectory, "/opt/bk/memory/");
    EXPECT_EQ(settings.userSavesDirectory, "/opt/bk/usersaves/");
    EXPECT_EQ(settings.tapesDirectory, "/opt/bk/tapes/");
    EXPECT_EQ(settings.scriptsDirectory, "/opt/bk/scripts/");
}

// 1.5 is exact in a float, so scaling by 1024 gives exactly 1536.
TEST(SettingsTest, ASpeedOfOneAndAHalfIsAFactorOf1536)
{
    const CIniFile file = CIniFile::FromText("[Options]\nCPU speed=1.5\n");
    EXPECT_EQ(static_cast<int>(LoadSettings(file, kRoot).cpuSpeed * 1024), 1536);
}

// --- The shipped configuration file ------------------------------------------------------

std::string ShippedText()
{
    // Opens the file in the source tree; if it is missing, the stream yields an empty string,
    // which the next test rejects with ASSERT_FALSE.
    std::ifstream stream(test::SourceDir() / "data" / kConfigurationFileName, std::ios::binary);
    std::ostringstream content;
    content << stream.rdbuf();
    return content.str();
}

// The search string needs a newline right after "yes", so that line of the shipped file has no
// carriage return, and the Covox key carries its blank before '='.
TEST(ShippedConfigurationTest, NamesEveryKeyWithItsBuiltInValue)
{
    const std::string text = ShippedText();
    ASSERT_FALSE(text.empty());
    const CIniFile file = CIniFile::FromText(text);
    for (const KeyCase& c : kEveryKey) {
        EXPECT_TRUE(file.Find(c.section, c.key).has_value()) << c.section << " / \"" << c.key << "\"";
    }
    EXPECT_NE(text.find("\nCovox enabled =yes\n"), std::string::npos);
    // Parsing the shipped file must give the built-in settings exactly, so the file and
    // DefaultSettings cannot drift apart.
    EXPECT_EQ(LoadSettings(file, kRoot), DefaultSettings(kRoot));
}

TEST(ShippedConfigurationTest, NamesTheFirmwareAndEmptyDrives)
{
    const CIniFile file = CIniFile::FromText(ShippedText());
    // Each module key in the shipped file resolves to a file under "roms/" in the program
    // directory.
    const CRomModuleLocator locator(file, kRoot);
    const std::pair<const char*, const char*> modules[] = {
        {kRomMonitor, "monit10.rom"},  {kRomBasic1, "basic10_1.rom"}, {kRomBasic2, "basic10_2.rom"},
        {kRomBasic3, "basic10_3.rom"}, {kRomFocal, "focal.rom"},      {kRomTests, "tests.rom"},
        {kRomFloppyDriver, "disk_327.rom"}};
    for (const auto& [key, fileName] : modules) {
        EXPECT_EQ(locator.ModulePath(key), kRoot + "roms/" + fileName) << key;
    }
    // Comparing the optional with "" requires every drive key to be present with an empty value; a
    // missing key would fail.
    for (const char* drive : kDriveKeys) EXPECT_EQ(file.Find(kSectionDrives, drive), "") << drive;
}

TEST(ShippedConfigurationTest, IsBuiltIntoTheProgramUnchanged)
{
    // The program's built-in configuration text must be byte-identical to the shipped file; it is
    // the same text FindProgramDirectory writes on first start.
    EXPECT_EQ(DefaultConfigurationText(), ShippedText());
}

// --- Firmware locations ------------------------------------------------------------------

TEST(RomModuleLocatorTest, PathsAreRelativeToTheProgramDirectory)
{
    // The monitor value's backslash becomes a slash, giving kRoot + "firmware/monit10.rom".
    const CRomModuleLocator locator(CIniFile::FromText("[ROM MODULES]\r\n"
                                                       "monitor = firmware\\monit10.rom\r\n"
                                                       "Focal module=\r\n"),
                                    kRoot);
    EXPECT_EQ(locator.ModulePath(kRomMonitor), kRoot + "firmware/monit10.rom");
    // An empty or missing value leaves the directory, which no module can be read from.
    EXPECT_EQ(locator.ModulePath(kRomFocal), kRoot);
    // A module with no key at all also resolves to the bare program directory.
    EXPECT_EQ(locator.ModulePath(kRomTests), kRoot);
}

}  // namespace
}  // namespace tervane
