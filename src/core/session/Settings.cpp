/*
 * Builds the start-up Settings from the configuration file by starting from the built-in values
 * and letting each key that is present replace one. Directory keys are joined onto the program
 * directory. The yes/no options that menus toggle are read through one table, which pairs each
 * OptionId with its section, key and Settings member, so loading and KeyOf look at the same rows.
 * The remaining options are read one by one. The numeric ones are then forced back into a usable
 * range.
 */
#include "session/Settings.h"

#include <algorithm>

#include "session/IniFile.h"
#include "session/ProgramDirectory.h"

namespace tervane {

namespace {

// A directory value is relative to the program directory; an empty one is the program
// directory itself.
std::string ReadDirectory(const CIniFile& file, const char* key, const std::string& programDirectory,
                          const std::string& defaultValue)
{
    // A missing key keeps the default. A key that is present but empty still counts as a value and
    // yields the program directory itself.
    const std::optional<std::string> value = file.Find(kSectionDirectories, key);
    // The value is always appended to the program directory, so even a value that looks absolute
    // is taken as a folder under it.
    return value ? WithOneTrailingSlash(programDirectory + ToForwardSlashes(*value)) : defaultValue;
}

}  // namespace

std::span<const OptionKey> OptionKeys()
{
    // The array is static, so the span returned below stays valid for the whole run. Its order is
    // the order in which LoadSettings reads the options.
    static constexpr OptionKey kKeys[] = {
        {OptionId::Speaker, kSectionOptions, "Speaker enabled", &Settings::speakerEnabled},
        {OptionId::Covox, kSectionOptions, "Covox enabled ", &Settings::covoxEnabled},
        {OptionId::NaturalKeyboard, kSectionOptions, "Natural keyboard", &Settings::naturalKeyboard},
        {OptionId::EmulateBkKeyboard, kSectionOptions, "Emulate BK Keyboard", &Settings::emulateBkKeyboard},
        {OptionId::Joystick, kSectionOptions, "Joystick enabled", &Settings::joystickEnabled},
        {OptionId::ColorMode, kSectionOptions, "Run in color mode", &Settings::colorMode},
        {OptionId::AdaptiveBW, kSectionOptions, "Adapt black & white mode", &Settings::adaptBlackWhite},
        {OptionId::PreserveMode, kSectionOptions, "SCDM", &Settings::preserveCurrentMode},
        {OptionId::EmulateTapeLoad, kSectionOptions, "Emulate load tape operations", &Settings::emulateTapeLoad},
        {OptionId::EmulateTapeSave, kSectionOptions, "Emulate save tape operations", &Settings::emulateTapeSave},
        {OptionId::UseSavesDirectory, kSectionDirectories, "Use Saves directory as default",
         &Settings::useSavesDirectoryAsDefault},
        {OptionId::ShowPerformance, kSectionOptions, "Show perfomance string", &Settings::showPerformance},
        {OptionId::ShowRegistersAndMemoryDump, kSectionOptions, "Show registers and memory dump",
         &Settings::showRegistersAndMemoryDump},
        {OptionId::ShowDebugWindow, kSectionOptions, "Show debug window", &Settings::showDebugWindow},
        {OptionId::ShowToolBar, kSectionOptions, "Show toolbar", &Settings::showToolBar},
        {OptionId::ShowStatusBar, kSectionOptions, "Show status bar", &Settings::showStatusBar},
        {OptionId::SmoothScaling, kSectionOptions, kKeySmoothScaling, &Settings::smoothScaling},
    };
    return kKeys;
}

const OptionKey& KeyOf(OptionId option)
{
    // A linear search over the table's 17 rows, matching on the option field alone.
    for (const OptionKey& key : OptionKeys()) {
        if (key.option == option) return key;
    }
    // Returning the first row, the speaker's, lets the function hand back a reference on every
    // path.
    return OptionKeys().front();  // every option has its row; this is never reached
}

// The program directory is expected to end in '/', so each folder here ends in exactly one '/'.
// Every other field keeps its member initializer.
Settings DefaultSettings(const std::string& programDirectory)
{
    Settings settings;
    settings.programsDirectory = programDirectory + "bin/";
    settings.toolsDirectory = programDirectory + "tools/";
    settings.memoryDirectory = programDirectory + "memory/";
    settings.userSavesDirectory = programDirectory + "usersaves/";
    settings.tapesDirectory = programDirectory + "tapes/";
    settings.scriptsDirectory = programDirectory + "scripts/";
    return settings;
}

Settings LoadSettings(const CIniFile& file, const std::string& programDirectory)
{
    // Starting from the defaults lets every read below pass the current value as its fallback, so
    // a missing key changes nothing.
    Settings s = DefaultSettings(programDirectory);
    const std::string& root = programDirectory;

    s.programsDirectory = ReadDirectory(file, "Program directory", root, s.programsDirectory);
    s.toolsDirectory = ReadDirectory(file, "Tools directory", root, s.toolsDirectory);
    s.memoryDirectory = ReadDirectory(file, "Memory directory", root, s.memoryDirectory);
    s.userSavesDirectory = ReadDirectory(file, "User Saves directory", root, s.userSavesDirectory);
    s.tapesDirectory = ReadDirectory(file, "Tapes directory", root, s.tapesDirectory);
    s.scriptsDirectory = ReadDirectory(file, "Scripts directory", root, s.scriptsDirectory);

    // Each row writes through its member pointer, with that member's built-in value as the
    // fallback.
    for (const OptionKey& option : OptionKeys())
        s.*option.member = file.ReadYesNo(option.section, option.key, s.*option.member);

    const char* options = kSectionOptions;
    s.fullScreenAtStart = file.ReadYesNo(options, "Run in fullscreen mode", s.fullScreenAtStart);
    s.preserveModeCommandEnabled =
        file.ReadYesNo(options, "Enable SCDM command in menu", s.preserveModeCommandEnabled);
    s.tapeAutoStartDetection = file.ReadYesNo(options, "Tape auto start detection", s.tapeAutoStartDetection);
    s.tapeAutoEndDetection = file.ReadYesNo(options, "Tape auto end detection", s.tapeAutoEndDetection);
    s.pauseAfterStart = file.ReadYesNo(options, "Pause CPU after emulator start", s.pauseAfterStart);
    // The octal value is narrowed to the 16-bit start address. The default 0 leaves the choice to
    // the machine variant.
    s.cpuStartAddress = static_cast<uint16_t>(file.ReadOctal(options, "CPU start address", s.cpuStartAddress));
    s.cpuSpeed = file.ReadReal(options, "CPU speed", s.cpuSpeed);
    s.cpuSetsPerSecond = file.ReadInteger(options, "CPU sets per second", s.cpuSetsPerSecond);
    // The count divides each second into slices and sound chunks; zero or a negative count
    // has no such meaning, so it counts as no value at all.
    if (s.cpuSetsPerSecond <= 0) s.cpuSetsPerSecond = Settings::kDefaultSetsPerSecond;
    // Only the upper end is capped here, because the line above has already dealt with zero and
    // negatives. For example, 5000 becomes 1000 and 0 becomes 50.
    s.cpuSetsPerSecond = std::min(s.cpuSetsPerSecond, Settings::kMaxSetsPerSecond);
    s.showAccessViolationDialog =
        file.ReadYesNo(options, "Show dialog on access violation", s.showAccessViolationDialog);
    s.windowScale = file.ReadInteger(options, kKeyWindowScale, s.windowScale);
    // An out-of-range scale is replaced by the default rather than clamped. For example, 7 or -1
    // both become 2, while 0, meaning as large as the window allows, is kept.
    if (s.windowScale < 0 || s.windowScale > Settings::kMaxWindowScale) s.windowScale = Settings::kDefaultWindowScale;
    // The volume is clamped instead: 150 becomes 100 and -5 becomes 0.
    s.volume = std::clamp(file.ReadInteger(options, kKeyVolume, s.volume), 0, Settings::kMaxVolume);
    return s;
}

}  // namespace tervane
