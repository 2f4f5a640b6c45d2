#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "common/HostDialogs.h"
#include "runner/RunnerSoundSink.h"
#include "runner/Scenario.h"

namespace tervane {

class CEmulatorSession;

// Exit statuses of the runner.
enum RunnerStatus : int {
    kRunnerOk = 0,
    kRunnerExpectationFailed = 1,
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

private:
    // Returns kRunnerOk to go on, or the status to end the run with.
    int RunStep(const ScenarioStep& step);
    CEmulatorSession& Session();
    bool EnsureMachine();
    void RunSlices(uint64_t count);
    // Runs slices until done() or the time limit; false on the limit.
    template <typename Done>
    bool RunUntil(Done done, uint64_t limitMilliseconds);
    int StartRecording(const std::string& path);
    // Ends a recording and writes it; false when it cannot be written.
    bool FinishRecording();
    int TakeScreenshot(const std::string& path);
    int ExpectScreen(const std::string& path);
    void PrintRegisters();
    void PrintBench() const;

    std::string m_home;
    std::unique_ptr<CEmulatorSession> m_session;
    std::unique_ptr<CRunnerSoundSink> m_sink;
    std::string m_soundOut;        // where the run's sound goes, empty for nowhere
    std::string m_recordingPath;   // the recording in progress, empty when none
    bool m_bench = false;
    bool m_stopped = false;  // the machine stopped on a break during the slice
    bool m_expectationFailed = false;
    std::chrono::steady_clock::duration m_hostTime{};
    uint64_t m_emulatedSlices = 0;
};

}  // namespace tervane
