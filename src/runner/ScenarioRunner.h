#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "common/HostDialogs.h"
#include "runner/RunnerSoundSink.h"
#include "runner/Scenario.h"
#include "session/Printing.h"

namespace tervane {

class CEmulatorSession;

// Exit statuses of the runner.
enum RunnerStatus : int {
    kRunnerOk = 0,
    kRunnerExpectationFailed = 1,
    kRunnerMachineHalted = 1,  // the machine stopped on a fault no one was there to answer
    kRunnerUsageError = 2,
};

// Runs a scenario on an emulator session with no window. Questions the emulation asks are
// answered without waiting for anyone: they are printed and the safe answer is taken.
class CScenarioRunner : public IHostDialogs {
public:
    CScenarioRunner();
    ~CScenarioRunner() override;

    // Runs the steps in order; returns the exit status.
    int Run(const Scenario& scenario);

    // IHostDialogs
    AccessViolationAnswer AskAccessViolation(const std::string& text) override;
    void ShowError(const std::string& text) override;
    void ShowNotice(const std::string& text) override;
    std::optional<std::string> AskOpenFile(const FileDialogRequest& request) override;
    std::optional<std::string> AskSaveFile(const FileDialogRequest& request) override;
    bool AskYesNo(const std::string& text) override;

private:
    // Each returns kRunnerOk to go on, or the status to end the run with.
    int RunStep(const ScenarioStep& step);
    // One for each kind of step.
    int Do(const step::SetHome&);
    int Do(const step::BuildMachine&);
    int Do(const step::Realtime&);
    int Do(const step::SoundOut&);
    int Do(const step::SoundOutHeard&);
    int Do(const step::AttachDisk&);
    int Do(const step::Bench&);
    int Do(const step::EmulateTapeLoad&);
    int Do(const step::EmulateTapeSave&);
    int Do(const step::LoadState&);
    int Do(const step::OpenFile&);
    int Do(const step::RunFor&);
    int Do(const step::TypeText&);
    int Do(const step::PressKey&);
    int Do(const step::PressStop&);
    int Do(const step::SaveState&);
    int Do(const step::LoadProgram&);
    int Do(const step::SetColor&);
    int Do(const step::Disasm&);
    int Do(const step::Break&);
    int Do(const step::TypePace&);
    int Do(const step::PressKeyUntilRead&);
    int Do(const step::StepInto&);
    int Do(const step::StepOver&);
    int Do(const step::PrintRegisters&);
    int Do(const step::Dump&);
    // Runs until the machine stops again after a step.
    int FinishStep(const char* option);
    uint64_t Slices(const step::RunFor& time);
    uint32_t Milliseconds(const step::RunFor& time);
    int Do(const step::PlayTape&);
    int Do(const step::RecordTape&);
    int Do(const step::TapeInfo&);
    int Do(const step::StopRecord&);
    int Do(const step::Screenshot&);
    int Do(const step::ExpectScreen&);
    int Do(const step::PrintListing&);
    int Do(const step::PrintScreen&);
    // Prints the request into a PDF file; the option's name starts the messages.
    int PrintToPdf(const char* option, const PrintRequest& request, const std::string& path);
    CEmulatorSession& Session();
    bool EnsureMachine();
    void RunSlices(uint64_t count);
    // Runs slices until done() or the time limit; false on the limit.
    template <typename Done>
    bool RunUntil(Done done, uint64_t limitMilliseconds);
    // Ends a recording and writes it; false when it cannot be written.
    bool FinishRecording();
    // The registers on one line, after the prefix and PC when the prefix is not empty.
    void PrintRegisters(const char* prefix);
    void PrintBench() const;

    std::string m_home;
    std::unique_ptr<CEmulatorSession> m_session;
    std::unique_ptr<CRunnerSoundSink> m_sink;
    std::string m_soundOut;        // where the run's sound goes, empty for nowhere
    std::string m_heardSoundOut;   // where the run's sound as heard goes, empty for nowhere
    std::string m_recordingPath;   // the recording in progress, empty when none
    uint32_t m_typePaceMs = 0;     // 0: each key once the last was taken
    bool m_bench = false;
    bool m_stopped = false;  // the machine stopped on a break during the slice
    bool m_expectationFailed = false;
    bool m_halted = false;  // an access violation stopped the machine
    std::chrono::steady_clock::duration m_hostTime{};
    uint64_t m_emulatedSlices = 0;
};

}  // namespace tervane
