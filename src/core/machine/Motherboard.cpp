/*
 * Implements the machine core declared in Motherboard.h. Reads and writes dispatch by address
 * between the processor's register pseudo-addresses, the device registers, blocks with nothing
 * fitted and the image, and a refused access throws CExceptionHalt. RunSlice drives RunBudget,
 * which takes a fast loop of bare instructions (RunFreely) when nothing needs checking and full
 * steps (StepInstruction) otherwise. Both turn the processor's ticks into whole sound units, and
 * the speaker, covox and timer are brought up to date only when something looks at them. Run
 * control, the fault dialog and snapshots sit on top and report through the observer.
 */
#include "machine/Motherboard.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "common/HostDialogs.h"
#include "common/Strings.h"
#include "machine/Exceptions.h"
#include "machine/InstructionLength.h"
#include "machine/MachineArchive.h"
#include "machine/MachineObserver.h"
#include "machine/RomModules.h"

namespace tervane {

CMotherboard::CMotherboard()
    : m_cpu(*this)
{
}

CMotherboard::~CMotherboard() = default;

// ---------------------------------------------------------------------------------------
// The memory map

uint8_t CMotherboard::ReadMappedByte(uint32_t address)
{
    // Pseudo-addresses are tested first; address minus the base is the byte index 0..15 over
    // R0..R7.
    if (IsRegisterPseudoAddress(address)) return m_cpu.GetRegisterByte(address - kRegisterPseudoBase);
    const uint16_t local = static_cast<uint16_t>(address);
    // Everything from 0177660 up is a device register, read with its side effects and told that
    // this is a byte access.
    if (local >= kRegistersStart) return static_cast<uint8_t>(ReadRegister(local, true));
    // The unfitted read gives a whole word; an odd address takes its high byte, an even one its
    // low byte.
    if (!BlockAnswers(local)) return static_cast<uint8_t>(ReadUnfitted(local) >> (local & 1 ? 8 : 0));
    return m_image[local];
}

uint16_t CMotherboard::ReadMappedWord(uint32_t address)
{
    // The offset halved is the register number: 0xA0006 reads R3.
    if (IsRegisterPseudoAddress(address)) return m_cpu.GetReg(static_cast<int>((address - kRegisterPseudoBase) / 2));
    // Bit 0 is dropped, so a word read at 0177661 reads the register at 0177660.
    const uint16_t local = static_cast<uint16_t>(address & 0xFFFE);
    if (local >= kRegistersStart) return ReadRegister(local, false);
    if (!BlockAnswers(local)) return ReadUnfitted(local);
    return LoadWord(local);
}

void CMotherboard::WriteByte(uint32_t address, uint8_t value)
{
    if (IsRegisterPseudoAddress(address)) {
        m_cpu.SetRegisterByte(address - kRegisterPseudoBase, value);
        return;
    }
    const uint16_t local = static_cast<uint16_t>(address);
    // Below 0100000 is RAM; the part from 040000 is video memory, which the screen is told about
    // as well as storing it.
    if (local < kRomStart) {
        if (local >= kScreenStart) OnScreenWriteByte(local, value);
        m_image[local] = value;
        return;
    }
    // A byte reaches an even register as a whole word with a zero high byte.
    WriteAboveRam(local, value);
}

void CMotherboard::WriteWord(uint32_t address, uint16_t value)
{
    if (IsRegisterPseudoAddress(address)) {
        m_cpu.SetReg(static_cast<int>((address - kRegisterPseudoBase) / 2), value);
        return;
    }
    // As for reads, bit 0 is dropped before the address is used.
    const uint16_t local = static_cast<uint16_t>(address & 0xFFFE);
    if (local < kRomStart) {
        if (local >= kScreenStart) OnScreenWriteWord(local, value);
        StoreWord(local, value);
        return;
    }
    WriteAboveRam(local, value);
}

void CMotherboard::WriteAboveRam(uint16_t address, uint16_t value)
{
    // RefuseWrite is [[noreturn]], so WriteRegister is reached only for an address the variant
    // calls writable; ROM addresses are refused the same way.
    if (!IsWritableRegister(address)) RefuseWrite(address);
    WriteRegister(address, value);
}

// The fault carries the address and its message; the step turns it into a trap to the bus-error
// vector, or RunBudget puts it to the user.
void CMotherboard::RefuseWrite(uint16_t address) { throw CExceptionHalt(address, kCantWriteAddress); }

void CMotherboard::RefuseRead(uint16_t address) { throw CExceptionHalt(address, kCantReadAddress); }

// The base machine fits nothing extra, so every read here is refused; a variant overrides this to
// answer its own registers.
uint16_t CMotherboard::ReadUnfitted(uint16_t address) { RefuseRead(address); }

void CMotherboard::SetAnswering(uint32_t start, uint32_t end, bool answers)
{
    // Blocks run from start >> 12 up to but not including end >> 12, capped at 16: start 0100000
    // and end 0120000 mark blocks 8 and 9.
    for (uint32_t block = start >> kBlockShift; block < (end >> kBlockShift) && block < 16; ++block) {
        const auto bit = static_cast<uint16_t>(1u << block);
        m_variantBlocks = static_cast<uint16_t>(answers ? (m_variantBlocks | bit) : (m_variantBlocks & ~bit));
    }
    // Both setters recompute this, keeping answering blocks equal to the variant's blocks less the
    // empty sockets.
    m_answeringBlocks = static_cast<uint16_t>(m_variantBlocks & ~m_emptySockets);
}

void CMotherboard::SetEmptySockets(uint16_t blocks)
{
    m_emptySockets = blocks;
    m_answeringBlocks = static_cast<uint16_t>(m_variantBlocks & ~m_emptySockets);
}

void CMotherboard::OnScreenWriteWord(uint16_t address, uint16_t value)
{
    // With no screen attached, a write to video memory is only stored.
    if (m_screen) m_screen->WriteWord(address, value);
}

void CMotherboard::OnScreenWriteByte(uint16_t address, uint8_t value)
{
    if (m_screen) m_screen->WriteByte(address, value);
}

uint8_t CMotherboard::PeekByte(uint32_t address) const
{
    // No register side effects and no block check: a block that refuses processor reads still
    // shows its image bytes here.
    if (IsRegisterPseudoAddress(address)) return m_cpu.GetRegisterByte(address - kRegisterPseudoBase);
    return m_image[address & 0xFFFF];
}

uint16_t CMotherboard::PeekWord(uint32_t address) const
{
    // The PSW's pseudo-address is one past R7's range, so IsRegisterPseudoAddress does not take it
    // and it is tested on its own.
    if (address == kPswPseudoAddress) return m_cpu.GetPSW();
    if (IsRegisterPseudoAddress(address)) return m_cpu.GetReg(static_cast<int>((address - kRegisterPseudoBase) / 2));
    return LoadWord(static_cast<uint16_t>(address));
}

void CMotherboard::PokeByte(uint32_t address, uint8_t value)
{
    if (IsRegisterPseudoAddress(address))
        m_cpu.SetRegisterByte(address - kRegisterPseudoBase, value);
    else
        m_image[address & 0xFFFF] = value;
}

void CMotherboard::PokeWord(uint32_t address, uint16_t value)
{
    if (address == kPswPseudoAddress)
        m_cpu.SetPSW(value);
    else if (IsRegisterPseudoAddress(address))
        m_cpu.SetReg(static_cast<int>((address - kRegisterPseudoBase) / 2), value);
    else
        StoreWord(static_cast<uint16_t>(address), value);
}

void CMotherboard::RefreshScreen()
{
    // Each video word is written back with its own value so the screen redraws it; the scroll
    // register then goes through the register path the same way.
    for (uint32_t address = kScreenStart; address < kRomStart; address += 2) WriteWord(address, GetWord(address));
    WriteWord(kRegScroll, GetWord(kRegScroll));
}

// ---------------------------------------------------------------------------------------
// Power and firmware

void CMotherboard::PowerOn(uint16_t startAddress)
{
    // The start address keeps its bits above the low six, and 0300 is set, bit 6 meaning no key
    // down: a start of 0100000 gives 0100300. A zero start uses the stored start address. This is
    // set before the modules load, which never reach the registers.
    StoreWord(kRegSystem, static_cast<uint16_t>(((startAddress ? startAddress : m_startAddress) & 0177700) | 0300));
    LoadRoms();
    BeginSlice();
    // The timer phase and the devices' count start again from unit zero, as SetSoundUnits(0) would
    // leave them.
    m_unitsBeforeTimerTick = 0;
    m_devicesUnits = 0;
    if (m_speaker) m_speaker->BeginSlice();
    if (m_covox) m_covox->BeginSlice();
}

void CMotherboard::Restart(uint16_t startAddress)
{
    StoreWord(kRegSystem, static_cast<uint16_t>(((startAddress ? startAddress : m_startAddress) & 0177700) | 0300));
    // The PC is the system register's high byte: 0100300 starts at 0100000. RAM, the ROMs and the
    // other registers are left as they are.
    m_cpu.SetReg(CCpu::kPC, LoadWord(kRegSystem) & 0177400);
}

void CMotherboard::Reset()
{
    // RAM comes up as alternating words of zeros and ones, with a repeated word every 64
    // words; written through the bus so the screen sees its part.
    uint16_t value = 0;
    uint8_t counter = 0;
    // The uint8_t counter wraps from 0 to 0377 and counts down; reaching 0300 it is reset without
    // inverting, so for example the words at 0200 and 0202 are both zero.
    for (uint32_t address = 0; address < kRomStart; address += 2) {
        WriteWord(address, value);
        if (counter == 0300)
            counter = 0;
        else
            value = static_cast<uint16_t>(~value);
        --counter;
    }

    // The registers are set with StoreWord, so none of their write side effects run; the system
    // register is left as PowerOn or Restart stored it, and gives the PC.
    m_cpu.SetPSW(CCpu::kPswAfterReset);
    StoreWord(kRegKeyboardStatus, 0);
    StoreWord(kRegKeyboardData, 0);
    StoreWord(kRegScroll, 01330);
    StoreWord(kRegTimerReload, 0177777);
    StoreWord(kRegTimerCounter, 0177777);
    StoreWord(kRegTimerControl, 0177440);
    StoreWord(kRegParallelPort, 0);
    m_cpu.SetReg(CCpu::kPC, LoadWord(kRegSystem) & 0177400);
}

void CMotherboard::LoadRoms()
{
    // The four sockets start 020000 apart; each module may fill up to the device registers.
    LoadModuleAt(kRomMonitor, 0100000);
    LoadModuleAt(kRomBasic1, 0120000);
    LoadModuleAt(kRomBasic2, 0140000);
    LoadModuleAt(kRomBasic3, 0160000);
}

void CMotherboard::LoadModuleAt(const char* key, uint16_t address)
{
    const RomModuleSource source = ModuleSource(key);
    if (source.kind != RomModuleSource::Kind::Absent) {
        LoadRomModule(source, key, &m_image[address], kRegistersStart - address);
        return;
    }
    // An absent module marks every block its largest size could cover as an empty socket, so
    // processor reads there trap.
    uint16_t blocks = 0;
    for (uint32_t block = address >> kBlockShift; block < (address + kRomModuleMaxSize) >> kBlockShift; ++block)
        blocks = static_cast<uint16_t>(blocks | 1u << block);
    SetEmptySockets(m_emptySockets | blocks);
}

void CMotherboard::LoadModule(const char* key, uint8_t* destination, size_t capacity)
{
    LoadRomModule(ModuleSource(key), key, destination, capacity);
}

RomModuleSource CMotherboard::ModuleSource(const char* key) const
{
    // Without a locator a module is a file of no name, which fails to load.
    return m_roms ? m_roms->ModuleSource(key) : RomModuleSource::FromFile({});
}

void CMotherboard::SetFirmwareTrap(uint16_t address, FirmwareTrap::Handler handler)
{
    // A linear search: an address already trapped gets the new handler, and the count does not
    // grow.
    for (size_t i = 0; i < m_firmwareTrapCount; ++i) {
        if (m_firmwareTraps[i].address == address) {
            m_firmwareTraps[i].handler = std::move(handler);
            return;
        }
    }
    // The table has fixed room; a fifth distinct address throws std::length_error and leaves the
    // table as it was.
    if (m_firmwareTrapCount == kMaxFirmwareTraps) throw std::length_error("too many firmware traps");
    m_firmwareTraps[m_firmwareTrapCount++] = FirmwareTrap{address, std::move(handler)};
}

bool CMotherboard::HasFirmwareTrapAt(uint16_t address) const
{
    for (size_t i = 0; i < m_firmwareTrapCount; ++i)
        if (m_firmwareTraps[i].address == address) return true;
    return false;
}

void CMotherboard::RunFirmwareTraps()
{
    // A handler sees the machine's unit count as a full step leaves it.
    CountNotedUnits();
    BringDevicesUpToDate();
    // PC is read again for each entry, so a handler that moves PC onto a later entry's address
    // runs that one too in the same pass.
    for (size_t i = 0; i < m_firmwareTrapCount; ++i)
        if (m_cpu.GetReg(CCpu::kPC) == m_firmwareTraps[i].address) m_firmwareTraps[i].handler(*this);
}

void CMotherboard::RequestKeyboardInterrupt(uint16_t vector)
{
    // Only one request is held, a later one replacing it; it is taken at the start of a full step
    // once interrupts allow it, and its presence keeps RunBudget off the free loop.
    m_pendingKeyboardVector = vector;
    m_cpu.ReleaseWait();
}

// ---------------------------------------------------------------------------------------
// Running

int CMotherboard::Step()
{
    // Also when the step ends in a fault that escapes it.
    struct DevicesUpToDate {
        CMotherboard& board;
        ~DevicesUpToDate() { board.BringDevicesUpToDate(); }
    } devices{*this};
    return StepInstruction();
}

int CMotherboard::StepInstruction()
{
    int units = 0;
    try {
        // The keyboard interrupt waits while the status register's bit 6 is set or the PSW's
        // kPswPriority bits are set; the vector is cleared only once taken.
        if (m_pendingKeyboardVector != 0 && !(LoadWord(kRegKeyboardStatus) & kKeyboardInterruptDisabled) &&
            !(m_cpu.GetPSW() & CCpu::kPswPriority)) {
            m_cpu.Interrupt(m_pendingKeyboardVector);
            m_pendingKeyboardVector = 0;
        }

        // A free run without breakpoints asks nothing before the instruction.
        if (m_stopMode != kStopNever) {
            if (m_instructionAddress == m_stopMode) {
                BreakFor(BreakReason::Address);
                return 0;
            }
        } else if (m_instructionHook && m_instructionHook->StopBefore(m_instructionAddress)) {
            BreakFor(BreakReason::Breakpoint);
            return 0;
        }

        // The order matters: the units are counted before the trace trap is entered, and the next
        // address is recorded before the stops that follow the instruction.
        ExecuteWithTraps();
        units = CountUnits();
        EndInstruction();
        StopAfterInstruction();
    } catch (const CExceptionHalt&) {
        // A fault while entering this trap leaves the step for RunSlice to handle.
        m_cpu.Interrupt(CCpu::kVectorBusError);
    }
    // A faulted instruction reports no units.
    return units;
}

inline bool CMotherboard::ExecuteWithTraps()
{
    m_cpu.Execute();
    // With no traps the table is not searched; a trap is checked at the PC the instruction left.
    if (m_firmwareTrapCount == 0 || !HasFirmwareTrapAt(m_cpu.GetReg(CCpu::kPC))) return false;
    RunFirmwareTraps();
    return true;
}

inline void CMotherboard::EndInstruction()
{
    // The trace trap is entered after the instruction, and the address recorded is the one the
    // trap leaves, the next instruction to run.
    if (m_cpu.IsTraceTrapPending()) m_cpu.Interrupt(CCpu::kVectorBreakpoint);
    m_instructionAddress = m_cpu.GetReg(CCpu::kPC);
}

void CMotherboard::StopAfterInstruction()
{
    if (m_stopMode == kStopAfterStep)
        BreakFor(BreakReason::Step);
    else if (m_stopMode == kStopOnReturn && m_returnTracker.Returned(m_cpu.GetInstruction()))
        BreakFor(BreakReason::Return);
}

int CMotherboard::CountUnits()
{
    // A full step notes all the processor's ticks at once.
    m_countedTicks = m_cpu.GetTicks();
    return CountNotedUnits();
}

int CMotherboard::CountNotedUnits()
{
    // Only whole units leave the processor's count: 200 ticks give 2 units and leave 50 there for
    // the next instruction. Ticks below 75 are never subtracted, so clearing the note loses none
    // of them.
    const uint64_t units = m_countedTicks / kTicksPerSoundUnit;
    m_countedTicks = 0;
    if (units == 0) return 0;
    m_cpu.SetTicks(m_cpu.GetTicks() - units * kTicksPerSoundUnit);
    Tick(units);
    return static_cast<int>(units);
}

// Units noted by a free run but not yet counted are included: Ticks() at 1000 with 160 noted ticks
// gives 1002.
uint64_t CMotherboard::CountedUnits() const { return Ticks() + m_countedTicks / kTicksPerSoundUnit; }

void CMotherboard::RunFreely(int32_t& budget)
{
    // The units are counted and taken from the budget when the loop is left, however it is left.
    struct UnitsCounted {
        CMotherboard& board;
        int32_t& budget;
        const uint64_t before;
        ~UnitsCounted()
        {
            board.CountNotedUnits();
            budget -= static_cast<int32_t>(board.Ticks() - before);
        }
    };
    // The loop runs until the noted ticks reach the budget in ticks: a budget of 10 units allows
    // 750 ticks.
    const uint64_t limit = uint64_t(budget) * kTicksPerSoundUnit;
    bool trapped = false;
    bool traced = false;
    {
        // The guard's destructor runs when this scope ends, before the trace-trap path below, so
        // the budget is charged for the units it counts on any way out.
        const UnitsCounted counted{*this, budget, Ticks()};
        bool left = false;
        do {
            try {
                trapped = ExecuteWithTraps();
                // A trace trap ends the instruction as a full step does.
                if (m_cpu.IsTraceTrapPending()) {
                    traced = true;
                    // Leaving here does not note this instruction's ticks; CountUnits below takes
                    // them from the processor directly.
                    break;
                }
                // The ticks are noted, not yet subtracted, so the loop test sees the running total
                // since the last count.
                m_countedTicks = m_cpu.GetTicks();
                m_instructionAddress = m_cpu.GetReg(CCpu::kPC);
                // A firmware trap's handler may have changed what the loop relies on.
                left = trapped;
            } catch (const CExceptionHalt&) {
                // As in a full step: the trap to 04, and a fault in it goes to RunSlice.
                left = true;
                m_cpu.Interrupt(CCpu::kVectorBusError);
            }
        } while (!left && m_countedTicks < limit);
    }
    // The stop mode was kStopNever on entry and only a trap's handler can change it, so the stops
    // are checked only after a trap. After a fault trapped is false, since a true value would
    // already have ended the loop.
    if (!traced) {
        if (trapped) StopAfterInstruction();
        return;
    }
    int units = 0;
    try {
        units = CountUnits();
        EndInstruction();
        StopAfterInstruction();
    } catch (const CExceptionHalt&) {
        m_cpu.Interrupt(CCpu::kVectorBusError);
    }
    // The guard has already charged the earlier units, so only the traced instruction's units come
    // off here.
    budget -= units;
}

void CMotherboard::BringDevicesUpToDate()
{
    const uint64_t now = CountedUnits();
    // Called twice at the same count, it does nothing; otherwise the speaker, the covox and the
    // timer each move on by the same units.
    if (now == m_devicesUnits) return;
    const uint64_t units = now - m_devicesUnits;
    m_devicesUnits = now;
    if (m_speaker) m_speaker->Tick(units);
    if (m_covox) m_covox->Tick(units);
    AdvanceTimer(units);
}

void CMotherboard::SetSoundUnits(uint64_t units)
{
    SetTicks(units);
    m_devicesUnits = units;
    // The distance to the next multiple of six: 14 units give 4 units before the tick, 12 give 0.
    m_unitsBeforeTimerTick = static_cast<uint32_t>((kSoundUnitsPerTimerTick - units % kSoundUnitsPerTimerTick) % kSoundUnitsPerTimerTick);
}

void CMotherboard::RunSlice(int32_t units)
{
    // The slice is scaled by the speed factor over 1024: 441 units at 2048 give 882, and at 2 give
    // 0 by integer division. The clamp keeps the budget within 0 and the int32 maximum.
    const int64_t wanted = int64_t{units} * m_speed / kNormalSpeed;
    RunBudget(static_cast<int32_t>(std::clamp<int64_t>(wanted, 0, std::numeric_limits<int32_t>::max())));
    BringDevicesUpToDate();
}

void CMotherboard::RunBudget(int32_t budget)
{
    while (budget > 0) {
        try {
            // The trap to 04 that a dialog answer asked for is entered here, at the start of the
            // next pass; a fault in it is caught below like any other.
            if (m_haltTrapAfterDialog) {
                m_cpu.Interrupt(CCpu::kVectorBusError);
                m_haltTrapAfterDialog = false;
            }
            // The free loop needs no stop mode, no hook and no keyboard interrupt waiting, as it
            // checks none of them.
            if (m_stopMode == kStopNever && !m_instructionHook && m_pendingKeyboardVector == 0)
                RunFreely(budget);
            else
                budget -= StepInstruction();
            // A break inside the step or loop ends the slice at once, and the debug views are
            // refreshed.
            if (!m_running) {
                Notify(&IMachineObserver::OnDebugRefresh);
                return;
            }
        } catch (const CExceptionHalt& fault) {
            if (!HandleAccessViolation(fault)) return;
            // A machine that faults on every trap entry still spends its slice.
            budget -= 1;
        } catch (...) {
            // Any other exception is an internal error: reported, and the run breaks with Fault.
            HandleInternalError();
            return;
        }
    }
}

bool CMotherboard::HandleAccessViolation(const CExceptionHalt& fault)
{
    // The host may look at the machine while it asks.
    BringDevicesUpToDate();
    // With the dialog turned off, every fault silently becomes a trap to 04 on the next pass.
    if (!m_showAccessViolationDialog) {
        m_haltTrapAfterDialog = true;
        return true;
    }
    char text[512];
    std::snprintf(text, sizeof text, kTextAccessViolation, unsigned{fault.Address()},
                  unsigned{m_instructionAddress}, fault.Message());
    // With no dialogs attached the answer is Abort, so the run breaks.
    const AccessViolationAnswer answer = m_dialogs ? m_dialogs->AskAccessViolation(text) : AccessViolationAnswer::Abort;
    switch (answer) {
    case AccessViolationAnswer::Abort:
        BreakFor(BreakReason::Fault);
        return false;
    case AccessViolationAnswer::Ignore:
        // Ignore turns the dialog off for later faults and then goes on as Retry does.
        m_showAccessViolationDialog = false;
        [[fallthrough]];
    case AccessViolationAnswer::Retry:
        m_haltTrapAfterDialog = true;
        return true;
    }
    return false;
}

void CMotherboard::HandleInternalError()
{
    if (m_dialogs) m_dialogs->ShowError(kTextInternalError);
    BreakFor(BreakReason::Fault);
}

// ---------------------------------------------------------------------------------------
// Run control

void CMotherboard::Notify(void (IMachineObserver::*notification)())
{
    // The devices are brought up to date first, so an observer sees the sound channels and timer
    // as of now.
    BringDevicesUpToDate();
    if (m_observer) (m_observer->*notification)();
}

void CMotherboard::Run()
{
    Notify(&IMachineObserver::OnEmulationStarted);
    // The recorded address is the current PC, so RunTo with the current PC breaks before running
    // anything.
    m_instructionAddress = m_cpu.GetReg(CCpu::kPC);
    m_running = true;
}

void CMotherboard::StepInto()
{
    m_stopMode = kStopAfterStep;
    Run();
}

void CMotherboard::RunTo(uint16_t address)
{
    m_stopMode = address;
    Run();
}

void CMotherboard::StepOut()
{
    m_stopMode = kStopOnReturn;
    // The depth is reset so the tracker counts from the level the step-out starts at.
    m_returnTracker.ResetDepth();
    Run();
}

void CMotherboard::StepOver()
{
    const uint16_t pc = m_cpu.GetReg(CCpu::kPC);
    const uint16_t instruction = PeekWord(pc);
    // A call stops at the address right after it, so the subroutine runs through; any other
    // instruction is a single step. The sum wraps within 16 bits.
    m_stopMode = IsCallInstruction(instruction) ? static_cast<uint16_t>(pc + GetInstructionLength(instruction))
                                                : kStopAfterStep;
    Run();
}

void CMotherboard::Stop()
{
    Notify(&IMachineObserver::OnEmulationStopped);
    m_stopMode = kStopNever;
    m_running = false;
}

void CMotherboard::BreakFor(BreakReason reason)
{
    // The observers hear the stop before the mode and running flag are cleared, and the debug
    // refresh comes last, when the state is final.
    m_breakReason = reason;
    Notify(&IMachineObserver::OnEmulationStopped);
    m_stopMode = kStopNever;
    m_running = false;
    m_returnTracker.ResetDepth();
    Notify(&IMachineObserver::OnDebugRefresh);
}

void CMotherboard::Accelerate()
{
    // The factor moves by 2 in 1024ths: 1024 becomes 1026, up to kMaxSpeed and down to kMinSpeed.
    if (CanAccelerate()) m_speed += 2;
}

void CMotherboard::SlowDown()
{
    if (CanSlowDown()) m_speed -= 2;
}

// ---------------------------------------------------------------------------------------
// Snapshots

bool CMotherboard::SerializePreview(IMachineArchive& archive, const ScreenPicture& picture)
{
    // A load skips the preview and goes on.
    return archive.IsLoading() || archive.SavePreview(picture);
}

bool CMotherboard::SerializeRegisters(IMachineArchive& archive)
{
    // The array is filled from the processor for both directions; a load overwrites it, and the
    // processor is set only when the transfer succeeded.
    uint16_t words[9];
    for (int n = 0; n < 8; ++n) words[n] = m_cpu.GetReg(n);
    words[8] = m_cpu.GetPSW();
    if (!archive.TransferRegisters(words)) return false;
    if (archive.IsLoading()) {
        for (int n = 0; n < 8; ++n) m_cpu.SetReg(n, words[n]);
        m_cpu.SetPSW(words[8]);
    }
    return true;
}

// The whole 64 KiB image goes, ROM contents and stored register values included.
bool CMotherboard::SerializeMemory(IMachineArchive& archive) { return archive.TransferMemory(m_image.data()); }

bool CMotherboard::Serialize(IMachineArchive& archive, const ScreenPicture& picture)
{
    // Preview, registers, memory in that order; the first failure ends it, and on a load the parts
    // already read stay applied.
    return SerializePreview(archive, picture) && SerializeRegisters(archive) && SerializeMemory(archive);
}

}  // namespace tervane
