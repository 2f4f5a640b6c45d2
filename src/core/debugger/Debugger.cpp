/*
 * Backs the debugger's views and commands for one attached machine: it formats and parses octal
 * words and PSW letters, keeps a breakpoint list, and lays out the disassembly from a top address
 * by instruction lengths. It hooks itself into the machine's instruction stream only while it
 * holds breakpoints, and StopBefore then answers before each instruction whether to stop. Commands
 * that run the machine record which one ran last, so StopDescription can word the stop; most
 * methods that touch the machine first check that one is attached.
 */
#include "debugger/Debugger.h"

#include <algorithm>
#include <cctype>

#include "machine/Exceptions.h"
#include "machine/InstructionLength.h"
#include "machine/Motherboard.h"

namespace tervane {

namespace {

// The PSW's letters, by bit.
struct PswLetter {
    char letter;
    uint16_t bit;
};
// The order sets FormatPsw's letter order, so a PSW with Z and C set prints "CZ"; P prints when
// any of the priority bits is set, and ParsePsw sets all of them.
constexpr PswLetter kPswLetters[] = {
    {'C', CCpu::kPswC}, {'V', CCpu::kPswV}, {'Z', CCpu::kPswZ},
    {'N', CCpu::kPswN}, {'T', CCpu::kPswT}, {'P', CCpu::kPswPriority},
};

constexpr const char* kBreakMenuText = "Break\tF5";
constexpr const char* kContinueMenuText = "Continue\tF5";
constexpr const char* kUnprintableByte = "...";

std::string DumpCharacter(uint8_t byte)
{
    // As a signed character: control characters and everything from 0200 up are below 32.
    if (static_cast<int8_t>(byte) < 32) return kUnprintableByte;
    return std::string(1, static_cast<char>(byte));
}

}  // namespace

uint16_t ParseOctal(std::string_view text)
{
    uint16_t value = 0;
    // Each character adds its offset from '0' as an octal digit and the value wraps at 16 bits;
    // "177" gives 1*64 + 7*8 + 7 = 127.
    for (const char c : text) value = static_cast<uint16_t>(value * 8 + (static_cast<unsigned char>(c) - '0'));
    return value;
}

std::string FormatOctal(uint16_t value)
{
    std::string text;
    do {
        // Digits are put in front one three-bit group at a time, so 127 gives "177", and 0 still
        // gives "0" because the loop runs once.
        text.insert(text.begin(), static_cast<char>('0' + (value & 7)));
        value >>= 3;
    } while (value != 0);
    return text;
}

std::string FormatPsw(uint16_t psw)
{
    std::string text;
    for (const PswLetter& flag : kPswLetters) {
        if (psw & flag.bit) text += flag.letter;
    }
    return text;
}

uint16_t ParsePsw(std::string_view text)
{
    uint16_t psw = 0;
    for (const char c : text) {
        // Letters match in either case and anything else is passed over, so "zc" and "Z-C" both
        // give Z|C.
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (const PswLetter& flag : kPswLetters) {
            if (flag.letter == upper) psw |= flag.bit;
        }
    }
    return psw;
}

std::string DumpCharacters(uint16_t word)
{
    // The low byte comes first, as the word lies in memory.
    return DumpCharacter(static_cast<uint8_t>(word)) + " " + DumpCharacter(static_cast<uint8_t>(word >> 8));
}

// ---------------------------------------------------------------------------------------
// The breakpoint question

bool CDebugger::StopBefore(uint16_t address) { return HasBreakpoint(address); }

// ---------------------------------------------------------------------------------------
// Breakpoints

void CDebugger::Attach(CMotherboard* machine)
{
    m_machine = machine;
    AttachBreakpointsToMachine();
}

void CDebugger::AttachBreakpointsToMachine()
{
    // With no breakpoints the hook is removed, so the machine stops asking StopBefore; each change
    // to the list attaches again.
    if (m_machine) m_machine->AttachInstructionHook(m_breakpoints.empty() ? nullptr : this);
}

bool CDebugger::AddBreakpoint(uint16_t address)
{
    const bool added = !HasBreakpoint(address);
    // The list holds each address at most once, so one removal clears it.
    if (added) m_breakpoints.push_back(address);
    AttachBreakpointsToMachine();
    return added;
}

bool CDebugger::RemoveBreakpoint(uint16_t address)
{
    const auto found = std::find(m_breakpoints.begin(), m_breakpoints.end(), address);
    if (found == m_breakpoints.end()) return false;
    m_breakpoints.erase(found);
    AttachBreakpointsToMachine();
    return true;
}

bool CDebugger::HasBreakpoint(uint16_t address) const
{
    return std::find(m_breakpoints.begin(), m_breakpoints.end(), address) != m_breakpoints.end();
}

// ---------------------------------------------------------------------------------------
// The debug view

uint16_t CDebugger::PeekWord(uint16_t address) const { return m_machine ? m_machine->PeekWord(address) : 0; }

DisassembledInstruction CDebugger::Disassemble(uint16_t address) const
{
    return tervane::Disassemble(address, [this](uint16_t word) { return PeekWord(word); });
}

uint16_t CDebugger::RowAddress(int row) const
{
    uint16_t address = m_topAddress;
    // Rows are not stored: each call walks from the top address, adding each instruction's length
    // as memory reads now, so the rows shift when memory changes and row n costs n reads.
    for (int i = 0; i < row; ++i) address = static_cast<uint16_t>(address + GetInstructionLength(PeekWord(address)));
    return address;
}

uint16_t CDebugger::GetSelectedAddress() const { return m_selectedRow == kNoRow ? 0 : RowAddress(m_selectedRow); }

// Scrolling moves the top to the second row's address, one instruction further.
void CDebugger::ScrollDown() { m_topAddress = RowAddress(1); }

// ---------------------------------------------------------------------------------------
// Commands

bool CDebugger::IsStopped() const { return m_machine && !m_machine->IsRunning(); }

bool CDebugger::IsEnabled(DebugCommand command) const
{
    switch (command) {
    case DebugCommand::BreakContinue:
    case DebugCommand::Breakpoint:
    case DebugCommand::SetAddress:
        return true;
    case DebugCommand::StepInto:
    case DebugCommand::StepOver:
    case DebugCommand::StepOut:
    case DebugCommand::RunToCursor:
        return IsStopped();
    case DebugCommand::BreakpointCondition:
        return false;
    }
    return false;
}

const char* CDebugger::BreakContinueMenuText() const
{
    return m_machine && m_machine->IsRunning() ? kBreakMenuText : kContinueMenuText;
}

bool CDebugger::BreakOrContinue()
{
    if (!m_machine) return false;
    if (m_machine->IsRunning()) {
        m_machine->Break();
    } else {
        m_lastRun = RunCommand::Continue;
        m_machine->Run();
    }
    return m_machine->IsRunning();
}

void CDebugger::StepInto()
{
    if (!IsEnabled(DebugCommand::StepInto)) return;
    m_lastRun = RunCommand::StepInto;
    m_machine->StepInto();
}

void CDebugger::StepOver()
{
    if (!IsEnabled(DebugCommand::StepOver)) return;
    m_lastRun = RunCommand::StepOver;
    m_machine->StepOver();
}

void CDebugger::StepOut()
{
    if (!IsEnabled(DebugCommand::StepOut)) return;
    m_lastRun = RunCommand::StepOut;
    m_machine->StepOut();
}

void CDebugger::RunToCursor()
{
    if (!IsEnabled(DebugCommand::RunToCursor)) return;
    m_lastRun = RunCommand::RunToCursor;
    // With no row selected this runs to address 0.
    m_machine->RunTo(GetSelectedAddress());
}

void CDebugger::ToggleBreakpoint()
{
    const uint16_t address = GetSelectedAddress();
    // AddBreakpoint fails only for an address already in the list, so the same call toggles it
    // off.
    if (!AddBreakpoint(address)) RemoveBreakpoint(address);
}

// ---------------------------------------------------------------------------------------
// What the views show

void CDebugger::ApplyDebugAddresses(std::string_view debugAddress, std::string_view dumpAddress)
{
    m_topAddress = ParseOctal(debugAddress);
    SetDumpAddress(ParseOctal(dumpAddress));
}

void CDebugger::OnDebugRefresh()
{
    // Refresh moves the listing so the PC's instruction sits at the top.
    if (m_machine) m_topAddress = m_machine->Cpu().GetReg(CCpu::kPC);
}

DebugViewData CDebugger::ViewData() const
{
    DebugViewData data;
    data.topAddress = m_topAddress;
    data.dumpAddress = m_dumpAddress;
    if (!m_machine) return data;
    for (int n = 0; n < 8; ++n) data.registers[n] = m_machine->Cpu().GetReg(n);
    data.psw = m_machine->GetPSW();
    for (size_t i = 0; i < kPaneSystemRegisters.size(); ++i) {
        data.systemRegisters[i] = PeekWord(kPaneSystemRegisters[i]);
    }
    for (int i = 0; i < DebugViewData::kDumpWords; ++i) {
        // Dump words are read two bytes apart from the dump address, wrapping at 16 bits.
        data.dump[i] = PeekWord(static_cast<uint16_t>(m_dumpAddress + 2 * i));
    }
    return data;
}

uint16_t CDebugger::GetPc() const { return m_machine ? m_machine->Cpu().GetReg(CCpu::kPC) : 0; }

std::string CDebugger::StopDescription() const
{
    if (!m_machine) return std::string();
    if (m_machine->IsRunning()) return "Running";
    // Address and Step stops are worded by the command that led to them, as stepping over can end
    // as either kind.
    const bool steppingOver = m_lastRun == RunCommand::StepOver;
    const char* what = "Stopped by Break at ";
    switch (m_machine->LastBreakReason()) {
    case BreakReason::Command:
        break;
    case BreakReason::Breakpoint:
        what = "Stopped at breakpoint ";
        break;
    case BreakReason::Address:
        what = steppingOver ? "Stepped over to " : "Ran to ";
        break;
    case BreakReason::Step:
        what = steppingOver ? "Stepped over to " : "Stepped into ";
        break;
    case BreakReason::Return:
        what = "Stepped out to ";
        break;
    case BreakReason::Fault:
        what = "Stopped by a fault at ";
        break;
    }
    return what + FormatOctal(GetPc());
}

bool CDebugger::ApplyRegisterWrite(int n, uint16_t value)
{
    if (!m_machine || n < 0 || n > CCpu::kPC) return false;
    m_machine->Cpu().SetReg(n, value);
    // The listing's top follows a new PC so the view shows where execution resumes.
    if (n == CCpu::kPC) m_topAddress = value;
    return true;
}

bool CDebugger::ApplyPswWrite(uint16_t value)
{
    if (!m_machine) return false;
    m_machine->SetPSW(value);
    return true;
}

bool CDebugger::ApplyWrite(uint16_t address, uint16_t value)
{
    if (!m_machine) return false;
    try {
        // A write that raises CExceptionHalt is reported as a failed write instead of reaching the
        // caller.
        m_machine->WriteWord(address, value);
    } catch (const CExceptionHalt&) {
        return false;
    }
    return true;
}

}  // namespace tervane
