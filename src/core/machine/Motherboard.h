#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "machine/Cpu.h"
#include "machine/Device.h"
#include "machine/FirmwareTrap.h"
#include "machine/InstructionHook.h"
#include "machine/MachineType.h"
#include "machine/ReturnTracker.h"
#include "machine/RomModules.h"

namespace tervane {

class IHostDialogs;
class IMachineArchive;
class IMachineObserver;

// What ended a run by a break: the Break command, a breakpoint, the address a run was to
// stop at, a single step, a return from the subroutine stepped out of, or a fault the run
// could not go on after.
enum class BreakReason { Command, Breakpoint, Address, Step, Return, Fault };

struct ScreenPicture;

// The BK0010(01) as one object: the memory image, the processor, the memory map, the
// device registers, run control for the debugger and the time base that drives the
// sound channels and the timer. The variants derive from it.
class CMotherboard : public CDevice {
public:
    // Memory layout.
    static constexpr uint32_t kAddressSpaceSize = 0x10000;
    static constexpr uint16_t kScreenStart = 040000;
    static constexpr uint16_t kRomStart = 0100000;
    static constexpr uint16_t kRegistersStart = 0177660;
    // Below the registers, the bus is mapped in blocks of 4 KiB; a block where nothing is
    // fitted gives no reply to a read.
    static constexpr int kBlockShift = 12;
    static constexpr uint32_t kBlockSize = 1u << kBlockShift;

    // Pseudo-addresses beyond the 16-bit space.
    static constexpr uint32_t kRegisterPseudoBase = 0xA0000;      // R0..R7 at + 2n
    static constexpr uint32_t kRegisterPseudoEnd = 0xA0010;
    static constexpr uint32_t kPswPseudoAddress = 0xA0010;        // used by the debug panes
    static constexpr uint32_t RegisterAddress(int n) { return kRegisterPseudoBase + 2u * n; }
    static constexpr bool IsRegisterPseudoAddress(uint32_t address)
    {
        return address - kRegisterPseudoBase < kRegisterPseudoEnd - kRegisterPseudoBase;
    }

    // Device registers.
    static constexpr uint16_t kRegKeyboardStatus = 0177660;
    static constexpr uint16_t kRegKeyboardData = 0177662;
    static constexpr uint16_t kRegScroll = 0177664;
    static constexpr uint16_t kRegTimerReload = 0177706;
    static constexpr uint16_t kRegTimerCounter = 0177710;
    static constexpr uint16_t kRegTimerControl = 0177712;
    static constexpr uint16_t kRegParallelPort = 0177714;
    static constexpr uint16_t kRegSystem = 0177716;

    static constexpr uint16_t kKeyboardInterruptDisabled = 0100;  // bit 6 of 0177660
    static constexpr uint16_t kKeyReady = 0200;                   // bit 7 of 0177660
    static constexpr uint16_t kSystemKeyUp = 0100;                // bit 6 of 0177716: no key down
    static constexpr uint16_t kSystemTapeInput = 040;             // bit 5 of 0177716

    // Time base.
    static constexpr uint32_t kTicksPerSoundUnit = 75;
    static constexpr uint32_t kSoundUnitsPerTimerTick = 6;
    static constexpr uint64_t kTicksPerSecond = 9'922'500;
    static constexpr uint32_t kSoundUnitsPerSecond = kTicksPerSecond / kTicksPerSoundUnit;  // 3 x 44100

    // Stop modes of run control (addresses 0..0177777 stop when PC reaches them).
    static constexpr int32_t kStopNever = -1;
    static constexpr int32_t kStopAfterStep = -2;
    static constexpr int32_t kStopOnReturn = -3;

    // Speed factor: 1024 is real time.
    static constexpr int32_t kNormalSpeed = 1024;
    static constexpr int32_t kMaxSpeed = 0x80000;
    static constexpr int32_t kMinSpeed = 2;

    static constexpr uint16_t kTapeRoutineAddress = 0116076;

    CMotherboard();
    ~CMotherboard() override;
    CMotherboard(const CMotherboard&) = delete;
    CMotherboard& operator=(const CMotherboard&) = delete;

    // CDevice
    void Reset() override;
    void ReadByte(uint32_t address, uint8_t& value) override { value = GetByte(address); }
    void ReadWord(uint32_t address, uint16_t& value) override { value = GetWord(address); }
    void WriteByte(uint32_t address, uint8_t value) override;
    void WriteWord(uint32_t address, uint16_t value) override;

    virtual void LoadRoms();
    virtual bool SerializeRegisters(IMachineArchive& archive);
    virtual bool SerializeMemory(IMachineArchive& archive);
    virtual bool SerializePreview(IMachineArchive& archive, const ScreenPicture& picture);
    virtual bool IsWritableRegister(uint16_t address) const;
    // Stores a processor write into a device register through its mask, with its side effects.
    void WriteRegister(uint16_t address, uint16_t value);
    uint16_t ReadRegister(uint16_t address, bool byteAccess);
    virtual void OnScreenWriteWord(uint16_t address, uint16_t value);
    virtual void OnScreenWriteByte(uint16_t address, uint8_t value);
    virtual int GetType() const { return kMachineBasic; }
    virtual bool Serialize(IMachineArchive& archive, const ScreenPicture& picture);

    // Reads through the memory map, with the side effects of reading device registers.
    // Fitted memory below the registers, the bulk of all reads, comes straight from the image.
    uint8_t GetByte(uint32_t address)
    {
        return address < kRegistersStart && BlockAnswers(address) ? m_image[address] : ReadMappedByte(address);
    }
    uint16_t GetWord(uint32_t address)
    {
        const uint32_t even = address & ~1u;
        return even < kRegistersStart && BlockAnswers(even) ? LoadWord(static_cast<uint16_t>(even)) : ReadMappedWord(address);
    }
    // The processor's writes. The RAM below the screen is plain RAM in every variant, so a
    // write there is stored at once; any other goes through the variant's memory map.
    void BusWriteByte(uint16_t address, uint8_t value)
    {
        if (address < kScreenStart)
            m_image[address] = value;
        else
            WriteByte(address, value);
    }
    void BusWriteWord(uint16_t address, uint16_t value)
    {
        if (address < kScreenStart)
            StoreWord(address, value);
        else
            WriteWord(address, value);
    }

    // Attachments (none owned).
    void AttachScreen(CDevice* screen) { m_screen = screen; }
    void AttachSpeaker(CDevice* speaker) { m_speaker = speaker; }
    void AttachCovox(CDevice* covox) { m_covox = covox; }
    void AttachInstructionHook(IInstructionHook* hook) { m_instructionHook = hook; }
    void AttachObserver(IMachineObserver* observer) { m_observer = observer; }
    void AttachDialogs(IHostDialogs* dialogs) { m_dialogs = dialogs; }
    void AttachRomLocator(const IRomLocator* roms) { m_roms = roms; }
    IInstructionHook* InstructionHook() const { return m_instructionHook; }

    // Firmware traps, checked after every instruction in the order they were added; a
    // machine takes at most kMaxFirmwareTraps. A trap at an address already trapped
    // replaces that one's handler.
    static constexpr size_t kMaxFirmwareTraps = 4;
    void SetFirmwareTrap(uint16_t address, FirmwareTrap::Handler handler);

    // Power and time.
    void PowerOn(uint16_t startAddress);
    void Restart(uint16_t startAddress);
    // Runs a slice of so many units (times the speed factor); the sound channels and the
    // timer are up to date when it returns.
    void RunSlice(int32_t units);
    // One instruction with its checks before and after; returns the whole units it took.
    // The sound channels and the timer are up to date when it returns.
    int Step();
    void TimerTick();
    void Interrupt(uint16_t vector) { m_cpu.Interrupt(vector); }
    void RequestKeyboardInterrupt(uint16_t vector);
    void RequestHaltTrap() { m_cpu.RequestHaltTrap(); }

    // Run control.
    void Run();
    void StepInto();
    void RunTo(uint16_t address);
    void StepOut();
    void StepOver();
    void Stop();
    // Stops the run as the Break command does; the run-control stops give their own reason.
    void Break() { BreakFor(BreakReason::Command); }
    void BreakFor(BreakReason reason);
    // Why the last run ended by a break.
    BreakReason LastBreakReason() const { return m_breakReason; }
    bool IsRunning() const { return m_running; }
    int32_t GetStopMode() const { return m_stopMode; }
    void SetStopMode(int32_t mode) { m_stopMode = mode; }
    uint16_t GetInstructionAddress() const { return m_instructionAddress; }
    void SetInstructionAddress(uint16_t address) { m_instructionAddress = address; }
    CReturnTracker& ReturnTracker() { return m_returnTracker; }

    // Speed.
    void Accelerate();
    void SlowDown();
    void ResetSpeed() { m_speed = kNormalSpeed; }
    bool CanAccelerate() const { return m_speed < kMaxSpeed; }
    bool CanSlowDown() const { return m_speed > kMinSpeed; }
    int32_t GetSpeedFactor() const { return m_speed; }
    void SetSpeedFactor(int32_t factor) { m_speed = factor; }
    double GetSpeed() const { return m_speed / double(kNormalSpeed); }

    // The blocks (bit n for block n) of the sockets left empty because their firmware is
    // not installed; reads there trap. A snapshot keeps them, so that a loaded machine has
    // the sockets the saved one had.
    uint16_t EmptySockets() const { return m_emptySockets; }
    void SetEmptySockets(uint16_t blocks);

    void SetShowAccessViolationDialog(bool show) { m_showAccessViolationDialog = show; }
    bool ShowsAccessViolationDialog() const { return m_showAccessViolationDialog; }
    void SetStartAddress(uint16_t address) { m_startAddress = address; }
    uint16_t GetStartAddress() const { return m_startAddress; }

    // Side-effect-free access to the image, registers included (and the PSW at its
    // pseudo-address); used by the keyboard, the tape handler and the debugger.
    uint8_t PeekByte(uint32_t address) const;
    uint16_t PeekWord(uint32_t address) const;
    void PokeByte(uint32_t address, uint8_t value);
    void PokeWord(uint32_t address, uint16_t value);
    // Changes bits of a stored register value, without the register's side effects.
    void SetRegisterBits(uint16_t address, uint16_t bits) { StoreWord(address, static_cast<uint16_t>(LoadWord(address) | bits)); }
    void ClearRegisterBits(uint16_t address, uint16_t bits)
    {
        StoreWord(address, static_cast<uint16_t>(LoadWord(address) & ~bits));
    }
    // Redraws the screen from video memory and the scroll register.
    void RefreshScreen();

    CCpu& Cpu() { return m_cpu; }
    const CCpu& Cpu() const { return m_cpu; }
    uint16_t GetPSW() const { return m_cpu.GetPSW(); }
    void SetPSW(uint16_t psw) { m_cpu.SetPSW(psw); }
    uint16_t PendingKeyboardVector() const { return m_pendingKeyboardVector; }
    void SetPendingKeyboardVector(uint16_t vector) { m_pendingKeyboardVector = vector; }
    bool IsHaltTrapAfterDialog() const { return m_haltTrapAfterDialog; }
    void SetHaltTrapAfterDialog(bool pending) { m_haltTrapAfterDialog = pending; }
    // Sound units since power-on (the device tick count); every sixth one ticks the timer.
    void SetSoundUnits(uint64_t units);

    // The timer's prescaler is one value shared by every machine of the process; it counts
    // down from this period.
    static constexpr int32_t kTimerPrescalerPeriod = 64;
    static int32_t TimerPrescaler() { return s_timerPrescaler; }
    static void SetTimerPrescaler(int32_t value) { s_timerPrescaler = value; }

protected:
    uint8_t* Image() { return m_image.data(); }
    const uint8_t* Image() const { return m_image.data(); }
    // Loads one firmware module named in the configuration into destination; a module
    // with no source is an error here.
    void LoadModule(const char* key, uint8_t* destination, size_t capacity);
    // Loads a module into its socket in the address space; it never reaches the device
    // registers, whose stored values (0177716 above all) are set before the modules load.
    // A module with no source leaves its socket empty.
    void LoadModuleAt(const char* key, uint16_t address);
    // Where the module of that key comes from.
    RomModuleSource ModuleSource(const char* key) const;
    // A write above the RAM: a writable register takes it, anything else is refused.
    void WriteAboveRam(uint16_t address, uint16_t value);
    [[noreturn]] static void RefuseWrite(uint16_t address);
    // A read where nothing is fitted: the bus times out and the processor traps to 04.
    [[noreturn]] static void RefuseRead(uint16_t address);
    // Says whether the blocks of [start, end) answer reads; both are block boundaries.
    void SetAnswering(uint32_t start, uint32_t end, bool answers);
    // A processor read in a block with no memory fitted: refused, unless a device of the
    // variant has its registers there. Gives the whole word; a byte read takes its half.
    virtual uint16_t ReadUnfitted(uint16_t address);
    // The word at an address of the image, the address taken as even; no side effects.
    // A little-endian host keeps the BK's words as its own.
    void StoreWord(uint16_t address, uint16_t value)
    {
        uint8_t* const bytes = &m_image[address & 0xFFFE];
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(bytes, &value, sizeof value);
        } else {
            bytes[0] = static_cast<uint8_t>(value);
            bytes[1] = static_cast<uint8_t>(value >> 8);
        }
    }
    uint16_t LoadWord(uint16_t address) const
    {
        const uint8_t* const bytes = &m_image[address & 0xFFFE];
        if constexpr (std::endian::native == std::endian::little) {
            uint16_t value;
            std::memcpy(&value, bytes, sizeof value);
            return value;
        }
        return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    }

private:
    bool BlockAnswers(uint32_t address) const { return ((m_answeringBlocks >> (address >> kBlockShift)) & 1u) != 0; }
    uint8_t ReadMappedByte(uint32_t address);
    uint16_t ReadMappedWord(uint32_t address);
    // The loop of RunSlice, without bringing the devices up to date at its end.
    void RunBudget(int32_t budget);
    // Instructions one after another while nothing needs the checks of a full step: no
    // stop mode, no instruction hook, no keyboard interrupt waiting. Returns when the
    // budget is spent or a firmware trap has run, for its handler may change any of that.
    void RunFreely(int32_t& budget);
    // Step without bringing the devices up to date.
    int StepInstruction();
    // The instruction and its firmware traps; true when a trap ran.
    bool ExecuteWithTraps();
    // The trace trap, and the address of the next instruction.
    void EndInstruction();
    // The run-control stops that come after an instruction.
    void StopAfterInstruction();
    // The machine's unit count moves on by whole units of the processor's ticks only at
    // the end of an instruction. A free run notes the ticks there (m_countedTicks) and
    // leaves the counting to CountNotedUnits; the devices take the units so noted.
    int CountUnits();
    int CountNotedUnits();
    uint64_t CountedUnits() const;
    // The sound channels and the timer keep time only when they are looked at: a device
    // register is read or written, a firmware trap or an observer runs, or a slice or a
    // step ends. They are brought on then by the units since they last were.
    void BringDevicesUpToDate();
    // Moves the timer on by whole units; every sixth unit since power-on ticks it.
    void AdvanceTimer(uint64_t units);
    bool HasFirmwareTrapAt(uint16_t address) const;
    // Runs the handler of a firmware trap at PC.
    void RunFirmwareTraps();
    void Notify(void (IMachineObserver::*notification)());
    // Puts a fault that escaped the step to the user; false when the run is to end.
    bool HandleAccessViolation(const class CExceptionHalt& fault);
    void HandleInternalError();

    std::array<uint8_t, kAddressSpaceSize> m_image{};
    CCpu m_cpu;
    // Bit n is set when block n answers reads: where the variant fits memory, less the
    // empty sockets. The base machine fills every socket.
    uint16_t m_answeringBlocks = 0xFFFF;
    uint16_t m_variantBlocks = 0xFFFF;
    uint16_t m_emptySockets = 0;

    CDevice* m_screen = nullptr;
    CDevice* m_speaker = nullptr;
    CDevice* m_covox = nullptr;
    IInstructionHook* m_instructionHook = nullptr;
    std::array<FirmwareTrap, kMaxFirmwareTraps> m_firmwareTraps;
    size_t m_firmwareTrapCount = 0;
    IMachineObserver* m_observer = nullptr;
    IHostDialogs* m_dialogs = nullptr;
    const IRomLocator* m_roms = nullptr;

    bool m_running = false;
    bool m_haltTrapAfterDialog = false;
    bool m_showAccessViolationDialog = true;
    int32_t m_speed = kNormalSpeed;
    uint16_t m_startAddress = kRomStart;
    uint16_t m_pendingKeyboardVector = 0;
    uint16_t m_instructionAddress = 0;
    int32_t m_stopMode = kStopNever;
    BreakReason m_breakReason = BreakReason::Command;
    CReturnTracker m_returnTracker;
    // Units until the one that ticks the timer: (6 - units since power-on mod 6) mod 6,
    // counted at m_devicesUnits.
    uint32_t m_unitsBeforeTimerTick = 0;
    // The machine's unit count the sound channels and the timer were last brought up to.
    uint64_t m_devicesUnits = 0;
    // The processor's ticks at the end of the last instruction of a free run, whose whole
    // units are not yet counted; 0 otherwise.
    uint64_t m_countedTicks = 0;

    static int32_t s_timerPrescaler;
};

}  // namespace tervane
