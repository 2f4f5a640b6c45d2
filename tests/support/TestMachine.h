#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/HostDialogs.h"
#include "machine/Device.h"
#include "machine/MachineObserver.h"

namespace tervane {
class CMotherboard;
}

namespace tervane::test {

// A value in the machine's own notation: six octal digits.
std::string Oct(uint16_t value);

// Stores words at consecutive addresses, bypassing the memory map.
void LoadWords(CMotherboard& board, uint16_t address, std::initializer_list<uint16_t> words);

// A machine without firmware made ready to run code in RAM: every trap and interrupt
// vector (04, 010, 014, 020, 030, 034, 060, 0274) points at its own handler at
// 02000 + vector with PSW 0, and each handler is a branch to itself; the stack is at
// 0700, PC at 01000 with NOPs up to 02000, and the PSW is 0.
inline constexpr uint16_t kBareCode = 01000;
inline constexpr uint16_t kBareStack = 0700;
constexpr uint16_t BareHandler(uint16_t vector) { return static_cast<uint16_t>(02000 + vector); }
void PrepareBareMachine(CMotherboard& board);

// Places at 01000 a program that calls the monitor's tape routine (EMT 36) for the
// parameter block at 01100 (command, a cleared result byte, address, length, the name
// padded with spaces) and then waits in a branch to itself at kTapeCallEnd; PC points at it.
inline constexpr uint16_t kTapeCallProgram = 01000;
inline constexpr uint16_t kTapeCallBlock = 01100;
inline constexpr uint16_t kTapeCallEnd = kTapeCallProgram + 6;
void PrepareTapeRoutineCall(CMotherboard& board, uint8_t command, uint16_t address, uint16_t length,
                            const std::string& name);

// Stands in for the main window: records every notification and question in order and
// answers the access-violation question from a queue (Abort once the queue is empty).
class CRecordingHost : public IMachineObserver, public IHostDialogs {
public:
    // Event names in the order they arrived: "started", "stopped", "refresh", "tape",
    // "ask" and "error".
    const std::vector<std::string>& Events() const { return m_events; }
    const std::vector<std::string>& Questions() const { return m_questions; }
    const std::vector<std::string>& Errors() const { return m_errors; }
    const std::vector<std::string>& Notices() const { return m_notices; }
    void ClearEvents() { m_events.clear(); }

    void QueueAnswer(AccessViolationAnswer answer) { m_answers.push_back(answer); }
    // Runs inside the question, before the answer is returned.
    void OnAsk(std::function<void()> action) { m_onAsk = std::move(action); }
    void OnTape(std::function<void()> action) { m_onTape = std::move(action); }

    // Observes the machine and takes its tape routine as a firmware trap ("tape").
    void AttachTo(CMotherboard& board);

    void OnEmulationStarted() override { m_events.push_back("started"); }
    void OnEmulationStopped() override { m_events.push_back("stopped"); }
    void OnDebugRefresh() override { m_events.push_back("refresh"); }
    AccessViolationAnswer AskAccessViolation(const std::string& text) override;
    void ShowError(const std::string& text) override;
    void ShowNotice(const std::string& text) override { m_notices.push_back(text); }

private:
    std::vector<std::string> m_events;
    std::vector<std::string> m_questions;
    std::vector<std::string> m_errors;
    std::vector<std::string> m_notices;
    std::deque<AccessViolationAnswer> m_answers;
    std::function<void()> m_onAsk;
    std::function<void()> m_onTape;

    void OnTapeRequest();
};

// A bus device that records what reaches it: time steps, and word and byte writes.
// Reads return the value passed in unless a read handler is set.
class CRecordingDevice : public CDevice {
public:
    struct Write {
        uint32_t address;
        uint16_t value;
        bool byte;
        bool operator==(const Write&) const = default;
    };

    const std::vector<Write>& Writes() const { return m_writes; }
    int ResetCount() const { return m_resets; }
    void OnReadWord(std::function<void(uint32_t, uint16_t&)> handler) { m_onReadWord = std::move(handler); }

    void Reset() override { ++m_resets; }
    void ReadByte(uint32_t, uint8_t&) override {}
    void ReadWord(uint32_t address, uint16_t& value) override
    {
        if (m_onReadWord) m_onReadWord(address, value);
    }
    void WriteByte(uint32_t address, uint8_t value) override { m_writes.push_back({address, value, true}); }
    void WriteWord(uint32_t address, uint16_t value) override { m_writes.push_back({address, value, false}); }

private:
    std::vector<Write> m_writes;
    std::function<void(uint32_t, uint16_t&)> m_onReadWord;
    int m_resets = 0;
};

}  // namespace tervane::test
