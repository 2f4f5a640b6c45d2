/*
 * Turns the runner's command-line words into a Scenario of typed steps, and builds the --help text
 * from the same option table. Each kOptions entry holds a name, its argument words (whose number
 * ArgumentCount derives), the help text and a parse function. That function receives exactly that
 * many arguments and either makes the step or fills in a problem phrase. ParseScenario walks the
 * words left to right, looks each one up, hands the following words to the option's parse function
 * and stops at the first error. ScenarioHelpText lays the same table out in two columns with
 * AppendHelpEntry.
 */
#include "runner/Scenario.h"

#include <algorithm>
#include <charconv>

namespace tervane {

namespace {

using Arguments = std::span<const std::string>;
using Parsed = std::optional<ScenarioStep>;

// True only when the whole text is one number in the base. Empty text fails, and so do a trailing
// character as in "12x", a digit the base lacks (8 in octal) and a value too large for long long;
// from_chars also takes no leading '+' or space.
bool ParseNumber(std::string_view text, int base, long long& value)
{
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size();
}

// A number of the base from low to high; otherwise the problem says what the option takes.
std::optional<long long> ParseInRange(const std::string& text, int base, long long low, long long high,
                                      std::string_view takes, std::string& problem)
{
    long long value = 0;
    if (!ParseNumber(text, base, value) || value < low || value > high) {
        // The problem completes a sentence that starts with the option's name: --config with "5"
        // ends up as "--config takes a machine variant from 1 to 4, not '5'".
        problem = std::string("takes ") + std::string(takes) + ", not '" + text + "'";
        return std::nullopt;
    }
    return value;
}

std::optional<uint16_t> ParseAddress(const std::string& text, std::string& problem)
{
    // The range covers the whole 16-bit space, 0 to 65535, so the cast below loses nothing.
    const std::optional<long long> address = ParseInRange(text, 8, 0, 0177777, "an octal address from 0 to 177777", problem);
    if (!address) return std::nullopt;
    return static_cast<uint16_t>(*address);
}

// Used by options that take no arguments: the span is empty and the step is built with its
// defaults.
template <typename Step>
Parsed NoArguments(Arguments, std::string&)
{
    return Step{};
}

// The argument as given: a path, or text checked when the step runs.
template <typename Step>
Parsed AsGiven(Arguments arguments, std::string&)
{
    // The table gives each option that uses this one argument word, so ParseScenario passes a span
    // of exactly one.
    return Step{arguments[0]};
}

template <typename Step>
Parsed OnOrOff(Arguments arguments, std::string& problem)
{
    // The match is case-sensitive: only the exact words "on" and "off" pass.
    if (arguments[0] != "on" && arguments[0] != "off") {
        problem = "takes on or off, not '" + arguments[0] + "'";
        return std::nullopt;
    }
    return Step{arguments[0] == "on"};
}

// --color and --bw share this function, and the template argument picks the mode.
template <bool on>
Parsed Color(Arguments, std::string&)
{
    return step::SetColor{on};
}

Parsed Config(Arguments arguments, std::string& problem)
{
    // Parsed as decimal, and only the variants 1 to 4 are accepted.
    const std::optional<long long> variant = ParseInRange(arguments[0], 10, 1, 4, "a machine variant from 1 to 4", problem);
    if (!variant) return std::nullopt;
    return step::BuildMachine{static_cast<int>(*variant)};
}

// "3s", "500ms" or "120f" (slices).
std::optional<step::RunFor> ParseTime(std::string_view text, std::string& problem)
{
    const std::string given(text);
    step::RunFor run;
    // Worked through: "3s" gives 3 × 1000 = 3000 milliseconds, "500ms" gives 500 milliseconds, and
    // "120f" gives 120 slices with the factor left at 1.
    long long factor = 1;
    // The size check keeps a bare "ms" out of this branch. It then falls to the 's' case, leaves
    // "m" and fails to parse.
    if (text.size() > 2 && text.ends_with("ms")) {
        text.remove_suffix(2);
    } else if (text.ends_with('s')) {
        factor = 1000;
        text.remove_suffix(1);
    } else if (text.ends_with('f')) {
        run.unit = step::RunFor::Unit::Slices;
        text.remove_suffix(1);
    } else {
        // Text with no known suffix is emptied, so the parse below fails with the usual problem.
        text = {};
    }
    // With the upper bound, the count times 1000 stays within long long: at most 10^12
    // milliseconds.
    if (!ParseNumber(text, 10, run.count) || run.count < 0 || run.count > 1'000'000'000) {
        problem = "takes a time such as 3s, 500ms or 100f, not '" + given + "'";
        return std::nullopt;
    }
    run.count *= factor;
    return run;
}

Parsed Run(Arguments arguments, std::string& problem)
{
    std::optional<step::RunFor> run = ParseTime(arguments[0], problem);
    if (!run) return std::nullopt;
    return *run;
}

Parsed TypePace(Arguments arguments, std::string& problem)
{
    std::optional<step::RunFor> time = ParseTime(arguments[0], problem);
    if (!time) return std::nullopt;
    // Same time syntax as --run, wrapped so the runner keeps it as the pace for later typing
    // instead of running.
    return step::TypePace{*time};
}

std::optional<uint8_t> ParseKeyCode(const std::string& text, std::string& problem)
{
    const std::optional<long long> code = ParseInRange(text, 8, 0, 0177, "an octal key code from 0 to 177", problem);
    if (!code) return std::nullopt;
    return static_cast<uint8_t>(*code);
}

// "CODE" or "CODE:TIME".
Parsed Key(Arguments arguments, std::string& problem)
{
    const std::string& text = arguments[0];
    const size_t colon = text.find(':');
    step::PressKey press;
    // With no colon, substr(0, npos) takes the whole text, and the hold keeps its 100 ms default.
    // "101:250ms" gives code 0101 held for 250 ms. "101:" fails, because an empty time has no
    // suffix.
    const std::optional<uint8_t> code = ParseKeyCode(text.substr(0, colon), problem);
    if (!code) return std::nullopt;
    press.code = *code;
    if (colon != std::string::npos) {
        const std::optional<step::RunFor> hold = ParseTime(std::string_view(text).substr(colon + 1), problem);
        if (!hold) return std::nullopt;
        press.hold = *hold;
    }
    return press;
}

Parsed KeyUntilRead(Arguments arguments, std::string& problem)
{
    const std::optional<uint8_t> code = ParseKeyCode(arguments[0], problem);
    if (!code) return std::nullopt;
    return step::PressKeyUntilRead{*code};
}

Parsed Disk(Arguments arguments, std::string&)
{
    // The drive letter and image path are kept unchecked here; the runner checks them when the
    // step runs.
    return step::AttachDisk{arguments[0], arguments[1]};
}

Parsed Disasm(Arguments arguments, std::string& problem)
{
    // The count is checked before the address, so when both are wrong the count's problem is the
    // one reported.
    const std::optional<long long> count =
        ParseInRange(arguments[1], 10, 1, 65536, "a count of instructions from 1 to 65536", problem);
    if (!count) return std::nullopt;
    const std::optional<uint16_t> address = ParseAddress(arguments[0], problem);
    if (!address) return std::nullopt;
    return step::Disasm{*address, static_cast<int>(*count)};
}

Parsed Break(Arguments arguments, std::string& problem)
{
    const std::optional<uint16_t> address = ParseAddress(arguments[0], problem);
    if (!address) return std::nullopt;
    return step::Break{*address};
}

Parsed Dump(Arguments arguments, std::string& problem)
{
    const std::optional<long long> count =
        ParseInRange(arguments[1], 10, 1, 32768, "a count of words from 1 to 32768", problem);
    if (!count) return std::nullopt;
    const std::optional<uint16_t> address = ParseAddress(arguments[0], problem);
    if (!address) return std::nullopt;
    // Clearing bit 0 makes the address even: 0177777 becomes 0177776.
    return step::Dump{static_cast<uint16_t>(*address & 0177776), static_cast<int>(*count)};
}

Parsed PrintListing(Arguments arguments, std::string& problem)
{
    const std::optional<uint16_t> from = ParseAddress(arguments[0], problem);
    if (!from) return std::nullopt;
    const std::optional<uint16_t> to = ParseAddress(arguments[1], problem);
    if (!to) return std::nullopt;
    return step::PrintListing{*from, *to, arguments[2]};
}

// The order here is the order --help lists. --help itself is not in the table: ParseScenario
// handles it by name.
constexpr ScenarioOption kOptions[] = {
    {"--home", "DIR", "program directory (tervane.ini, roms/); before any other step", AsGiven<step::SetHome>},
    {"--config", "N",
     "build machine variant N (1 BASIC, 2 FOCAL, 3 extended 32K, 4 FDD); variant 1 is built when a step first "
     "needs a machine",
     Config},
    {"--run", "T", "run for emulated time T: 3s, 500ms, or N slices as Nf", Run},
    {"--type", "TEXT",
     "type TEXT as a script does (\\n \\t \\\\ \\NNN escapes; UTF-8 Cyrillic is typed in RUS mode); returns once "
     "all is typed; after each line feed it waits until the program asks for a key again (at most 10s)",
     AsGiven<step::TypeText>},
    {"--type-pace", "T",
     "later --type steps hold each key down for T and up for T whatever the program reads, for programs that "
     "poll the keyboard (0ms goes back to typing each key once the last was taken)",
     TypePace},
    {"--key", "CODE[:HOLD]",
     "press one BK key code (octal), hold it for HOLD (3s, 250ms or 5f; 100ms when not given) and let it go, "
     "whatever the program reads",
     Key},
    {"--key-read", "CODE", "press one BK key code (octal) and hold it until the program has read it", KeyUntilRead},
    {"--stop-key", "", "press STOP", NoArguments<step::PressStop>},
    {"--load-bin", "FILE", "copy a program file into memory at its own address", AsGiven<step::LoadProgram>},
    {"--color", "", "colour picture", Color<true>},
    {"--bw", "", "black-and-white picture", Color<false>},
    {"--screenshot", "FILE", "save the picture as a 512 x 256 PNG", AsGiven<step::Screenshot>},
    {"--expect-screen", "FILE", "compare the picture with a PNG (magenta matches anything)",
     AsGiven<step::ExpectScreen>},
    {"--bench", "", "at the end, print emulated seconds, host seconds and ratio", NoArguments<step::Bench>},
    {"--realtime", "", "run at real speed (otherwise as fast as possible)", NoArguments<step::Realtime>},
    {"--open", "FILE", "open a file as if dropped on the window (.bin .msf .tap .wav .bkscript .img .bkd); one that cannot be opened is exit 2",
     AsGiven<step::OpenFile>},
    {"--save-state", "FILE", "save the machine as a memory state (.msf)", AsGiven<step::SaveState>},
    {"--load-state", "FILE", "load a memory state into a new machine of its variant", AsGiven<step::LoadState>},
    {"--emulate-tape-load", "on|off", "load the monitor's tape files as program files", OnOrOff<step::EmulateTapeLoad>},
    {"--emulate-tape-save", "on|off", "save the monitor's tape files as program files", OnOrOff<step::EmulateTapeSave>},
    {"--tape", "FILE", "load a .tap or .wav tape and play it", AsGiven<step::PlayTape>},
    {"--record-tape", "FILE",
     "record the machine's tape output from now on; written as .tap or .wav by the extension at --stop-record or "
     "the end",
     AsGiven<step::RecordTape>},
    {"--stop-record", "", "end the recording and write it", NoArguments<step::StopRecord>},
    {"--tape-info", "FILE",
     "print the type and length of a .tap or .wav tape, and the name, address, length, duration and checksum of "
     "every record on it",
     AsGiven<step::TapeInfo>},
    {"--sound-out", "FILE.wav", "write the mixed sound of the whole run (8-bit mono)", AsGiven<step::SoundOut>},
    {"--sound-out-heard", "FILE.wav",
     "write the sound of the whole run as a listener hears it: centred on the middle level, at full range, faded in",
     AsGiven<step::SoundOutHeard>},
    {"--disk", "LETTER FILE",
     "put a disk image in drive A..D of the FDD variant for this run (tervane.ini is not changed)", Disk},
    {"--disasm", "ADDR N", "print N instructions from octal ADDR as a code listing", Disasm},
    {"--break", "ADDR",
     "stop the run at octal ADDR and print the registers; a later --run, --type or --key goes on from the stop", Break},
    {"--step", "", "run one instruction and print the registers (the machine stays stopped)",
     NoArguments<step::StepInto>},
    {"--step-over", "", "as --step, but a call (JSR, EMT, TRAP, IOT, BPT, SOB) runs to the instruction after it",
     NoArguments<step::StepOver>},
    {"--regs", "", "print R0..R5, SP, PC and PSW in octal", NoArguments<step::PrintRegisters>},
    {"--dump", "ADDR N", "print N words from octal ADDR in octal, 8 a line", Dump},
    {"--print-listing", "FROM TO FILE.pdf",
     "print the code listing from octal FROM up to TO into a PDF file, 60 lines a page", PrintListing},
    {"--print-screen", "FILE.pdf", "print the picture into a PDF file, black on white", AsGiven<step::PrintScreen>},
};

const ScenarioOption* FindOption(std::string_view name)
{
    // Finds the option by exact, case-sensitive linear search; unknown names give nullptr.
    const auto found = std::ranges::find(kOptions, name, &ScenarioOption::name);
    return found == std::end(kOptions) ? nullptr : found;
}

// The column where help text starts; a line of help wraps before passing kHelpWidth.
constexpr size_t kHelpColumn = 24;
constexpr size_t kHelpWidth = 80;  // a terminal's usual width

// "  USAGE   help", the help wrapped at word boundaries in its own column.
void AppendHelpEntry(std::string& text, std::string_view usage, std::string_view help)
{
    std::string line = "  ";
    line += usage;
    // A usage of up to 22 characters, counting the two-space indent, leaves at least two spaces
    // before column 24. A longer one, such as "  --print-listing FROM TO FILE.pdf" at 34, gets a
    // line of its own, and its help starts on the next line.
    if (line.size() + 2 > kHelpColumn) {
        text += line + '\n';
        line.clear();
    }
    // Pads the usage line, or the empty line that follows a long usage, out to the help column.
    line.resize(kHelpColumn, ' ');
    bool lineHasWords = false;
    while (!help.empty()) {
        const size_t space = help.find(' ');
        const std::string_view word = help.substr(0, space);
        help.remove_prefix(space == std::string_view::npos ? help.size() : space + 1);
        // A word moves to a new line only when the current line already holds a word. A word wider
        // than the space therefore still sits alone on a line instead of wrapping forever.
        if (lineHasWords && line.size() + 1 + word.size() > kHelpWidth) {
            text += line + '\n';
            line.assign(kHelpColumn, ' ');
            lineHasWords = false;
        }
        if (lineHasWords) line += ' ';
        line += word;
        lineHasWords = true;
    }
    text += line + '\n';
}

}  // namespace

size_t ScenarioOption::ArgumentCount() const
{
    // One argument per space-separated word: "LETTER FILE" gives 2, "FROM TO FILE.pdf" gives 3,
    // "on|off" gives 1, and an empty string gives 0.
    return arguments.empty() ? 0 : 1 + std::ranges::count(arguments, ' ');
}

std::span<const ScenarioOption> ScenarioOptions() { return kOptions; }

Scenario ParseScenario(const std::vector<std::string>& arguments, std::string& error)
{
    Scenario scenario;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        // --help and -h only set the flag. The words after them are still parsed, and an error
        // among them still returns an empty Scenario.
        if (name == "--help" || name == "-h") {
            scenario.help = true;
            continue;
        }
        const ScenarioOption* option = FindOption(name);
        if (!option) {
            error = "unknown option '" + name + "' (see --help)";
            // On any error an empty Scenario is returned, with no steps and help false.
            return {};
        }
        const size_t count = option->ArgumentCount();
        // i is below size here, so the subtraction cannot wrap; it counts the words left after the
        // option.
        if (arguments.size() - (i + 1) < count) {
            error = name + (count == 1 ? " needs an argument" : " needs two arguments");
            return {};
        }
        std::string problem;
        Parsed step = option->parse(Arguments(arguments).subspan(i + 1, count), problem);
        if (!step) {
            error = name + " " + problem;
            return {};
        }
        scenario.steps.push_back(std::move(*step));
        // Skips over the words just used as arguments.
        i += count;
    }
    return scenario;
}

std::string ScenarioHelpText()
{
    std::string text = "Usage: tervane-run [OPTION]...\n"
                       "Runs a BK0010(01) scenario without a window. Options run in the order given.\n"
                       "\n";
    for (const ScenarioOption& option : kOptions) {
        std::string usage(option.name);
        // Builds the usage column, for example "--disk LETTER FILE".
        if (!option.arguments.empty()) (usage += ' ') += option.arguments;
        AppendHelpEntry(text, usage, option.help);
    }
    // --help is added last because it is not in the table.
    AppendHelpEntry(text, "--help", "show this text");
    text += "\nExit status: 0 all went well, 1 an expectation failed, 2 bad usage or unreadable file.\n";
    return text;
}

}  // namespace tervane
