#include "runner/ScenarioRunner.h"

#include <cstdio>
#include <filesystem>
#include <utility>

#include "session/EmulatorSession.h"
#include "variants/MachineFactory.h"
#include "session/ProgramDirectory.h"
#include "common/Text.h"
#include "session/DriveConfiguration.h"
#include "runner/TypedText.h"
#include "video/Picture.h"
#include "video/PngImage.h"

namespace tervane {

namespace {

// Typing or a key press the machine never takes ends the run instead of hanging it.
constexpr uint64_t kInputTimeLimitMs = 10 * 60 * 1000;

int Fail(int status, const std::string& message)
{
    std::fprintf(stderr, "tervane-run: %s\n", message.c_str());
    return status;
}

}  // namespace

CScenarioRunner::CScenarioRunner() = default;
CScenarioRunner::~CScenarioRunner() = default;

AccessViolationAnswer CScenarioRunner::AskAccessViolation(const std::string& text)
{
    // No one to ask: the machine stops, as after the dialog's Abort.
    std::fprintf(stderr, "tervane-run: %s\n", text.c_str());
    return AccessViolationAnswer::Abort;
}

void CScenarioRunner::ShowError(const std::string& text) { std::fprintf(stderr, "tervane-run: %s\n", text.c_str()); }

CEmulatorSession& CScenarioRunner::Session()
{
    if (!m_session) {
        m_session = std::make_unique<CEmulatorSession>(m_home.empty() ? FindProgramDirectory() : WithOneTrailingSlash(m_home), *this);
        m_session->Screen().SetDisplayMode(1, 1, 32);
        m_session->UseEmulatedClock();
        m_sink = std::make_unique<CRunnerSoundSink>(m_session->GetSettings().cpuSetsPerSecond, !m_soundOut.empty());
        m_session->AttachSoundSink(m_sink.get());
    }
    return *m_session;
}

bool CScenarioRunner::EnsureMachine()
{
    return Session().MachineType() != 0 || Session().BuildMachine(kMachineBasic);
}

int CScenarioRunner::Run(const Scenario& scenario)
{
    if (scenario.help) {
        std::fputs(ScenarioHelpText(), stdout);
        return kRunnerOk;
    }
    // The run's sound is kept from the first slice on when any step asks for it.
    for (const ScenarioStep& step : scenario.steps)
        if (step.kind == ScenarioStep::Kind::SoundOut) m_soundOut = step.text;
    for (const ScenarioStep& step : scenario.steps) {
        if (const int status = RunStep(step); status != kRunnerOk) return status;
    }
    if (!m_recordingPath.empty() && !FinishRecording()) return kRunnerUsageError;
    if (!m_soundOut.empty() && m_sink && !m_sink->SaveWav(m_soundOut))
        return Fail(kRunnerUsageError, "--sound-out: cannot write '" + m_soundOut + "'");
    if (m_bench) PrintBench();
    return m_expectationFailed ? kRunnerExpectationFailed : kRunnerOk;
}

int CScenarioRunner::RunStep(const ScenarioStep& step)
{
    using Kind = ScenarioStep::Kind;
    switch (step.kind) {
    case Kind::Home:
        if (m_session) return Fail(kRunnerUsageError, "--home must come before the steps that use the machine");
        m_home = step.text;
        return kRunnerOk;
    case Kind::Config:
        return Session().BuildMachine(static_cast<int>(step.number))
                   ? kRunnerOk
                   : Fail(kRunnerUsageError, "machine variant " + step.text + " could not be built");
    case Kind::Realtime:
        Session();
        m_sink->PaceAtRealTime();
        return kRunnerOk;
    case Kind::SoundOut:
        return kRunnerOk;  // taken before the run
    case Kind::Disk: {
        const int drive = DriveIndexFromLetter(step.text);
        if (drive < 0) return Fail(kRunnerUsageError, "--disk: the drive is A, B, C or D, not '" + step.text + "'");
        if (!std::filesystem::is_regular_file(step.text2))
            return Fail(kRunnerUsageError, "--disk: cannot read a disk image from '" + step.text2 + "'");
        Session().AttachDisk(drive, step.text2);
        return kRunnerOk;
    }
    case Kind::Bench:
        m_bench = true;
        return kRunnerOk;
    case Kind::EmulateTapeLoad:
        Session().GetSettings().emulateTapeLoad = step.number != 0;
        return kRunnerOk;
    case Kind::EmulateTapeSave:
        Session().GetSettings().emulateTapeSave = step.number != 0;
        return kRunnerOk;
    case Kind::LoadState:
        return Session().LoadMemoryState(step.text)
                   ? kRunnerOk
                   : Fail(kRunnerUsageError, "--load-state: cannot load a memory state from '" + step.text + "'");
    case Kind::Open:
        if (!std::filesystem::is_regular_file(step.text))
            return Fail(kRunnerUsageError, "--open: cannot read '" + step.text + "'");
        Session().OpenFileByType(step.text);
        return kRunnerOk;
    default:
        break;
    }

    if (!EnsureMachine()) return Fail(kRunnerUsageError, "machine variant 1 could not be built");
    switch (step.kind) {
    case Kind::Run: {
        const uint64_t sets = static_cast<uint64_t>(Session().GetSettings().cpuSetsPerSecond);
        RunSlices(step.inSlices ? static_cast<uint64_t>(step.number) : static_cast<uint64_t>(step.number) * sets / 1000);
        return kRunnerOk;
    }
    case Kind::Type: {
        const std::optional<std::string> text = DecodeTypedText(step.text);
        if (!text) return Fail(kRunnerUsageError, "--type: malformed escape in '" + step.text + "'");
        Session().Script().StartText(*text);
        if (!RunUntil([this] { return !Session().Script().IsRunning(); }, kInputTimeLimitMs))
            return Fail(kRunnerExpectationFailed, "--type: the machine did not take the typed text");
        return kRunnerOk;
    }
    case Kind::Key: {
        Session().PressKey(static_cast<uint8_t>(step.number));
        const bool taken = RunUntil([this] { return !Session().IsKeyWaiting(); }, kInputTimeLimitMs);
        Session().ReleaseKey();
        return taken ? kRunnerOk : Fail(kRunnerExpectationFailed, "--key: the machine did not take the key");
    }
    case Kind::SaveState:
        return Session().SaveMemoryState(step.text) ? kRunnerOk
                                                    : Fail(kRunnerUsageError, "--save-state: cannot write '" + step.text + "'");
    case Kind::StopKey:
        Session().PressStopKey();
        return kRunnerOk;
    case Kind::LoadBin: {
        if (!Session().PlaceProgram(step.text))
            return Fail(kRunnerUsageError, "--load-bin: cannot read a program file from '" + step.text + "'");
        return kRunnerOk;
    }
    case Kind::Color:
    case Kind::BlackWhite:
        Session().SetColorMode(step.kind == Kind::Color);
        return kRunnerOk;
    case Kind::Disasm:
        for (const std::string& line : Session().Listing(static_cast<uint16_t>(step.number), static_cast<int>(step.count)))
            std::printf("%s\n", line.c_str());
        return kRunnerOk;
    case Kind::Break:
        Session().Debugger().AddBreakpoint(static_cast<uint16_t>(step.number));
        Session().SetDebugRefreshHandler([this] { m_stopped = true; });
        return kRunnerOk;
    case Kind::Tape:
        return Session().LoadTapeFile(step.text) ? kRunnerOk
                                                 : Fail(kRunnerUsageError, "--tape: cannot read a tape from '" + step.text + "'");
    case Kind::RecordTape:
        return StartRecording(step.text);
    case Kind::StopRecord:
        return FinishRecording() ? kRunnerOk : kRunnerUsageError;
    case Kind::Screenshot:
        return TakeScreenshot(step.text);
    case Kind::ExpectScreen:
        return ExpectScreen(step.text);
    default:
        return kRunnerOk;
    }
}

void CScenarioRunner::RunSlices(uint64_t count)
{
    RunUntil([&count] { return count-- == 0; }, UINT64_MAX);
}

template <typename Done>
bool CScenarioRunner::RunUntil(Done done, uint64_t limitMilliseconds)
{
    const uint64_t start = Session().EmulatedMilliseconds();
    while (!done()) {
        if (Session().EmulatedMilliseconds() - start >= limitMilliseconds) return false;
        const auto before = std::chrono::steady_clock::now();
        Session().RunSlice(false);
        m_hostTime += std::chrono::steady_clock::now() - before;
        // A slice that stopped on a breakpoint tells of it once.
        if (std::exchange(m_stopped, false)) PrintRegisters();
        ++m_emulatedSlices;
    }
    return true;
}

int CScenarioRunner::StartRecording(const std::string& path)
{
    if (!m_recordingPath.empty() && !FinishRecording()) return kRunnerUsageError;
    m_recordingPath = path;
    Session().Tape().StartRecording(false, false);
    return kRunnerOk;
}

bool CScenarioRunner::FinishRecording()
{
    if (m_recordingPath.empty()) return true;
    CTape& tape = Session().Tape();
    tape.StopRecording();
    const std::string path = std::exchange(m_recordingPath, std::string());
    if (EndsWithIgnoringCase(path, ".wav") ? tape.SaveWav(path) : tape.SaveTap(path)) return true;
    Fail(kRunnerUsageError, "--record-tape: cannot write '" + path + "'");
    return false;
}

int CScenarioRunner::TakeScreenshot(const std::string& path)
{
    const RgbPicture picture = Session().Screen().TakeSnapshot();
    if (!WritePng(path, picture.View())) return Fail(kRunnerUsageError, "--screenshot: cannot write '" + path + "'");
    return kRunnerOk;
}

int CScenarioRunner::ExpectScreen(const std::string& path)
{
    const std::optional<RgbPicture> expected = ReadPng(path);
    if (!expected) return Fail(kRunnerUsageError, "--expect-screen: cannot read a PNG picture from '" + path + "'");
    const size_t differing = CountDifferentPixels(Session().Screen().TakeSnapshot().View(), expected->View());
    if (differing != 0) {
        std::fprintf(stderr, "tervane-run: the screen differs from '%s' in %zu pixels\n", path.c_str(), differing);
        m_expectationFailed = true;
    }
    return kRunnerOk;
}

void CScenarioRunner::PrintRegisters()
{
    const DebugViewData view = Session().Debugger().ViewData();
    std::printf("stopped at %06o: R0=%06o R1=%06o R2=%06o R3=%06o R4=%06o R5=%06o SP=%06o PC=%06o PSW=%06o\n",
                view.registers[7], view.registers[0], view.registers[1], view.registers[2], view.registers[3],
                view.registers[4], view.registers[5], view.registers[6], view.registers[7], view.psw);
}

void CScenarioRunner::PrintBench() const
{
    const double emulated = double(m_emulatedSlices) / (m_session ? m_session->GetSettings().cpuSetsPerSecond : 50);
    const double host = std::chrono::duration<double>(m_hostTime).count();
    std::printf("emulated %.3f s, host %.3f s, ratio %.1f\n", emulated, host, host > 0 ? emulated / host : 0.0);
}

}  // namespace tervane
