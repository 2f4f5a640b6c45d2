#pragma once

#include <string>
#include <variant>
#include <vector>

namespace tervane {

// One step of a runner scenario; the steps run in the order given on the command line.
struct ScenarioStep {
    enum class Kind {
        Home,          // --home DIR
        Config,        // --config N
        Run,           // --run T
        Type,          // --type TEXT
        Key,           // --key CODE
        StopKey,       // --stop-key
        LoadBin,       // --load-bin FILE
        Color,         // --color
        BlackWhite,    // --bw
        Screenshot,    // --screenshot FILE.png
        ExpectScreen,  // --expect-screen FILE.png
        Bench,         // --bench
        Realtime,      // --realtime
        Open,          // --open FILE
        EmulateTapeLoad,  // --emulate-tape-load on|off
        EmulateTapeSave,  // --emulate-tape-save on|off
        Tape,          // --tape FILE
        RecordTape,    // --record-tape FILE
        StopRecord,    // --stop-record
        SoundOut,      // --sound-out FILE.wav
        Disk,          // --disk LETTER FILE
        Disasm,        // --disasm ADDR N
        Break,         // --break ADDR
        SaveState,     // --save-state FILE
        LoadState,     // --load-state FILE
    };
    Kind kind = Kind::Run;
    std::string text;     // the option's argument as given
    std::string text2;    // a second argument
    long long number = 0; // --config: the variant; --run: slices or milliseconds; --key: the code;
                          // on|off options: 1 or 0; --disasm, --break: the address
    long long count = 0;  // --disasm: the number of instructions
    bool inSlices = false;  // --run given as a number of slices (Nf)
};

struct Scenario {
    std::vector<ScenarioStep> steps;
    bool help = false;
};

// Parses the runner's options. On bad usage returns the one-line message in `error`.
Scenario ParseScenario(const std::vector<std::string>& arguments, std::string& error);

// The text of --help.
const char* ScenarioHelpText();

}  // namespace tervane
