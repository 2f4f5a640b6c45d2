#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tervane {

class CIniFile;

// Sections of the configuration file.
inline constexpr const char* kSectionOptions = "Options";
inline constexpr const char* kSectionDirectories = "Directories";
inline constexpr const char* kSectionRomModules = "Rom modules";
inline constexpr const char* kSectionDrives = "Drives";

// The "Options" key of the heard sound's volume, which its dialog writes back.
inline constexpr const char* kKeyVolume = "Volume";
// The "Options" keys of the window's picture size and scaling, written back when changed.
inline constexpr const char* kKeyWindowScale = "Window scale";
inline constexpr const char* kKeySmoothScaling = "Smooth scaling";

// Keys of the "Drives" section, drives A: to D:.
inline constexpr const char* kDriveKeys[4] = {"Drive A:", "Drive B:", "Drive C:", "Drive D:"};

// The start-up settings of the "Directories" and "Options" sections, with their built-in
// values where the file has no key. The options that menus toggle are written back when
// they change (by the session).
struct Settings {
    static constexpr int32_t kDefaultSetsPerSecond = 50;
    static constexpr int32_t kMaxVolume = 100;
    // More slices a second than this leave too little work in each to pace the run by
    // (at the end, none: a slice of no sound units never ends the second).
    static constexpr int32_t kMaxSetsPerSecond = 1000;

    // "Directories": folders under the program directory, each ending in one '/'.
    std::string programsDirectory;  // program files (.bin)
    std::string toolsDirectory;
    std::string memoryDirectory;  // memory states (.msf)
    std::string userSavesDirectory;
    std::string tapesDirectory;
    std::string scriptsDirectory;
    bool useSavesDirectoryAsDefault = false;

    // "Options".
    bool speakerEnabled = true;
    bool covoxEnabled = true;
    bool naturalKeyboard = true;  // else the BK layout
    bool emulateBkKeyboard = true;
    bool joystickEnabled = true;
    bool colorMode = true;
    bool adaptBlackWhite = false;
    bool preserveCurrentMode = false;  // "SCDM"
    bool fullScreenAtStart = false;
    bool preserveModeCommandEnabled = false;
    bool emulateTapeLoad = false;
    bool emulateTapeSave = false;
    bool tapeAutoStartDetection = true;
    bool tapeAutoEndDetection = true;
    bool pauseAfterStart = false;
    uint16_t cpuStartAddress = 0;  // 0: the machine variant's own
    float cpuSpeed = 1.0f;
    int32_t cpuSetsPerSecond = kDefaultSetsPerSecond;
    bool showPerformance = true;
    bool showAccessViolationDialog = true;
    bool showRegistersAndMemoryDump = false;
    bool showDebugWindow = false;
    bool showToolBar = true;
    bool showStatusBar = true;
    int32_t volume = kMaxVolume;  // of the heard sound, in percent (0..100)
    // The picture in the window: that many times 512 x 384 (the monitor's 4:3), or 0 for
    // as large as the window allows; in whole multiples with sharp pixels, or smoothly
    // scaled to any size.
    static constexpr int32_t kDefaultWindowScale = 2;
    static constexpr int32_t kMaxWindowScale = 4;
    int32_t windowScale = kDefaultWindowScale;
    bool smoothScaling = false;

    bool operator==(const Settings&) const = default;
};

// The yes/no options that the menus toggle and the configuration file keeps.
enum class OptionId {
    Speaker,
    Covox,
    NaturalKeyboard,
    EmulateBkKeyboard,
    Joystick,
    ColorMode,
    AdaptiveBW,
    PreserveMode,
    EmulateTapeLoad,
    EmulateTapeSave,
    UseSavesDirectory,
    ShowPerformance,
    ShowRegistersAndMemoryDump,
    ShowDebugWindow,
    ShowToolBar,
    ShowStatusBar,
    SmoothScaling,
};

// Where an option lives in the configuration file and in the settings.
struct OptionKey {
    OptionId option;
    const char* section;
    const char* key;
    bool Settings::*member;
};
std::span<const OptionKey> OptionKeys();
const OptionKey& KeyOf(OptionId option);

// The built-in settings for a program directory (ending in '/').
Settings DefaultSettings(const std::string& programDirectory);

// The settings from the configuration file: a key that is present replaces the built-in
// value, a missing one keeps it.
Settings LoadSettings(const CIniFile& file, const std::string& programDirectory);

}  // namespace tervane
