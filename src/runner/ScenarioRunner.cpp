/*
 * Runs a parsed Scenario without a window, giving each step to the Do overload for its variant
 * type. For steps that need a machine, variant 1 is built first when none exists yet. Session
 * makes the emulator session on first use, with the runner as its host, and answers the host's
 * questions at once while logging them to stderr. All emulation goes through RunUntil, which runs
 * slices until a condition holds or an emulated-time limit passes, and counts slices and host time
 * for --bench. Run stops at the first step with a non-ok status. Otherwise it writes the pending
 * tape and sound files and reports whether any expectation failed.
 */
#include "runner/ScenarioRunner.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "common/Files.h"
#include "machine/MachineType.h"
#include "runner/PdfCanvas.h"
#include "runner/TypedText.h"
#include "session/DriveConfiguration.h"
#include "session/EmulatorSession.h"
#include "session/ProgramDirectory.h"
#include "tape/TapeInfo.h"
#include "video/Picture.h"
#include "video/PngImage.h"

namespace tervane {

namespace {

// Typing or a key press the machine never takes ends the run instead of hanging it.
constexpr uint64_t kInputTimeLimitMs = 10 * 60 * 1000;

// A fold expression: true when Step is the same type as any of Steps.
template <typename Step, typename... Steps>
constexpr bool kIsOneOf = (std::is_same_v<Step, Steps> || ...);

// Steps that set the run up or make the machine themselves; every other step runs on a
// machine, variant 1 when none was made before.
template <typename Step>
constexpr bool kNeedsMachine =
    !kIsOneOf<Step, step::SetHome, step::BuildMachine, step::Realtime, step::SoundOut, step::SoundOutHeard,
              step::AttachDisk, step::Bench, step::EmulateTapeLoad, step::EmulateTapeSave, step::LoadState,
              step::OpenFile, step::TapeInfo>;

// Prints the message to stderr with the runner's prefix and returns the status, so callers can
// write return Fail(...).
int Fail(int status, const std::string& message)
{
    std::fprintf(stderr, "tervane-run: %s\n", message.c_str());
    return status;
}

// "'path'" with the reason the file could not be used, when the file itself says it.
std::string Quoted(const std::string& path, std::string cause)
{
    // With no cause the result is just the quoted path; with one it reads 'a.bin': cause.
    return "'" + path + "'" + (cause.empty() ? std::string() : ": " + cause);
}
// The file layer describes the reading or writing problem; the message is left bare when there is
// none to describe.
std::string ForReading(const std::string& path) { return Quoted(path, ReadProblem(path)); }
std::string ForWriting(const std::string& path) { return Quoted(path, WriteProblem(path)); }

}  // namespace

CScenarioRunner::CScenarioRunner() = default;
CScenarioRunner::~CScenarioRunner() = default;

AccessViolationAnswer CScenarioRunner::AskAccessViolation(const std::string& text)
{
    // No one to ask: the machine stops, as after the dialog's Abort, and the run ends.
    std::fprintf(stderr, "tervane-run: %s\n  answered: Abort\n", text.c_str());
    // Run checks this flag after every step and ends the run with kRunnerMachineHalted.
    m_halted = true;
    return AccessViolationAnswer::Abort;
}

std::optional<std::string> CScenarioRunner::AskOpenFile(const FileDialogRequest& request)
{
    // No file is ever chosen: the request is logged and answered with no path.
    std::fprintf(stderr, "tervane-run: asked for a file to open, in %s\n  answered: no file\n", request.directory.c_str());
    return std::nullopt;
}

std::optional<std::string> CScenarioRunner::AskSaveFile(const FileDialogRequest& request)
{
    std::fprintf(stderr, "tervane-run: asked where to save, in %s\n  answered: no file\n", request.directory.c_str());
    return std::nullopt;
}

bool CScenarioRunner::AskYesNo(const std::string& text)
{
    // Every yes/no question is answered No.
    std::fprintf(stderr, "tervane-run: %s\n  answered: No\n", text.c_str());
    return false;
}

void CScenarioRunner::ShowError(const std::string& text) { std::fprintf(stderr, "tervane-run: %s\n", text.c_str()); }

void CScenarioRunner::ShowNotice(const std::string& text) { std::fprintf(stderr, "tervane-run: %s\n", text.c_str()); }

CEmulatorSession& CScenarioRunner::Session()
{
    if (!m_session) {
        // The home directory is fixed when the session is made, which is why --home must come
        // before any step that reaches Session.
        m_session = std::make_unique<CEmulatorSession>(m_home.empty() ? FindProgramDirectory() : WithOneTrailingSlash(m_home), *this);
        m_session->Screen().SetDisplayMode(1, 1, 32);
        m_session->UseEmulatedClock();
        // The sink keeps the mixed samples only when --sound-out was given. Run collects that path
        // before the first step, so the sink made here already knows.
        m_sink = std::make_unique<CRunnerSoundSink>(m_session->GetSettings().cpuSetsPerSecond, !m_soundOut.empty());
        // The heard sound is set up before the sink is attached, so it is kept from the first
        // block on.
        if (!m_heardSoundOut.empty()) m_sink->KeepHeardSound(m_session->Speaker(), m_session->Covox());
        m_session->AttachSoundSink(m_sink.get());
    }
    return *m_session;
}

bool CScenarioRunner::EnsureMachine()
{
    // A MachineType of 0 is taken to mean no machine, and then variant 1 is built.
    return Session().MachineType() != 0 || Session().BuildMachine(kMachineBasic);
}

int CScenarioRunner::Run(const Scenario& scenario)
{
    if (scenario.help) {
        // With --help, only the help is printed; none of the steps run.
        std::fputs(ScenarioHelpText().c_str(), stdout);
        return kRunnerOk;
    }
    // The run's sound is kept from the first slice on when any step asks for it.
    for (const ScenarioStep& each : scenario.steps) {
        // The sound paths are collected before any step runs; when an option is given twice, the
        // last path wins.
        if (const auto* soundOut = std::get_if<step::SoundOut>(&each)) m_soundOut = soundOut->path;
        if (const auto* heard = std::get_if<step::SoundOutHeard>(&each)) m_heardSoundOut = heard->path;
    }
    for (const ScenarioStep& each : scenario.steps) {
        const int status = RunStep(each);
        // A halted machine ends the run before the step's own status is looked at.
        if (m_halted) return Fail(kRunnerMachineHalted, "the machine halted; the run ends here");
        if (status != kRunnerOk) return status;
    }
    // A recording still open at the end is written now.
    if (!m_recordingPath.empty() && !FinishRecording()) return kRunnerUsageError;
    // m_sink is null when no step ever made the session; then no sound file is written and no
    // error is reported.
    if (!m_soundOut.empty() && m_sink && !m_sink->SaveWav(m_soundOut))
        return Fail(kRunnerUsageError, "--sound-out: cannot write " + ForWriting(m_soundOut));
    if (!m_heardSoundOut.empty() && m_sink && !m_sink->SaveHeardWav(m_heardSoundOut))
        return Fail(kRunnerUsageError, "--sound-out-heard: cannot write " + ForWriting(m_heardSoundOut));
    if (m_bench) PrintBench();
    // A failed expectation does not stop the run; it shows only in the final status.
    return m_expectationFailed ? kRunnerExpectationFailed : kRunnerOk;
}

int CScenarioRunner::RunStep(const ScenarioStep& step)
{
    return std::visit(
        [this]<typename Step>(const Step& action) {
            // Resolved at compile time per step type, so setup steps never build a machine.
            if constexpr (kNeedsMachine<Step>) {
                if (!EnsureMachine()) return Fail(kRunnerUsageError, "machine variant 1 could not be built");
            }
            return Do(action);
        },
        step);
}

int CScenarioRunner::Do(const step::SetHome& step)
{
    // Once the session exists its home is fixed, so a later --home is refused.
    if (m_session) return Fail(kRunnerUsageError, "--home must come before the steps that use the machine");
    m_home = step.directory;
    return kRunnerOk;
}

int CScenarioRunner::Do(const step::BuildMachine& step)
{
    return Session().BuildMachine(step.variant)
               ? kRunnerOk
               : Fail(kRunnerUsageError, "machine variant " + std::to_string(step.variant) + " could not be built");
}

int CScenarioRunner::Do(const step::Realtime&)
{
    // Session() is called first so that m_sink exists before it is told to pace.
    Session();
    m_sink->PaceAtRealTime();
    return kRunnerOk;
}

int CScenarioRunner::Do(const step::SoundOut&)
{
    return kRunnerOk;  // taken before the run
}

int CScenarioRunner::Do(const step::SoundOutHeard&)
{
    return kRunnerOk;  // taken before the run
}

int CScenarioRunner::Do(const step::AttachDisk& step)
{
    // A negative index means the letter is not a drive. The image must be a regular file before
    // the session is given it.
    const int drive = DriveIndexFromLetter(step.drive);
    if (drive < 0) return Fail(kRunnerUsageError, "--disk: the drive is A, B, C or D, not '" + step.drive + "'");
    std::error_code error;
    if (!std::filesystem::is_regular_file(step.image, error))
        return Fail(kRunnerUsageError, "--disk: cannot read a disk image from '" + step.image + "': " +
                                           (error ? error.message() : "not a regular file"));
    Session().AttachDisk(drive, step.image);
    return kRunnerOk;
}

int CScenarioRunner::Do(const step::Bench&)
{
    m_bench = true;
    return kRunnerOk;
}

int CScenarioRunner::Do(const step::EmulateTapeLoad& step)
{
    Session().GetSettings().emulateTapeLoad = step.on;
    return kRunnerOk;
}

int CScenarioRunner::Do(const step::EmulateTapeSave& step)
{
    Session().GetSettings().emulateTapeSave = step.on;
    return kRunnerOk;
}

int CScenarioRunner::Do(const step::LoadState& step)
{
    return Session().LoadMemoryState(step.path)
               ? kRunnerOk
               : Fail(kRunnerUsageError, "--load-state: cannot load a memory state from " + ForReading(step.path));
}

int CScenarioRunner::Do(const step::OpenFile& step)
{
    // The path as given, from the current folder: a bare name is not looked for in the
    // kind's directory, so the file opened is the one named.
    std::error_code error;
    // The path is made absolute against the current folder before the session sees it.
    const std::filesystem::path path = std::filesystem::absolute(step.path, error);
    if (error) return Fail(kRunnerUsageError, "--open: cannot read '" + step.path + "'");
    // The session has said what is wrong with the file.
    return Session().OpenFileByType(path.string()) ? kRunnerOk
                                                   : Fail(kRunnerUsageError, "--open: '" + step.path + "' was not opened");
}

// Converts a time to slices, multiplying before dividing and rounding down: 3s reaches here as
// 3000 milliseconds, which at 50 slices a second gives 3000 × 50 / 1000 = 150 slices.
uint64_t CScenarioRunner::Slices(const step::RunFor& time)
{
    const uint64_t count = static_cast<uint64_t>(time.count);
    if (time.unit == step::RunFor::Unit::Slices) return count;
    return count * static_cast<uint64_t>(Session().GetSettings().cpuSetsPerSecond) / 1000;
}

// The reverse conversion: 5 slices at 50 a second gives 100 ms. The result is capped at
// UINT32_MAX.
uint32_t CScenarioRunner::Milliseconds(const step::RunFor& time)
{
    const uint64_t count = static_cast<uint64_t>(time.count);
    const uint64_t milliseconds = time.unit == step::RunFor::Unit::Milliseconds
        ? count
        : count * 1000 / static_cast<uint64_t>(Session().GetSettings().cpuSetsPerSecond);
    return static_cast<uint32_t>(std::min<uint64_t>(milliseconds, UINT32_MAX));
}

int CScenarioRunner::Do(const step::RunFor& run)
{
    // Continue comes before running, so that, as the help says for --break, a run goes on from a
    // stop.
    Session().Continue();
    RunSlices(Slices(run));
    return kRunnerOk;
}

int CScenarioRunner::Do(const step::TypePace& step)
{
    // Kept for later --type steps; it has no effect on the machine now.
    m_typePaceMs = Milliseconds(step.time);
    return kRunnerOk;
}

int CScenarioRunner::Do(const step::TypeText& step)
{
    const std::optional<std::string> text = DecodeTypedText(step.text);
    if (!text) return Fail(kRunnerUsageError, "--type: malformed escape in '" + step.text + "'");
    Session().Continue();
    Session().TypeText(*text, m_typePaceMs);
    // The step waits until the session has typed everything, for at most kInputTimeLimitMs of
    // emulated time.
    if (!RunUntil([this] { return !Session().IsTyping(); }, kInputTimeLimitMs))
        return Fail(kRunnerExpectationFailed, "--type: the machine did not take the typed text");
    return kRunnerOk;
}

int CScenarioRunner::Do(const step::PressKey& step)
{
    Session().Continue();
    Session().PressKey(step.code);
    // The key stays down for a fixed number of slices, whatever the program reads.
    RunSlices(Slices(step.hold));
    Session().ReleaseKey();
    return kRunnerOk;
}

int CScenarioRunner::Do(const step::PressKeyUntilRead& step)
{
    Session().Continue();
    Session().PressKey(step.code);
    // The key is released whether or not the program read it in time.
    const bool taken = RunUntil([this] { return !Session().IsKeyWaiting(); }, kInputTimeLimitMs);
    Session().ReleaseKey();
    return taken ? kRunnerOk : Fail(kRunnerExpectationFailed, "--key-read: the machine did not take the key");
}

int CScenarioRunner::Do(const step::PressStop&)
{
    Session().PressStopKey();
    return kRunnerOk;
}

int CScenarioRunner::Do(const step::SaveState& step)
{
    return Session().SaveMemoryState(step.path) ? kRunnerOk
                                                : Fail(kRunnerUsageError, "--save-state: cannot write " + ForWriting(step.path));
}

int CScenarioRunner::Do(const step::LoadProgram& step)
{
    return Session().PlaceProgram(step.path)
               ? kRunnerOk
               : Fail(kRunnerUsageError, "--load-bin: cannot read a program file from " + ForReading(step.path));
}

int CScenarioRunner::Do(const step::SetColor& step)
{
    Session().SetColorMode(step.on);
    return kRunnerOk;
}

int CScenarioRunner::Do(const step::Disasm& step)
{
    for (const std::string& line : Session().Listing(step.address, step.count)) std::printf("%s\n", line.c_str());
    return kRunnerOk;
}

int CScenarioRunner::Do(const step::Break& step)
{
    Session().AddBreakpoint(step.address);
    // The handler only sets m_stopped; RunUntil prints the registers after the slice in which the
    // stop happened.
    Session().SetDebugRefreshHandler([this] { m_stopped = true; });
    return kRunnerOk;
}

int CScenarioRunner::Do(const step::StepInto&)
{
    // The handler is set before stepping, so the stop after the instruction is noticed.
    Session().SetDebugRefreshHandler([this] { m_stopped = true; });
    Session().StepInto();
    return FinishStep("--step");
}

int CScenarioRunner::Do(const step::StepOver&)
{
    Session().SetDebugRefreshHandler([this] { m_stopped = true; });
    Session().StepOver();
    return FinishStep("--step-over");
}

int CScenarioRunner::FinishStep(const char* option)
{
    // Runs slices until the session reports the machine no longer running, within the same
    // emulated-time limit as typing.
    if (!RunUntil([this] { return !Session().IsMachineRunning(); }, kInputTimeLimitMs))
        return Fail(kRunnerExpectationFailed, std::string(option) + ": the machine did not come back");
    return kRunnerOk;
}

int CScenarioRunner::Do(const step::PrintRegisters&)
{
    PrintRegisters("");
    return kRunnerOk;
}

int CScenarioRunner::Do(const step::Dump& step)
{
    const std::vector<uint16_t> words = Session().ReadWords(step.address, step.count);
    for (size_t i = 0; i < words.size(); ++i) {
        // Each word advances the address by 2, masked to stay even within 16 bits. Nine words from
        // 0177776 head one line with 177776: and the next with 000016: after wrapping.
        if (i % 8 == 0) std::printf("%06o:", static_cast<unsigned>((step.address + 2 * i) & 0177776));
        std::printf(" %06o", words[i]);
        // A line ends after every eighth word and after the last one.
        if (i % 8 == 7 || i + 1 == words.size()) std::printf("\n");
    }
    return kRunnerOk;
}

int CScenarioRunner::Do(const step::PlayTape& step)
{
    return Session().LoadTapeFile(step.path) ? kRunnerOk
                                             : Fail(kRunnerUsageError, "--tape: cannot read a tape from " + ForReading(step.path));
}

int CScenarioRunner::Do(const step::TapeInfo& step)
{
    const std::optional<TapeInfo> info = ReadTapeInfo(step.path);
    if (!info) return Fail(kRunnerUsageError, "--tape-info: '" + step.path + "' is neither a wave file nor a tape file");
    std::printf("%s: %s, %.2f s\n", step.path.c_str(), info->kind == TapeFileKind::Wave ? "wave file" : "tape file",
                double(TapeMilliseconds(info->samples)) / 1000);
    if (info->records.empty()) std::printf("no record found\n");
    for (size_t i = 0; i < info->records.size(); ++i) {
        const TapeRecordSummary& record = info->records[i];
        // An incomplete record is reported as such, whatever its checksum says.
        const char* check = !record.complete ? "incomplete" : record.checksumOk ? "checksum ok" : "checksum error";
        std::printf("record %zu: name \"%s\", address %o, length %o, %.2f s, %s\n", i + 1,
                    TapeNameText(record.header, true).c_str(), unsigned{record.header.address},
                    unsigned{record.header.length}, double(TapeMilliseconds(record.end - record.start)) / 1000, check);
    }
    return kRunnerOk;
}

int CScenarioRunner::Do(const step::RecordTape& step)
{
    // A recording already in progress is written out before the new one starts.
    if (!m_recordingPath.empty() && !FinishRecording()) return kRunnerUsageError;
    m_recordingPath = step.path;
    Session().Tape().StartRecording(false, false);
    return kRunnerOk;
}

int CScenarioRunner::Do(const step::StopRecord&)
{
    return FinishRecording() ? kRunnerOk : kRunnerUsageError;
}

int CScenarioRunner::Do(const step::Screenshot& step)
{
    const RgbPicture picture = Session().Screen().TakeSnapshot();
    std::string error;
    if (!WritePng(step.path, picture.View(), &error))
        return Fail(kRunnerUsageError, "--screenshot: cannot write " + Quoted(step.path, error));
    return kRunnerOk;
}

int CScenarioRunner::Do(const step::PrintListing& step)
{
    return PrintToPdf("--print-listing", ListingRequest(step.from, step.to), step.path);
}

int CScenarioRunner::Do(const step::PrintScreen& step)
{
    return PrintToPdf("--print-screen", PrintRequest{}, step.path);
}

int CScenarioRunner::PrintToPdf(const char* option, const PrintRequest& given, const std::string& path)
{
    PrintRequest request = given;
    // The program line is set here, so a caller's value is replaced.
    request.programLine = std::string("Tervane ") + TERVANE_VERSION;
    // The request is checked before the canvas is made, so a bad request creates no file.
    if (const std::string problem = PrintRequestProblem(request); !problem.empty())
        return Fail(kRunnerUsageError, std::string(option) + ": " + problem);
    CPdfCanvas canvas;
    // Finish runs only when Print succeeded, and the canvas writes nothing to disk before Finish.
    if (!Session().Print(canvas, request) || !canvas.Finish(path))
        return Fail(kRunnerUsageError, std::string(option) + ": cannot write " + ForWriting(path));
    return kRunnerOk;
}

int CScenarioRunner::Do(const step::ExpectScreen& step)
{
    std::string error;
    const std::optional<RgbPicture> expected = ReadPng(step.path, &error);
    // An unreadable expected picture is a usage error, whereas a mismatch below only marks the
    // expectation failed and lets later steps run.
    if (!expected)
        return Fail(kRunnerUsageError, "--expect-screen: cannot read a PNG picture from " + Quoted(step.path, error));
    const size_t differing = CountDifferentPixels(Session().Screen().TakeSnapshot().View(), expected->View());
    if (differing != 0) {
        std::fprintf(stderr, "tervane-run: the screen differs from '%s' in %zu pixels\n", step.path.c_str(), differing);
        m_expectationFailed = true;
    }
    return kRunnerOk;
}

void CScenarioRunner::RunSlices(uint64_t count)
{
    // Runs exactly count slices: for 2, the checks see 2 and 1 and run, and the third check sees 0
    // and stops. The limit of UINT64_MAX means time never ends it.
    RunUntil([&count] { return count-- == 0; }, UINT64_MAX);
}

template <typename Done>
bool CScenarioRunner::RunUntil(Done done, uint64_t limitMilliseconds)
{
    // The limit is measured in emulated milliseconds from the start of this call. The condition is
    // checked before each slice, so one that already holds runs nothing and returns true.
    const uint64_t start = Session().EmulatedMilliseconds();
    while (!done()) {
        if (Session().EmulatedMilliseconds() - start >= limitMilliseconds) return false;
        const auto before = std::chrono::steady_clock::now();
        Session().RunSlice(false);
        // Only the slice itself is timed, which gives --bench its host seconds.
        m_hostTime += std::chrono::steady_clock::now() - before;
        // A slice that stopped on a breakpoint tells of it once.
        if (std::exchange(m_stopped, false)) PrintRegisters("stopped at ");
        ++m_emulatedSlices;
    }
    return true;
}

bool CScenarioRunner::FinishRecording()
{
    if (m_recordingPath.empty()) return true;
    Session().Tape().StopRecording();
    // The path is cleared before saving, so a failed save is not tried again at the end of the
    // run.
    const std::string path = std::exchange(m_recordingPath, std::string());
    if (Session().SaveTape(path)) return true;
    Fail(kRunnerUsageError, "--record-tape: cannot write " + ForWriting(path));
    return false;
}

void CScenarioRunner::PrintRegisters(const char* prefix)
{
    const DebugViewData view = Session().Debugger().ViewData();
    // With a prefix, the line starts with it and the PC, R7, as in "stopped at 001000: ".
    if (*prefix) std::printf("%s%06o: ", prefix, view.registers[7]);
    std::printf("R0=%06o R1=%06o R2=%06o R3=%06o R4=%06o R5=%06o SP=%06o PC=%06o PSW=%06o\n", view.registers[0],
                view.registers[1], view.registers[2], view.registers[3], view.registers[4], view.registers[5],
                view.registers[6], view.registers[7], view.psw);
}

void CScenarioRunner::PrintBench() const
{
    // Without a session no slices were run, so the fallback divisor only keeps the result at 0.
    const double emulated = double(m_emulatedSlices) / (m_session ? m_session->GetSettings().cpuSetsPerSecond : 50);
    const double host = std::chrono::duration<double>(m_hostTime).count();
    // The ratio is reported as 0 when no host time was measured, which avoids a division by zero.
    std::printf("emulated %.3f s, host %.3f s, ratio %.1f\n", emulated, host, host > 0 ? emulated / host : 0.0);
}

}  // namespace tervane
