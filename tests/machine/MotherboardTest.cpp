// The machine's spine: the memory map and register pseudo-addresses, Reset, the time
// base of Step and RunSlice, speed, and the run control the debugger uses.

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

#include "machine/Motherboard.h"
#include "support/TestMachine.h"

namespace tervane {
namespace {

using test::kBareCode;
using test::kBareStack;
using test::LoadWords;
using test::Oct;
using Events = std::vector<std::string>;
using Write = test::CRecordingDevice::Write;

// Each test starts from a bare machine with a recording host attached, so a test can compare the
// host's list of events (started, stopped, refresh, tape) with what the run control should report.
class MotherboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::PrepareBareMachine(m_board);
        m_host.AttachTo(m_board);
        m_board.AttachDialogs(&m_host);
    }

    uint16_t Pc() const { return m_board.Cpu().GetReg(CCpu::kPC); }

    CMotherboard m_board;
    test::CRecordingHost m_host;
};

// A default-constructed board rather than the fixture's, so nothing from PrepareBareMachine shows:
// PSW 0340, no stop mode, speed factor 1024 (which GetSpeed reports as 1.0) and every word zero.
TEST_F(MotherboardTest, FreshMachine)
{
    CMotherboard board;
    EXPECT_EQ(Oct(board.GetPSW()), Oct(0340));
    EXPECT_EQ(board.GetStopMode(), CMotherboard::kStopNever);
    EXPECT_EQ(board.GetSpeedFactor(), 1024);
    EXPECT_FALSE(board.IsRunning());
    EXPECT_TRUE(board.ShowsAccessViolationDialog());
    // The counter is 32 bits wide so that stepping past 0177776 ends the loop instead of wrapping,
    // and each of the 32768 words is read once.
    for (uint32_t address = 0; address < 0x10000; address += 2) {
        ASSERT_EQ(board.PeekWord(address), 0) << Oct(static_cast<uint16_t>(address));
    }
}

// Register n is at pseudo-address 0xA0000 + 2n, so R3 is at 0xA0006, SP at 0xA000C and PC at
// 0xA000E; the odd address above a register is its high byte.
TEST_F(MotherboardTest, RegistersAtPseudoAddresses)
{
    CCpu& cpu = m_board.Cpu();
    cpu.SetReg(3, 012345);
    EXPECT_EQ(Oct(m_board.PeekWord(0xA0006)), Oct(012345));
    EXPECT_EQ(Oct(m_board.GetWord(0xA0006)), Oct(012345));
    EXPECT_EQ(Oct(m_board.GetByte(0xA0007)), Oct(012345 >> 8));

    m_board.WriteWord(0xA000C, 0400);
    EXPECT_EQ(Oct(cpu.GetReg(CCpu::kSP)), Oct(0400));
    // A byte written to the odd address 0xA000F replaces only PC's high byte, so PC becomes 0400
    // with the low byte it already had from kBareCode.
    m_board.WriteByte(0xA000F, 1);
    EXPECT_EQ(Oct(cpu.GetReg(CCpu::kPC)), Oct(0400 | (kBareCode & 0377)));
    m_board.PokeWord(0xA0000, 0177777);
    EXPECT_EQ(Oct(cpu.GetReg(0)), Oct(0177777));

    m_board.SetPSW(0345);
    EXPECT_EQ(Oct(m_board.PeekWord(CMotherboard::kPswPseudoAddress)), Oct(0345));
}

// Addresses outside the pseudo-register range keep only their low 16 bits, so 0x10002 and 0x30002
// both reach word 2.
TEST_F(MotherboardTest, OtherAddressesWrapTo16Bits)
{
    m_board.PokeWord(2, 0777);
    EXPECT_EQ(Oct(m_board.GetWord(0x10002)), Oct(0777));
    EXPECT_EQ(Oct(m_board.GetWord(0x30002)), Oct(0777));
}

// Bit zero is dropped for words, so the write at 1 lands on word 0, whose high byte is then the
// byte at 1.
TEST_F(MotherboardTest, WordAccessIgnoresBitZero)
{
    m_board.WriteWord(1, 0123456);
    EXPECT_EQ(Oct(m_board.PeekWord(0)), Oct(0123456));
    EXPECT_EQ(Oct(m_board.GetWord(1)), Oct(0123456));
    EXPECT_EQ(Oct(m_board.PeekByte(1)), Oct(0123456 >> 8));
}

// Only writes inside 040000..077777 are forwarded, each with a byte flag. The word at 037776 lies
// below that range and is not forwarded; the byte 5 at 077777 becomes the high byte of word
// 077776, which reads 02400.
TEST_F(MotherboardTest, ScreenRamWritesReachTheScreen)
{
    test::CRecordingDevice screen;
    m_board.AttachScreen(&screen);

    m_board.WriteWord(037776, 1);
    m_board.WriteWord(040000, 0123);
    m_board.WriteByte(077777, 5);

    EXPECT_EQ(screen.Writes(), (std::vector<Write>{{040000, 0123, false}, {077777, 5, true}}));
    EXPECT_EQ(Oct(m_board.PeekWord(040000)), Oct(0123));
    EXPECT_EQ(Oct(m_board.PeekWord(077776)), Oct(02400));
}

// Reset rewrites RAM below 0100000, the device registers, PSW and PC, but leaves R0..R6 and ROM as
// they were; every field set here is one Reset should change or keep.
TEST_F(MotherboardTest, ResetFillsRamWithThePowerOnPattern)
{
    test::CRecordingDevice screen;
    m_board.AttachScreen(&screen);
    for (int n = 0; n < 7; ++n) m_board.Cpu().SetReg(n, static_cast<uint16_t>(0100 + n));
    m_board.PokeWord(0100000, 012345);
    m_board.PokeWord(CMotherboard::kRegSystem, 0140300);
    m_board.PokeWord(0177662, 0177);
    m_board.PokeWord(0177660, 0300);
    m_board.SetPSW(017);

    m_board.Reset();

    EXPECT_EQ(Oct(m_board.PeekWord(0)), Oct(0));
    EXPECT_EQ(Oct(m_board.PeekWord(2)), Oct(0177777));
    // Word 64 and word 65 are both 0: the first place the alternation repeats a value.
    EXPECT_EQ(Oct(m_board.PeekWord(128)), Oct(0));
    EXPECT_EQ(Oct(m_board.PeekWord(130)), Oct(0));
    // The whole pattern: alternating words, one repeated every 64 words from word 65 on.
    uint16_t value = 0;
    // With value starting at 0, word 64 is 0 and word 65 repeats it; the next repeat is at word
    // 129, where words 128 and 129 both hold 0177777.
    for (uint32_t word = 0; word < 040000; ++word) {
        if (word >= 65 && (word - 65) % 64 == 0) value = static_cast<uint16_t>(~value);
        ASSERT_EQ(Oct(m_board.PeekWord(2 * word)), Oct(value)) << "word " << word;
        value = static_cast<uint16_t>(~value);
    }
    // 020000 words are the 040000 bytes from 040000 to 077777.
    EXPECT_EQ(screen.Writes().size(), 020000u) << "every screen word goes through the screen";

    EXPECT_EQ(Oct(m_board.GetPSW()), Oct(0340));
    const std::vector<std::pair<uint16_t, uint16_t>> registers = {
        {0177660, 0}, {0177662, 0}, {0177664, 01330}, {0177706, 0177777},
        {0177710, 0177777}, {0177712, 0177440}, {0177714, 0}, {0177716, 0140300}};
    for (const auto& [address, stored] : registers) EXPECT_EQ(Oct(m_board.PeekWord(address)), Oct(stored)) << Oct(address);
    // The expected PC equals the system register's 0140300 with its low byte cleared.
    EXPECT_EQ(Oct(Pc()), Oct(0140000));
    for (int n = 0; n < 7; ++n) EXPECT_EQ(Oct(m_board.Cpu().GetReg(n)), Oct(static_cast<uint16_t>(0100 + n))) << "R" << n;
    EXPECT_EQ(Oct(m_board.PeekWord(0100000)), Oct(012345)) << "ROM untouched";
}

TEST_F(MotherboardTest, RestartTakesPcFromTheStartAddress)
{
    m_board.Restart(0140000);
    EXPECT_EQ(Oct(m_board.PeekWord(CMotherboard::kRegSystem)), Oct(0140300));
    EXPECT_EQ(Oct(Pc()), Oct(0140000));

    // The expected system register is the start address with 0300 in its low byte, both for the
    // default start and for 0120000.
    m_board.SetStartAddress(0120000);
    m_board.Restart(0);
    EXPECT_EQ(Oct(m_board.PeekWord(CMotherboard::kRegSystem)), Oct(0120300));
    EXPECT_EQ(Oct(Pc()), Oct(0120000));
}

// RESET costs 3800 ticks: 50 sound units and 50 ticks over. The timer steps on the units
// counted 0, 6, ..., 48.
TEST_F(MotherboardTest, StepTurnsTicksIntoSoundUnitsAndTimerSteps)
{
    test::CRecordingDevice speaker;
    test::CRecordingDevice covox;
    m_board.AttachSpeaker(&speaker);
    m_board.AttachCovox(&covox);
    // The prescaler is set on the class rather than on this board, so the value is shared with
    // every other machine.
    CMotherboard::SetTimerPrescaler(64);
    m_board.PokeWord(CMotherboard::kRegTimerControl, 020);  // run, prescaler 64
    m_board.PokeWord(CMotherboard::kRegTimerCounter, 0177777);
    LoadWords(m_board, kBareCode, {000005});  // RESET, then NOPs

    // 3800 ticks are 50 units of 75 with 50 ticks left over, which stay in the CPU's tick count.
    EXPECT_EQ(m_board.Step(), 50);
    EXPECT_EQ(m_board.Cpu().GetTicks(), 50u);
    EXPECT_EQ(speaker.Ticks(), 50u);
    EXPECT_EQ(covox.Ticks(), 50u);
    EXPECT_EQ(m_board.Ticks(), 50u);
    // Nine timer steps for the units counted 0, 6, ..., 48.
    EXPECT_EQ(Oct(m_board.PeekWord(CMotherboard::kRegTimerCounter)), Oct(0177777 - 9));

    // The leftover 50 ticks plus a NOP's 40 make 90: one unit of 75 with 15 left. The unit counted
    // 50 is no multiple of 6, so the counter stays.
    EXPECT_EQ(m_board.Step(), 1);  // 50 + 40 ticks
    EXPECT_EQ(m_board.Cpu().GetTicks(), 15u);
    EXPECT_EQ(speaker.Ticks(), 51u);
    EXPECT_EQ(Oct(m_board.PeekWord(CMotherboard::kRegTimerCounter)), Oct(0177777 - 9));
    CMotherboard::SetTimerPrescaler(64);
}

TEST_F(MotherboardTest, RunNotifiesStarted)
{
    m_board.Run();
    EXPECT_TRUE(m_board.IsRunning());
    EXPECT_EQ(m_board.GetStopMode(), CMotherboard::kStopNever);
    EXPECT_EQ(Oct(m_board.GetInstructionAddress()), Oct(kBareCode));
    EXPECT_EQ(m_host.Events(), Events{"started"});
}

TEST_F(MotherboardTest, StopNotifiesStopped)
{
    m_board.RunTo(01234);
    m_board.Stop();
    EXPECT_FALSE(m_board.IsRunning());
    EXPECT_EQ(m_board.GetStopMode(), CMotherboard::kStopNever);
    EXPECT_EQ(m_host.Events(), (Events{"started", "stopped"}));
}

// StepInto starts the run that Break must stop; Break also reports a refresh, which Stop does not,
// and empties the return tracker.
TEST_F(MotherboardTest, BreakNotifiesStoppedThenRefresh)
{
    m_board.StepInto();
    // Three JSR words passed to the tracker should leave it three calls deep before Break.
    for (int call = 0; call < 3; ++call) m_board.ReturnTracker().Returned(004737);  // JSR
    m_board.Break();
    EXPECT_FALSE(m_board.IsRunning());
    EXPECT_EQ(m_board.GetStopMode(), CMotherboard::kStopNever);
    EXPECT_EQ(m_board.ReturnTracker().Depth(), 0);
    EXPECT_EQ(m_host.Events(), (Events{"started", "stopped", "refresh"}));
}

// The target is the current PC, so Step stops without executing anything: no units, no ticks.
TEST_F(MotherboardTest, RunToReachedStopsBeforeExecuting)
{
    m_board.RunTo(kBareCode);
    m_host.ClearEvents();

    EXPECT_EQ(m_board.Step(), 0);

    EXPECT_EQ(Oct(Pc()), Oct(kBareCode));
    EXPECT_EQ(m_board.Cpu().GetTicks(), 0u);
    EXPECT_FALSE(m_board.IsRunning());
    EXPECT_EQ(m_board.GetStopMode(), CMotherboard::kStopNever);
    EXPECT_EQ(m_host.Events(), (Events{"stopped", "refresh"}));
}

TEST_F(MotherboardTest, RunToStopsWhenPcGetsThere)
{
    m_board.RunTo(01004);
    m_board.RunSlice(100);
    EXPECT_EQ(Oct(Pc()), Oct(01004));
    EXPECT_FALSE(m_board.IsRunning());
    EXPECT_EQ(m_host.Events(), (Events{"started", "stopped", "refresh", "refresh"}));
}

TEST_F(MotherboardTest, StepIntoRunsOneInstruction)
{
    m_board.StepInto();
    EXPECT_EQ(m_board.GetStopMode(), CMotherboard::kStopAfterStep);
    m_board.RunSlice(100);
    EXPECT_EQ(Oct(Pc()), Oct(01002));
    EXPECT_FALSE(m_board.IsRunning());
    EXPECT_EQ(m_host.Events(), (Events{"started", "stopped", "refresh", "refresh"}));
}

// For a JSR the stop mode holds the address just past the two-word instruction, 01004, and the run
// ends only once PC gets back there.
TEST_F(MotherboardTest, StepOverRunsACallToItsReturn)
{
    LoadWords(m_board, kBareCode, {004737, 03000});  // JSR PC,@#3000
    LoadWords(m_board, 03000, {000240, 000207});      // NOP; RTS PC

    m_board.StepOver();
    EXPECT_EQ(Oct(static_cast<uint16_t>(m_board.GetStopMode())), Oct(01004));
    EXPECT_EQ(m_host.Events(), Events{"started"});

    m_board.RunSlice(100);
    EXPECT_EQ(Oct(Pc()), Oct(01004));
    EXPECT_EQ(Oct(m_board.Cpu().GetReg(CCpu::kSP)), Oct(kBareStack));
    EXPECT_FALSE(m_board.IsRunning());
}

// The stop mode is the address after the instruction: 01004 after the two-word JSR X(R1) and 01002
// after the one-word forms. For the JSR at 0177774, that address is 0177774 + 4, which wraps to 0.
TEST_F(MotherboardTest, StepOverStopModes)
{
    struct Case {
        uint16_t pc;
        uint16_t word;
        int32_t stopMode;
    };
    const Case cases[] = {
        {01000, 000240, CMotherboard::kStopAfterStep},  // NOP is stepped into
        {01000, 004761, 01004},                         // JSR PC,X(R1)
        {01000, 004711, 01002},                         // JSR PC,(R1)
        {01000, 0104123, 01002},                        // EMT
        {01000, 077105, 01002},                         // SOB
        {0177774, 004737, 0},                           // JSR PC,@#a at the top wraps to 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Oct(c.word));
        m_board.PokeWord(c.pc, c.word);
        m_board.Cpu().SetReg(CCpu::kPC, c.pc);
        m_board.StepOver();
        EXPECT_EQ(m_board.GetStopMode(), c.stopMode);
        // Stopping between cases makes each StepOver start from a stopped machine.
        m_board.Stop();
    }
}

TEST_F(MotherboardTest, StepOutStopsWhenTheSubroutineReturns)
{
    // Inside a subroutine at 02100 called from 01000, which itself calls 03000.
    LoadWords(m_board, 02100, {004737, 03000, 000207});  // JSR PC,@#3000; RTS PC
    LoadWords(m_board, 03000, {000207});                  // RTS PC
    // A frame as if 01000 had called this subroutine: its return address 01004 on top of the
    // stack.
    m_board.Cpu().SetReg(CCpu::kSP, kBareStack - 2);
    m_board.PokeWord(kBareStack - 2, 01004);
    m_board.Cpu().SetReg(CCpu::kPC, 02100);

    m_board.StepOut();
    EXPECT_EQ(m_board.GetStopMode(), CMotherboard::kStopOnReturn);
    // The inner JSR and RTS to 03000 must not end the run; only the RTS that pops 01004 does.
    m_board.RunSlice(100);

    EXPECT_EQ(Oct(Pc()), Oct(01004));
    EXPECT_FALSE(m_board.IsRunning());
}

// Answers the machine's question before each instruction from a fixed address, and
// records every address it was asked about.
class CRecordingHook : public IInstructionHook {
public:
    explicit CRecordingHook(std::optional<uint16_t> stopAt) : m_stopAt(stopAt) {}
    const std::vector<uint16_t>& Asked() const { return m_asked; }
    bool StopBefore(uint16_t address) override
    {
        m_asked.push_back(address);
        // With no address given every question is answered yes; otherwise only the one address
        // stops.
        return !m_stopAt || address == *m_stopAt;
    }

private:
    std::optional<uint16_t> m_stopAt;  // none: stop everywhere
    std::vector<uint16_t> m_asked;
};

// The hook is asked at 01000, 01002 and 01004 and says yes at 01004, so the machine stops before
// executing that word.
TEST_F(MotherboardTest, InstructionHookIsAskedBeforeEachInstructionOfAFreeRun)
{
    CRecordingHook breakpoints(01004);
    m_board.AttachInstructionHook(&breakpoints);

    m_board.Run();
    m_board.RunSlice(100);

    EXPECT_EQ(Oct(Pc()), Oct(01004));
    EXPECT_FALSE(m_board.IsRunning());
    EXPECT_EQ(breakpoints.Asked(), (std::vector<uint16_t>{01000, 01002, 01004}));
    EXPECT_EQ(m_host.Events(), (Events{"started", "stopped", "refresh", "refresh"}));
}

// The hook would stop everywhere, yet StepInto runs its one instruction without asking it.
TEST_F(MotherboardTest, InstructionHookIsNotAskedWhileStepping)
{
    CRecordingHook breakpoints(std::nullopt);
    m_board.AttachInstructionHook(&breakpoints);

    m_board.StepInto();
    m_board.RunSlice(100);

    EXPECT_EQ(Oct(Pc()), Oct(01002));
    EXPECT_TRUE(breakpoints.Asked().empty());
}

TEST_F(MotherboardTest, TapeRoutineIsHandedToTheHostBeforeTheNextInstruction)
{
    LoadWords(m_board, kBareCode, {000137, CMotherboard::kTapeRoutineAddress});  // JMP @#116076
    // The host's tape handler moves PC to 01500; the instruction address must follow it, not the
    // routine's address.
    m_host.OnTape([this] { m_board.Cpu().SetReg(CCpu::kPC, 01500); });

    m_board.Step();

    EXPECT_EQ(m_host.Events(), Events{"tape"});
    EXPECT_EQ(Oct(Pc()), Oct(01500));
    EXPECT_EQ(Oct(m_board.GetInstructionAddress()), Oct(01500));
}

// Two traps on one path: a jump to the first whose handler goes on to the second. Each runs
// once PC reaches its address, in the order they were set, and a trap set again at the same
// address only changes its handler.
TEST_F(MotherboardTest, FirmwareTrapsRunInOrderAndASecondTrapAtAnAddressReplacesTheFirst)
{
    LoadWords(m_board, kBareCode, {000137, 01500});  // JMP @#1500
    std::vector<std::string> calls;
    m_board.SetFirmwareTrap(01500, [&calls](CMotherboard& board) {
        calls.push_back("first");
        board.Cpu().SetReg(CCpu::kPC, 01600);
    });
    m_board.SetFirmwareTrap(01600, [&calls](CMotherboard& board) {
        calls.push_back("second");
        board.Cpu().SetReg(CCpu::kPC, 01700);
    });
    m_board.SetFirmwareTrap(01700, [&calls](CMotherboard&) { calls.push_back("unreached"); });
    m_board.SetFirmwareTrap(01700, [&calls](CMotherboard&) { calls.push_back("replaced"); });

    // One Step runs the JMP and all three traps in a chain, since each handler moves PC to the
    // next trap's address.
    m_board.Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "replaced"}));
    EXPECT_EQ(Oct(Pc()), Oct(01700));

}

// Once kMaxFirmwareTraps addresses are in use, setting an address already present still works,
// while a new address throws std::length_error.
TEST(FirmwareTrapLimit, AMachineHasRoomForAFixedNumberOfTraps)
{
    CMotherboard board;
    for (uint16_t n = 0; n < CMotherboard::kMaxFirmwareTraps; ++n)
        board.SetFirmwareTrap(static_cast<uint16_t>(01000 + 2 * n), [](CMotherboard&) {});
    board.SetFirmwareTrap(01000, [](CMotherboard&) {});  // replacing takes no room
    EXPECT_THROW(board.SetFirmwareTrap(02000, [](CMotherboard&) {}), std::length_error);
}

TEST_F(MotherboardTest, RunSliceSpendsItsBudgetOfSoundUnits)
{
    m_board.Run();

    m_board.RunSlice(0);
    EXPECT_EQ(Oct(Pc()), Oct(kBareCode));

    m_board.RunSlice(3);  // 225 ticks: six NOPs of 40 reach the third unit
    EXPECT_EQ(Oct(Pc()), Oct(kBareCode + 12));
    EXPECT_TRUE(m_board.IsRunning());
}

TEST_F(MotherboardTest, RunSliceScalesTheBudgetBySpeed)
{
    m_board.Run();

    m_board.SetSpeedFactor(2);
    m_board.RunSlice(511);  // 511 * 2 / 1024 = 0 units
    EXPECT_EQ(Oct(Pc()), Oct(kBareCode));
    m_board.RunSlice(512);  // 1 unit: two NOPs
    EXPECT_EQ(Oct(Pc()), Oct(kBareCode + 4));

    m_board.SetSpeedFactor(2048);
    m_board.RunSlice(3);  // 6 units: twelve NOPs
    EXPECT_EQ(Oct(Pc()), Oct(kBareCode + 4 + 24));
}

// RunTo 01004 ends each case after two NOPs; a budget that wrapped to zero in 32 bits would leave
// PC at kBareCode.
TEST_F(MotherboardTest, RunSliceBudgetDoesNotOverflowAtTopSpeed)
{
    for (int32_t units : {8192, INT32_MAX}) {  // 8192 * 0x80000 is 2^32
        SCOPED_TRACE(units);
        // The previous case left PC at 01004.
        m_board.Cpu().SetReg(CCpu::kPC, kBareCode);
        m_board.SetSpeedFactor(CMotherboard::kMaxSpeed);
        m_board.RunTo(01004);
        m_board.RunSlice(units);
        EXPECT_EQ(Oct(Pc()), Oct(01004));
        EXPECT_FALSE(m_board.IsRunning());
    }
}

// Accelerate stops at 0x80000, even from two below it. SlowDown goes from 4 to 2 and no lower, and
// the Can... queries turn false at those limits.
TEST_F(MotherboardTest, SpeedStaysWithinItsLimits)
{
    m_board.SetSpeedFactor(CMotherboard::kMaxSpeed - 2);
    EXPECT_TRUE(m_board.CanAccelerate());
    m_board.Accelerate();
    EXPECT_EQ(m_board.GetSpeedFactor(), 0x80000);
    EXPECT_FALSE(m_board.CanAccelerate());
    m_board.Accelerate();
    EXPECT_EQ(m_board.GetSpeedFactor(), 0x80000);

    m_board.SetSpeedFactor(4);
    EXPECT_TRUE(m_board.CanSlowDown());
    m_board.SlowDown();
    EXPECT_EQ(m_board.GetSpeedFactor(), 2);
    EXPECT_FALSE(m_board.CanSlowDown());
    m_board.SlowDown();
    EXPECT_EQ(m_board.GetSpeedFactor(), 2);

    m_board.ResetSpeed();
    EXPECT_EQ(m_board.GetSpeedFactor(), 1024);
    EXPECT_DOUBLE_EQ(m_board.GetSpeed(), 1.0);
}

}  // namespace
}  // namespace tervane
