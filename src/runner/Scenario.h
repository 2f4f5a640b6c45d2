#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tervane {

// What each runner option asks for. Paths, the typed text and the drive letter stay as given:
// they are checked when their step runs, since earlier steps may make the files.
namespace step {
struct SetHome { std::string directory; };
struct BuildMachine { int variant = 1; };
struct RunFor {
    enum class Unit { Milliseconds, Slices };
    long long count = 0;
    Unit unit = Unit::Milliseconds;
};
struct TypeText { std::string text; };  // with its escapes still in it
// Later --type steps press each key for the time and let it go for as long, whatever the
// program reads; a time of zero goes back to typing each key once the last was taken.
struct TypePace {
    RunFor time;
};
// Down for the time, then up, whatever the program reads.
struct PressKey {
    uint8_t code = 0;
    RunFor hold{100, RunFor::Unit::Milliseconds};
};
// Down until the program has read the code, then up.
struct PressKeyUntilRead {
    uint8_t code = 0;
};
struct PressStop {};
struct LoadProgram { std::string path; };
struct SetColor { bool on = true; };
struct Screenshot { std::string path; };
struct ExpectScreen { std::string path; };
struct Bench {};
struct Realtime {};
struct OpenFile { std::string path; };
struct SaveState { std::string path; };
struct LoadState { std::string path; };
struct EmulateTapeLoad { bool on = false; };
struct EmulateTapeSave { bool on = false; };
struct PlayTape { std::string path; };
struct RecordTape { std::string path; };
struct StopRecord {};
struct TapeInfo { std::string path; };
struct SoundOut { std::string path; };
struct SoundOutHeard { std::string path; };
struct AttachDisk {
    std::string drive;  // the letter as given
    std::string image;
};
struct Disasm {
    uint16_t address = 0;
    int count = 0;
};
struct Break { uint16_t address = 0; };
struct StepInto {};
struct StepOver {};
struct PrintRegisters {};
struct Dump {
    uint16_t address = 0;  // even
    int count = 0;         // words
};
struct PrintListing {
    uint16_t from = 0;
    uint16_t to = 0;
    std::string path;
};
struct PrintScreen { std::string path; };
}  // namespace step

// One step of a runner scenario; the steps run in the order given on the command line.
using ScenarioStep = std::variant<step::SetHome, step::BuildMachine, step::RunFor, step::TypeText, step::PressKey,
                                  step::PressStop, step::LoadProgram, step::SetColor, step::Screenshot,
                                  step::ExpectScreen, step::Bench, step::Realtime, step::OpenFile, step::SaveState,
                                  step::LoadState, step::EmulateTapeLoad, step::EmulateTapeSave, step::PlayTape,
                                  step::RecordTape, step::StopRecord, step::SoundOut, step::SoundOutHeard, step::AttachDisk,
                                  step::Disasm, step::Break, step::TypePace, step::PressKeyUntilRead,
                                  step::StepInto, step::StepOver, step::PrintRegisters, step::Dump,
                                  step::PrintListing, step::PrintScreen, step::TapeInfo>;

struct Scenario {
    std::vector<ScenarioStep> steps;
    bool help = false;
};

// One runner option: what --help says of it and how its arguments make its step.
struct ScenarioOption {
    // Makes the step from exactly ArgumentCount() arguments, or says what is wrong with them
    // as the rest of a sentence that begins with the option's name.
    using Parse = std::optional<ScenarioStep> (*)(std::span<const std::string> arguments, std::string& problem);

    std::string_view name;       // "--disk"
    std::string_view arguments;  // "LETTER FILE": one word per argument, empty for none
    std::string_view help;
    Parse parse;

    size_t ArgumentCount() const;
};

// Every option that makes a step, in the order --help lists them.
std::span<const ScenarioOption> ScenarioOptions();

// Parses the runner's options. On bad usage returns the one-line message in `error`.
Scenario ParseScenario(const std::vector<std::string>& arguments, std::string& error);

// The text of --help.
std::string ScenarioHelpText();

}  // namespace tervane
