#include "runner/Scenario.h"

#include <charconv>

namespace tervane {

namespace {

struct KnownOption {
    const char* name;
    ScenarioStep::Kind kind;
    int arguments;
};

constexpr KnownOption kOptions[] = {
    {"--home", ScenarioStep::Kind::Home, 1},
    {"--config", ScenarioStep::Kind::Config, 1},
    {"--run", ScenarioStep::Kind::Run, 1},
    {"--type", ScenarioStep::Kind::Type, 1},
    {"--key", ScenarioStep::Kind::Key, 1},
    {"--stop-key", ScenarioStep::Kind::StopKey, 0},
    {"--load-bin", ScenarioStep::Kind::LoadBin, 1},
    {"--color", ScenarioStep::Kind::Color, 0},
    {"--bw", ScenarioStep::Kind::BlackWhite, 0},
    {"--screenshot", ScenarioStep::Kind::Screenshot, 1},
    {"--expect-screen", ScenarioStep::Kind::ExpectScreen, 1},
    {"--bench", ScenarioStep::Kind::Bench, 0},
    {"--realtime", ScenarioStep::Kind::Realtime, 0},
    {"--open", ScenarioStep::Kind::Open, 1},
    {"--emulate-tape-load", ScenarioStep::Kind::EmulateTapeLoad, 1},
    {"--emulate-tape-save", ScenarioStep::Kind::EmulateTapeSave, 1},
    {"--tape", ScenarioStep::Kind::Tape, 1},
    {"--record-tape", ScenarioStep::Kind::RecordTape, 1},
    {"--stop-record", ScenarioStep::Kind::StopRecord, 0},
    {"--sound-out", ScenarioStep::Kind::SoundOut, 1},
    {"--disk", ScenarioStep::Kind::Disk, 2},
    {"--disasm", ScenarioStep::Kind::Disasm, 2},
    {"--break", ScenarioStep::Kind::Break, 1},
    {"--save-state", ScenarioStep::Kind::SaveState, 1},
    {"--load-state", ScenarioStep::Kind::LoadState, 1},
};

bool ParseNumber(std::string_view text, int base, long long& value)
{
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size();
}

// "3s", "500ms" or "120f" (slices).
bool ParseDuration(std::string_view text, ScenarioStep& step)
{
    long long factor = 0;
    if (text.size() > 2 && text.substr(text.size() - 2) == "ms") {
        factor = 1;
        text.remove_suffix(2);
    } else if (!text.empty() && text.back() == 's') {
        factor = 1000;
        text.remove_suffix(1);
    } else if (!text.empty() && text.back() == 'f') {
        step.inSlices = true;
        factor = 1;
        text.remove_suffix(1);
    } else {
        return false;
    }
    long long value = 0;
    if (!ParseNumber(text, 10, value) || value < 0 || value > 1'000'000'000) return false;
    step.number = value * factor;
    return true;
}

}  // namespace

Scenario ParseScenario(const std::vector<std::string>& arguments, std::string& error)
{
    Scenario scenario;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (option == "--help" || option == "-h") {
            scenario.help = true;
            continue;
        }
        const KnownOption* known = nullptr;
        for (const KnownOption& candidate : kOptions)
            if (option == candidate.name) known = &candidate;
        if (!known) {
            error = "unknown option '" + option + "' (see --help)";
            return {};
        }
        ScenarioStep step;
        step.kind = known->kind;
        if (i + known->arguments >= arguments.size()) {
            error = option + (known->arguments == 1 ? " needs an argument" : " needs two arguments");
            return {};
        }
        if (known->arguments >= 1) step.text = arguments[++i];
        if (known->arguments >= 2) step.text2 = arguments[++i];
        switch (step.kind) {
        case ScenarioStep::Kind::Config:
            if (!ParseNumber(step.text, 10, step.number) || step.number < 1 || step.number > 4) {
                error = "--config takes a machine variant from 1 to 4, not '" + step.text + "'";
                return {};
            }
            break;
        case ScenarioStep::Kind::Run:
            if (!ParseDuration(step.text, step)) {
                error = "--run takes a time such as 3s, 500ms or 100f, not '" + step.text + "'";
                return {};
            }
            break;
        case ScenarioStep::Kind::Key:
            if (!ParseNumber(step.text, 8, step.number) || step.number < 0 || step.number > 0177) {
                error = "--key takes an octal key code from 0 to 177, not '" + step.text + "'";
                return {};
            }
            break;
        case ScenarioStep::Kind::Disasm:
            if (!ParseNumber(step.text2, 10, step.count) || step.count < 1 || step.count > 65536) {
                error = "--disasm takes a count of instructions from 1 to 65536, not '" + step.text2 + "'";
                return {};
            }
            [[fallthrough]];
        case ScenarioStep::Kind::Break:
            if (!ParseNumber(step.text, 8, step.number) || step.number < 0 || step.number > 0177777) {
                error = option + " takes an octal address from 0 to 177777, not '" + step.text + "'";
                return {};
            }
            break;
        case ScenarioStep::Kind::EmulateTapeLoad:
        case ScenarioStep::Kind::EmulateTapeSave:
            if (step.text != "on" && step.text != "off") {
                error = option + " takes on or off, not '" + step.text + "'";
                return {};
            }
            step.number = step.text == "on";
            break;
        default:
            break;
        }
        scenario.steps.push_back(std::move(step));
    }
    return scenario;
}

const char* ScenarioHelpText()
{
    return "Usage: tervane-run [OPTION]...\n"
           "Runs a BK0010(01) scenario without a window. Options run in the order given.\n"
           "\n"
           "  --home DIR            program directory (tervane.ini, roms/); before any other step\n"
           "  --config N            build machine variant N (1 BASIC, 2 FOCAL, 3 extended 32K,\n"
           "                        4 FDD); variant 1 is built when a step first needs a machine\n"
           "  --run T               run for emulated time T: 3s, 500ms, or N slices as Nf\n"
           "  --type TEXT           type TEXT as a script does (\\n \\t \\\\ \\NNN escapes; UTF-8\n"
           "                        Cyrillic is typed in RUS mode); returns once all is typed\n"
           "  --key CODE            press and release one BK key code (octal)\n"
           "  --stop-key            press STOP\n"
           "  --load-bin FILE       copy a program file into memory at its own address\n"
           "  --color, --bw         colour or black-and-white picture\n"
           "  --screenshot FILE     save the picture as a 512 x 256 PNG\n"
           "  --expect-screen FILE  compare the picture with a PNG (magenta matches anything)\n"
           "  --bench               at the end, print emulated seconds, host seconds and ratio\n"
           "  --realtime            run at real speed (otherwise as fast as possible)\n"
           "  --open FILE           open a file as if dropped on the window (.bin .msf .tap\n"
           "                        .wav .bkscript)\n"
           "  --save-state FILE     save the machine as a memory state (.msf)\n"
           "  --load-state FILE     load a memory state into a new machine of its variant\n"
           "  --emulate-tape-load on|off, --emulate-tape-save on|off\n"
           "                        load or save the monitor's tape files as program files\n"
           "  --tape FILE           load a .tap or .wav tape and play it\n"
           "  --record-tape FILE    record the machine's tape output from now on; written as\n"
           "                        .tap or .wav by the extension at --stop-record or the end\n"
           "  --stop-record         end the recording and write it\n"
           "  --sound-out FILE.wav  write the mixed sound of the whole run (8-bit mono)\n"
           "  --disk LETTER FILE    put a disk image in drive A..D of the FDD variant for this\n"
           "                        run (tervane.ini is not changed)\n"
           "  --disasm ADDR N       print N instructions from octal ADDR as a code listing\n"
           "  --break ADDR          stop the run at octal ADDR and print the registers\n"
           "  --help                show this text\n"
           "\n"
           "Exit status: 0 all went well, 1 an expectation failed, 2 bad usage or unreadable file.\n";
}

}  // namespace tervane
