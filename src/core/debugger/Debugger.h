#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "debugger/Disassembler.h"
#include "machine/InstructionHook.h"
#include "machine/Motherboard.h"

namespace tervane {

class CMotherboard;

// The Debug menu's commands.
enum class DebugCommand {
    BreakContinue,
    StepInto,
    StepOver,
    StepOut,
    RunToCursor,
    Breakpoint,
    BreakpointCondition,
    SetAddress,
};

// The device registers the registers pane shows, in its column order.
inline constexpr std::array<uint16_t, 8> kPaneSystemRegisters = {
    CMotherboard::kRegKeyboardStatus, CMotherboard::kRegKeyboardData, CMotherboard::kRegScroll,
    CMotherboard::kRegTimerReload,    CMotherboard::kRegTimerCounter, CMotherboard::kRegTimerControl,
    CMotherboard::kRegParallelPort,   CMotherboard::kRegSystem};

// What the debug views show of a stopped machine.
struct DebugViewData {
    static constexpr int kDumpRows = 64;
    static constexpr int kDumpRowWords = 4;
    static constexpr int kDumpWords = kDumpRows * kDumpRowWords;

    uint16_t topAddress = 0;                    // the debug view's first row
    std::array<uint16_t, 8> registers{};        // R0..R5, SP, PC
    uint16_t psw = 0;
    std::array<uint16_t, 8> systemRegisters{};  // the words at kPaneSystemRegisters
    uint16_t dumpAddress = 0;                   // row r of the dump starts at dumpAddress + 8r
    std::array<uint16_t, kDumpWords> dump{};    // from dumpAddress on, wrapping after 0177776
};

// A number typed in octal: each character adds its code less that of '0' times the power
// of 8 of its place, modulo 2^16. Characters are not checked, so "9" gives 9; an empty
// text gives 0.
uint16_t ParseOctal(std::string_view text);
// Octal without leading zeros, as the panes and dialogs show numbers.
std::string FormatOctal(uint16_t value);
// The PSW as letters for the bits that are set, in the order C V Z N T P.
std::string FormatPsw(uint16_t psw);
// The PSW from typed letters C V Z N T P in either case; other characters are ignored.
uint16_t ParsePsw(std::string_view text);
// The memory dump's characters for one word: the low byte's, a blank and the high byte's;
// a control character or a byte from 0200 up shows as "...".
std::string DumpCharacters(uint16_t word);

// The debugger: the breakpoint list, which the machine asks before each instruction of a
// free run whether to stop there, the debug view's position, and the Debug menu's
// commands. The list outlives machines: Attach points each new machine at it.
class CDebugger : public IInstructionHook {
public:
    static constexpr uint16_t kInitialTopAddress = 0100000;
    static constexpr uint16_t kInitialDumpAddress = 001000;
    static constexpr int kNoRow = -1;

    // IInstructionHook: true when a breakpoint holds the address of the next instruction.
    bool StopBefore(uint16_t address) override;

    // The machine the debugger reads and controls (null for none). The machine asks the
    // breakpoint list only while the list holds breakpoints. Call before the previous
    // machine is destroyed.
    void Attach(CMotherboard* machine);
    CMotherboard* Machine() const { return m_machine; }

    // Breakpoints in the order they were set. Adding an address already set gives false.
    bool AddBreakpoint(uint16_t address);
    bool RemoveBreakpoint(uint16_t address);
    bool HasBreakpoint(uint16_t address) const;
    const std::vector<uint16_t>& Breakpoints() const { return m_breakpoints; }

    // The instruction at address in the attached machine's memory (zeros without one).
    DisassembledInstruction Disassemble(uint16_t address) const;

    // The debug view: its first row's address, its number of rows and the selected row.
    uint16_t GetTopAddress() const { return m_topAddress; }
    void SetTopAddress(uint16_t address) { m_topAddress = address; }
    int GetRowCount() const { return m_rowCount; }
    void SetRowCount(int rows) { m_rowCount = rows; }
    // Row r's address: the top address plus the lengths of the instructions of rows 0..r-1.
    uint16_t RowAddress(int row) const;
    int GetSelectedRow() const { return m_selectedRow; }
    void SetSelectedRow(int row) { m_selectedRow = row; }
    // The selected row's address; 0 when no row is selected.
    uint16_t GetSelectedAddress() const;
    // Up on the first row: back one word, even into the middle of an instruction.
    void ScrollUp() { m_topAddress = static_cast<uint16_t>(m_topAddress - 2); }
    // Down on the last row: forward by the first row's instruction.
    void ScrollDown();

    // The memory dump's first address, always even.
    uint16_t GetDumpAddress() const { return m_dumpAddress; }
    void SetDumpAddress(uint16_t address) { m_dumpAddress = address & 0177776; }

    // The Debug menu. Each command does nothing while IsEnabled is false.
    bool IsEnabled(DebugCommand command) const;
    // "Break\tF5" while the machine runs, "Continue\tF5" while it is stopped.
    const char* BreakContinueMenuText() const;
    // Breaks a running machine or lets a stopped one run with its breakpoints. Returns
    // whether the machine runs now: the keyboard focus goes to the main window then, and
    // to the debug view after a break.
    bool BreakOrContinue();
    void StepInto();
    // Runs a call (JSR, EMT, TRAP, IOT, BPT, SOB) to the instruction after it; steps into
    // anything else.
    void StepOver();
    // Runs until the current subroutine returns.
    void StepOut();
    // Runs until PC reaches the selected row's address.
    void RunToCursor();
    // Sets a breakpoint on the selected row's address, or clears the one there.
    void ToggleBreakpoint();

    // The Set debug address dialog: the fields start with DebugAddressText and
    // DumpAddressText; OK applies the typed texts as octal numbers to the debug view's top
    // and the dump, after which the views show ViewData.
    std::string DebugAddressText() const { return FormatOctal(m_topAddress); }
    std::string DumpAddressText() const { return FormatOctal(m_dumpAddress); }
    void ApplyDebugAddresses(std::string_view debugAddress, std::string_view dumpAddress);

    // The machine stopped: the debug view moves to PC. The views then show ViewData.
    void OnDebugRefresh();
    DebugViewData ViewData() const;
    // The PC of the attached machine (0 without one), where the debug view marks the
    // current instruction.
    uint16_t GetPc() const;
    // Why the machine stopped last, and where: "Stopped at breakpoint 1000", "Stepped over
    // to 1004"; "Running" while it runs and empty without a machine.
    std::string StopDescription() const;

    // Edits in the registers pane and the dump. A register (R0..R5, SP, PC) is set as
    // typed, and a new PC becomes the debug view's first row; a memory or device register
    // word is written through the machine, with its effects. False when there is no machine
    // or it refuses the write (ROM, a read-only register).
    bool ApplyRegisterWrite(int n, uint16_t value);
    bool ApplyPswWrite(uint16_t value);
    bool ApplyWrite(uint16_t address, uint16_t value);

private:
    // The command that last let the machine run, which names the stop it ends with.
    enum class RunCommand { Continue, StepInto, StepOver, StepOut, RunToCursor };

    void AttachBreakpointsToMachine();
    uint16_t PeekWord(uint16_t address) const;
    bool IsStopped() const;

    CMotherboard* m_machine = nullptr;
    std::vector<uint16_t> m_breakpoints;
    uint16_t m_topAddress = kInitialTopAddress;
    uint16_t m_dumpAddress = kInitialDumpAddress;
    int m_rowCount = 0;
    int m_selectedRow = kNoRow;
    RunCommand m_lastRun = RunCommand::Continue;
};

}  // namespace tervane
