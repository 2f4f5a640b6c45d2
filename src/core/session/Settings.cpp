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
    const std::optional<std::string> value = file.Find(kSectionDirectories, key);
    return value ? WithOneTrailingSlash(programDirectory + ToForwardSlashes(*value)) : defaultValue;
}

}  // namespace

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
    Settings s = DefaultSettings(programDirectory);
    const std::string& root = programDirectory;

    s.programsDirectory = ReadDirectory(file, "Program directory", root, s.programsDirectory);
    s.toolsDirectory = ReadDirectory(file, "Tools directory", root, s.toolsDirectory);
    s.memoryDirectory = ReadDirectory(file, "Memory directory", root, s.memoryDirectory);
    s.userSavesDirectory = ReadDirectory(file, "User Saves directory", root, s.userSavesDirectory);
    s.tapesDirectory = ReadDirectory(file, "Tapes directory", root, s.tapesDirectory);
    s.scriptsDirectory = ReadDirectory(file, "Scripts directory", root, s.scriptsDirectory);
    s.useSavesDirectoryAsDefault =
        file.ReadYesNo(kSectionDirectories, "Use Saves directory as default", s.useSavesDirectoryAsDefault);

    const char* options = kSectionOptions;
    s.speakerEnabled = file.ReadYesNo(options, "Speaker enabled", s.speakerEnabled);
    s.covoxEnabled = file.ReadYesNo(options, "Covox enabled ", s.covoxEnabled);
    s.naturalKeyboard = file.ReadYesNo(options, kNaturalKeyboardKey, s.naturalKeyboard);
    s.emulateBkKeyboard = file.ReadYesNo(options, "Emulate BK Keyboard", s.emulateBkKeyboard);
    s.joystickEnabled = file.ReadYesNo(options, "Joystick enabled", s.joystickEnabled);
    s.colorMode = file.ReadYesNo(options, "Run in color mode", s.colorMode);
    s.adaptBlackWhite = file.ReadYesNo(options, "Adapt black & white mode", s.adaptBlackWhite);
    s.preserveCurrentMode = file.ReadYesNo(options, "SCDM", s.preserveCurrentMode);
    s.fullScreenAtStart = file.ReadYesNo(options, "Run in fullscreen mode", s.fullScreenAtStart);
    s.preserveModeCommandEnabled =
        file.ReadYesNo(options, "Enable SCDM command in menu", s.preserveModeCommandEnabled);
    s.emulateTapeLoad = file.ReadYesNo(options, "Emulate load tape operations", s.emulateTapeLoad);
    s.emulateTapeSave = file.ReadYesNo(options, "Emulate save tape operations", s.emulateTapeSave);
    s.tapeAutoStartDetection = file.ReadYesNo(options, "Tape auto start detection", s.tapeAutoStartDetection);
    s.tapeAutoEndDetection = file.ReadYesNo(options, "Tape auto end detection", s.tapeAutoEndDetection);
    s.pauseAfterStart = file.ReadYesNo(options, "Pause CPU after emulator start", s.pauseAfterStart);
    s.cpuStartAddress = static_cast<uint16_t>(file.ReadOctal(options, "CPU start address", s.cpuStartAddress));
    s.cpuSpeed = file.ReadReal(options, "CPU speed", s.cpuSpeed);
    s.cpuSetsPerSecond = file.ReadInteger(options, "CPU sets per second", s.cpuSetsPerSecond);
    // The count divides each second into slices and sound chunks; zero or a negative count
    // has no such meaning, so it counts as no value at all.
    if (s.cpuSetsPerSecond <= 0) s.cpuSetsPerSecond = Settings::kDefaultSetsPerSecond;
    s.cpuSetsPerSecond = std::min(s.cpuSetsPerSecond, Settings::kMaxSetsPerSecond);
    s.showPerformance = file.ReadYesNo(options, "Show perfomance string", s.showPerformance);
    s.showAccessViolationDialog =
        file.ReadYesNo(options, "Show dialog on access violation", s.showAccessViolationDialog);
    s.showRegistersAndMemoryDump =
        file.ReadYesNo(options, kKeyShowRegistersAndMemoryDump, s.showRegistersAndMemoryDump);
    s.showDebugWindow = file.ReadYesNo(options, kKeyShowDebugWindow, s.showDebugWindow);
    s.windowScale = file.ReadInteger(options, kKeyWindowScale, s.windowScale);
    if (s.windowScale < 0 || s.windowScale > Settings::kMaxWindowScale) s.windowScale = Settings::kDefaultWindowScale;
    s.smoothScaling = file.ReadYesNo(options, kKeySmoothScaling, s.smoothScaling);
    s.volume = std::clamp(file.ReadInteger(options, kKeyVolume, s.volume), 0, Settings::kMaxVolume);
    return s;
}

}  // namespace tervane
