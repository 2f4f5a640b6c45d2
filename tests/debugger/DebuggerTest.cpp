// The debugger's own state: typed numbers, the pane's texts, the breakpoint list and its
// answer on the bus, the debug view's rows, the data the views show and the edits they make.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "debugger/Debugger.h"
#include "machine/Motherboard.h"
#include "machine/ReturnTracker.h"
#include "support/TestMachine.h"

namespace tervane {
namespace {

using test::kBareCode;
using test::LoadWords;
using test::Oct;

// ParseOctal takes each character's distance from '0' as a digit and forms value * 8 + digit
// modulo 2^16, with no check. For example, "19" gives 1 * 8 + 9 = 17, and an empty string gives 0.
TEST(OctalTextTest, TypedTextIsReadWithoutChecks)
{
    struct Case {
        const char* text;
        uint16_t value;
    };
    // For " 1", the blank is '0' - 16, so the first digit is -16 and the result is -16 * 8 + 1
    // truncated to 16 bits.
    const Case cases[] = {
        {"", 0},
        {"0", 0},
        {"1000", 01000},
        {"177777", 0177777},
        {"0001000", 01000},
        {"200000", 0},         // modulo 2^16
        {"7777777", 0177777},  // modulo 2^16
        {"9", 9},              // not a digit of octal, still its value
        {"19", 8 + 9},
        {"a", 'a' - '0'},
        {" 1", static_cast<uint16_t>(-16 * 8 + 1)},
        {"-1", static_cast<uint16_t>(('-' - '0') * 8 + 1)},
    };
    // Values are wrapped in Oct so that a failing comparison prints both sides in octal.
    for (const Case& c : cases) EXPECT_EQ(Oct(ParseOctal(c.text)), Oct(c.value)) << '"' << c.text << '"';
}

TEST(OctalTextTest, NumbersWithoutLeadingZeros)
{
    EXPECT_EQ(FormatOctal(0), "0");
    EXPECT_EQ(FormatOctal(7), "7");
    EXPECT_EQ(FormatOctal(01000), "1000");
    EXPECT_EQ(FormatOctal(0177777), "177777");
    // Stepping by 0421 samples about 240 values across the whole range, checking that the parse of
    // each formatted value gives it back.
    for (uint32_t value = 0; value < 0x10000; value += 0421) {
        ASSERT_EQ(ParseOctal(FormatOctal(static_cast<uint16_t>(value))), value);
    }
}

TEST(PaneTextTest, PswLetters)
{
    // One letter per flag, in the order C V Z N T P, for bits 0 to 4 and bit 7; 0237 sets all six.
    EXPECT_EQ(FormatPsw(0), "");
    EXPECT_EQ(FormatPsw(000011), "CN");
    EXPECT_EQ(FormatPsw(000237), "CVZNTP");
    EXPECT_EQ(FormatPsw(000140), "");  // the other priority bits have no letter
    // ParsePsw accepts the letters in either case and in any order, and skips every other
    // character: "x-y z!" gives only Z, 4.
    EXPECT_EQ(Oct(ParsePsw("zc")), Oct(000005));
    EXPECT_EQ(Oct(ParsePsw("PTNZVC")), Oct(000237));
    EXPECT_EQ(Oct(ParsePsw("x-y z!")), Oct(000004));
    EXPECT_EQ(Oct(ParsePsw("")), Oct(0));
}

TEST(PaneTextTest, DumpCharacters)
{
    // The low byte comes first, then a blank, then the high byte. Bytes from 040 to 0177 appear as
    // themselves; the others here (0, 037, 0200, 0301) appear as "...".
    EXPECT_EQ(DumpCharacters(040501), "A A");
    EXPECT_EQ(DumpCharacters(000101), "A ...");
    EXPECT_EQ(DumpCharacters(0140501), "A ...");    // high byte 0301
    EXPECT_EQ(DumpCharacters(0100040), "  ...");    // a blank, and 0200
    EXPECT_EQ(DumpCharacters(0017577), "\x7f ...");  // 0177 is shown, 037 is not
}

// Step Out's depth: calls and traps go down, RTI, RTT and RTS come up; the return from the
// level where the count started is the answer.
TEST(ReturnTrackerTest, CallsGoDownReturnsComeUp)
{
    struct Step {
        uint16_t word;
        bool returned;
        int32_t depth;
    };
    // Depth starts at 0 and rises by one for JSR, BPT, IOT, TRAP and EMT. It falls by one for RTI,
    // RTT and RTS on any register. Only a return taken at depth 0 makes Returned true, leaving the
    // depth at -1. SOB and NOP leave the depth unchanged.
    const Step steps[] = {
        {004737, false, 1},   // JSR
        {000003, false, 2},   // BPT
        {000004, false, 3},   // IOT
        {0104777, false, 4},  // TRAP
        {0104000, false, 5},  // EMT
        {077001, false, 5},   // SOB is no call here
        {000240, false, 5},
        {000002, false, 4},   // RTI
        {000006, false, 3},   // RTT
        {000207, false, 2},   // RTS PC
        {000200, false, 1},   // RTS R0
        {000002, false, 0},
        {000205, true, -1},
    };
    CReturnTracker tracker;
    for (const Step& step : steps) {
        EXPECT_EQ(tracker.Returned(step.word), step.returned) << Oct(step.word);
        EXPECT_EQ(tracker.Depth(), step.depth) << Oct(step.word);
    }
}

// Each test gets a bare machine with the debugger attached to it; no host is attached here.
class DebuggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::PrepareBareMachine(m_board);
        m_debugger.Attach(&m_board);
    }

    // StopBefore is the question the debugger answers on the machine's behalf before an
    // instruction at the given address.
    bool Hit(uint16_t address) { return m_debugger.StopBefore(address); }

    CMotherboard m_board;
    CDebugger m_debugger;
};

TEST_F(DebuggerTest, BreakpointsAreSetOnceAndKeptInOrder)
{
    // AddBreakpoint returns true only for a new address; a duplicate is refused with false.
    EXPECT_TRUE(m_debugger.AddBreakpoint(01004));
    EXPECT_TRUE(m_debugger.AddBreakpoint(01000));
    EXPECT_FALSE(m_debugger.AddBreakpoint(01004));
    // The list keeps insertion order rather than sorting, so 01004 stays ahead of 01000.
    EXPECT_EQ(m_debugger.Breakpoints(), (std::vector<uint16_t>{01004, 01000}));
    EXPECT_TRUE(m_debugger.HasBreakpoint(01000));
    EXPECT_FALSE(m_debugger.HasBreakpoint(01002));

    EXPECT_TRUE(m_debugger.RemoveBreakpoint(01004));
    EXPECT_FALSE(m_debugger.RemoveBreakpoint(01004));
    EXPECT_FALSE(m_debugger.HasBreakpoint(01004));
    EXPECT_EQ(m_debugger.Breakpoints(), (std::vector<uint16_t>{01000}));
}

TEST_F(DebuggerTest, MachineAsksOnlyWhileBreakpointsExist)
{
    // The debugger sits in the machine's instruction hook only while its list is non-empty. A
    // refused duplicate does not change that, and removing the last breakpoint clears the hook.
    EXPECT_EQ(m_board.InstructionHook(), nullptr);
    m_debugger.AddBreakpoint(01000);
    EXPECT_EQ(m_board.InstructionHook(), &m_debugger);
    m_debugger.AddBreakpoint(01000);  // refused, still attached
    EXPECT_EQ(m_board.InstructionHook(), &m_debugger);
    m_debugger.RemoveBreakpoint(01000);
    EXPECT_EQ(m_board.InstructionHook(), nullptr);
}

TEST_F(DebuggerTest, BreakpointsFollowToANewMachine)
{
    m_debugger.AddBreakpoint(01000);
    CMotherboard next;
    // Attach installs the hook on the new machine when breakpoints exist.
    m_debugger.Attach(&next);
    EXPECT_EQ(next.InstructionHook(), &m_debugger);
    EXPECT_EQ(m_debugger.Machine(), &next);

    m_debugger.RemoveBreakpoint(01000);
    CMotherboard third;
    m_debugger.Attach(&third);
    // Removing the last breakpoint clears the hook on the machine attached at that moment, and a
    // later Attach with an empty list installs none.
    EXPECT_EQ(third.InstructionHook(), nullptr);
    EXPECT_EQ(next.InstructionHook(), nullptr);
}

TEST_F(DebuggerTest, AnswerAtTheBreakpointAddress)
{
    EXPECT_FALSE(Hit(01000)) << "an empty list never stops";

    m_debugger.AddBreakpoint(01000);
    m_debugger.AddBreakpoint(0177776);
    // The highest address, 0177776, is matched like any other.
    EXPECT_TRUE(Hit(01000));
    EXPECT_TRUE(Hit(0177776));
    EXPECT_FALSE(Hit(01002));
}

TEST_F(DebuggerTest, RowsFollowInstructionLengths)
{
    // The program is MOV #1,@#177714 (3 words), NOP (1), MOV 4(PC)... (3), and MARK with an
    // indexed field followed by its word 000010.
    LoadWords(m_board, kBareCode, {012737, 000001, 0177714, 000240, 016767, 000004, 000010, 006467, 000010});
    m_debugger.SetTopAddress(kBareCode);

    EXPECT_EQ(Oct(m_debugger.RowAddress(0)), Oct(01000));
    EXPECT_EQ(Oct(m_debugger.RowAddress(1)), Oct(01006));
    EXPECT_EQ(Oct(m_debugger.RowAddress(2)), Oct(01010));
    EXPECT_EQ(Oct(m_debugger.RowAddress(3)), Oct(01016));
    // The MARK at 01016 takes one row of one word, so the next row starts at 01020, on the word
    // the disassembler would treat as MARK's operand.
    EXPECT_EQ(Oct(m_debugger.RowAddress(4)), Oct(01020)) << "MARK counts one word in the view";

    // With no row selected, the selected address reads as 0.
    EXPECT_EQ(m_debugger.GetSelectedAddress(), 0) << "no row selected";
    m_debugger.SetSelectedRow(2);
    EXPECT_EQ(Oct(m_debugger.GetSelectedAddress()), Oct(01010));

    // ScrollDown moves the top to the next row, 01006, while each ScrollUp moves back a single
    // word, 01006 to 01004 to 01002, even into the middle of the MOV.
    m_debugger.ScrollDown();
    EXPECT_EQ(Oct(m_debugger.GetTopAddress()), Oct(01006));
    m_debugger.ScrollUp();
    m_debugger.ScrollUp();
    EXPECT_EQ(Oct(m_debugger.GetTopAddress()), Oct(01002)) << "back by words, into an instruction";

    m_debugger.SetTopAddress(0177776);
    // The HALT at 0177776 is one word long, so the next row wraps to 0.
    EXPECT_EQ(Oct(m_debugger.RowAddress(1)), Oct(0));
}

TEST_F(DebuggerTest, DisassemblesTheMachinesMemoryWithoutSideEffects)
{
    // The ready bit is placed directly in memory, so that reading the status afterwards shows
    // whether the disassembly touched the keyboard register.
    m_board.PokeWord(CMotherboard::kRegKeyboardStatus, CMotherboard::kKeyReady);
    LoadWords(m_board, kBareCode, {013700, CMotherboard::kRegKeyboardData});
    const DisassembledInstruction mov = m_debugger.Disassemble(kBareCode);
    EXPECT_EQ(mov.mnemonic, "MOV");
    EXPECT_EQ(mov.arguments, "@#177662,R0");

    // Disassembling at the data register's own address gives HALT, and the status check after it
    // shows the ready bit still set.
    const DisassembledInstruction data = m_debugger.Disassemble(CMotherboard::kRegKeyboardData);
    EXPECT_EQ(data.mnemonic, "HALT");
    EXPECT_EQ(Oct(m_board.PeekWord(CMotherboard::kRegKeyboardStatus)), Oct(CMotherboard::kKeyReady))
        << "reading the keyboard register through the bus would clear its ready bit";

    CDebugger detached;
    // A debugger with no machine still disassembles, giving HALT.
    EXPECT_EQ(detached.Disassemble(01000).mnemonic, "HALT");
}

TEST_F(DebuggerTest, CommandsWhileStoppedAndRunning)
{
    // Commands enabled whether stopped or running, and the four that need a stopped machine;
    // BreakpointCondition is disabled in both states.
    const DebugCommand always[] = {DebugCommand::BreakContinue, DebugCommand::Breakpoint, DebugCommand::SetAddress};
    const DebugCommand whileStopped[] = {DebugCommand::StepInto, DebugCommand::StepOver, DebugCommand::StepOut,
                                         DebugCommand::RunToCursor};

    EXPECT_STREQ(m_debugger.BreakContinueMenuText(), "Continue\tF5");
    for (DebugCommand command : always) EXPECT_TRUE(m_debugger.IsEnabled(command));
    for (DebugCommand command : whileStopped) EXPECT_TRUE(m_debugger.IsEnabled(command));
    EXPECT_FALSE(m_debugger.IsEnabled(DebugCommand::BreakpointCondition));

    // BreakOrContinue returns true when it starts a run and false when it stops one.
    EXPECT_TRUE(m_debugger.BreakOrContinue());
    EXPECT_TRUE(m_board.IsRunning());
    EXPECT_STREQ(m_debugger.BreakContinueMenuText(), "Break\tF5");
    for (DebugCommand command : always) EXPECT_TRUE(m_debugger.IsEnabled(command));
    for (DebugCommand command : whileStopped) EXPECT_FALSE(m_debugger.IsEnabled(command));
    EXPECT_FALSE(m_debugger.IsEnabled(DebugCommand::BreakpointCondition));

    // A step command that arrives while running changes nothing.
    m_debugger.StepInto();
    m_debugger.RunToCursor();
    // kStopNever means the free run's stop condition was left as set, so neither step command took
    // effect.
    EXPECT_EQ(m_board.GetStopMode(), CMotherboard::kStopNever);

    EXPECT_FALSE(m_debugger.BreakOrContinue());
    EXPECT_FALSE(m_board.IsRunning());
}

TEST_F(DebuggerTest, CommandsWithoutAMachine)
{
    // Without a machine, only the commands that need no stopped machine are enabled, and every
    // action is a harmless no-op except ToggleBreakpoint.
    CDebugger detached;
    EXPECT_FALSE(detached.IsEnabled(DebugCommand::StepInto));
    EXPECT_TRUE(detached.IsEnabled(DebugCommand::BreakContinue));
    EXPECT_FALSE(detached.BreakOrContinue());
    detached.StepOver();
    detached.ToggleBreakpoint();
    // With no row selected, the selected address is 0, so the toggle adds a breakpoint at 0.
    EXPECT_EQ(detached.Breakpoints(), std::vector<uint16_t>{0});
    EXPECT_FALSE(detached.ApplyWrite(01000, 1));
    EXPECT_EQ(detached.ViewData().topAddress, CDebugger::kInitialTopAddress);
}

TEST_F(DebuggerTest, ToggleOnTheSelectedRow)
{
    m_debugger.SetTopAddress(kBareCode);
    m_debugger.SetSelectedRow(3);
    m_debugger.ToggleBreakpoint();
    EXPECT_EQ(m_debugger.Breakpoints(), std::vector<uint16_t>{01006});
    EXPECT_EQ(m_board.InstructionHook(), &m_debugger);
    m_debugger.ToggleBreakpoint();
    EXPECT_TRUE(m_debugger.Breakpoints().empty());
    EXPECT_EQ(m_board.InstructionHook(), nullptr);
}

TEST_F(DebuggerTest, RefreshShowsTheStoppedMachine)
{
    // R0 to R5 get 0100 to 0105, so each register shows where it came from; SP is left at the bare
    // machine's stack.
    for (int n = 0; n < 6; ++n) m_board.Cpu().SetReg(n, static_cast<uint16_t>(0100 + n));
    m_board.Cpu().SetReg(CCpu::kPC, 01234);
    m_board.SetPSW(000011);
    for (size_t i = 0; i < kPaneSystemRegisters.size(); ++i)
        m_board.PokeWord(kPaneSystemRegisters[i], static_cast<uint16_t>(0160000 + i));
    m_board.PokeWord(0177770, 01);
    m_board.PokeWord(0177776, 02);
    m_board.PokeWord(0, 03);

    // The view starts at 0100000 and moves to PC only on OnDebugRefresh.
    EXPECT_EQ(Oct(m_debugger.GetTopAddress()), Oct(0100000));
    m_debugger.OnDebugRefresh();
    EXPECT_EQ(Oct(m_debugger.GetTopAddress()), Oct(01234));

    EXPECT_EQ(m_debugger.DumpAddressText(), "1000");
    // The texts are parsed as octal; the dump address is rounded down to an even address, so
    // 0177771 becomes 0177770.
    m_debugger.ApplyDebugAddresses("2000", "177771");
    EXPECT_EQ(Oct(m_debugger.GetTopAddress()), Oct(02000));
    EXPECT_EQ(Oct(m_debugger.GetDumpAddress()), Oct(0177770)) << "the dump starts on a word";
    EXPECT_EQ(m_debugger.DebugAddressText(), "2000");
    EXPECT_EQ(m_debugger.DumpAddressText(), "177770");

    const DebugViewData data = m_debugger.ViewData();
    EXPECT_EQ(Oct(data.topAddress), Oct(02000));
    for (int n = 0; n < 6; ++n) EXPECT_EQ(Oct(data.registers[n]), Oct(static_cast<uint16_t>(0100 + n)));
    EXPECT_EQ(Oct(data.registers[CCpu::kSP]), Oct(test::kBareStack));
    EXPECT_EQ(Oct(data.registers[CCpu::kPC]), Oct(01234));
    EXPECT_EQ(Oct(data.psw), Oct(000011));
    for (size_t i = 0; i < kPaneSystemRegisters.size(); ++i)
        EXPECT_EQ(Oct(data.systemRegisters[i]), Oct(static_cast<uint16_t>(0160000 + i)));
    EXPECT_EQ(Oct(data.dumpAddress), Oct(0177770));
    EXPECT_EQ(Oct(data.dump[0]), Oct(01));
    EXPECT_EQ(Oct(data.dump[3]), Oct(02));
    // The dump runs from 0177770 and wraps: word 3 is 0177776 and word 4 is 0.
    EXPECT_EQ(Oct(data.dump[4]), Oct(03)) << "row 1 wraps to address 0";
    // The dump holds 256 words, so the last one is 0177770 + 255 * 2 = 0766 after the wrap.
    EXPECT_EQ(Oct(data.dump[255]), Oct(m_board.PeekWord(0766)));
}

TEST_F(DebuggerTest, EditsFromThePanes)
{
    // The PSW edit changes the processor's PSW; the check on the word at 020 shows memory there is
    // left unchanged.
    EXPECT_TRUE(m_debugger.ApplyPswWrite(000005));
    EXPECT_EQ(Oct(m_board.GetPSW()), Oct(000005));
    EXPECT_EQ(Oct(m_board.PeekWord(020)), Oct(test::BareHandler(020))) << "the PSW is not memory";

    EXPECT_TRUE(m_debugger.ApplyRegisterWrite(3, 0777));
    EXPECT_EQ(Oct(m_board.Cpu().GetReg(3)), Oct(0777));

    // Writing PC also moves the view's top address to the new PC.
    EXPECT_TRUE(m_debugger.ApplyRegisterWrite(CCpu::kPC, 03000));
    EXPECT_EQ(Oct(m_board.Cpu().GetReg(CCpu::kPC)), Oct(03000));
    EXPECT_EQ(Oct(m_debugger.GetTopAddress()), Oct(03000)) << "the view moves to the new PC";

    EXPECT_TRUE(m_debugger.ApplyWrite(01002, 012345));
    EXPECT_EQ(Oct(m_board.PeekWord(01002)), Oct(012345));
    // A write to a device register such as the scroll register succeeds and reads back.
    EXPECT_TRUE(m_debugger.ApplyWrite(CMotherboard::kRegScroll, 01330));
    EXPECT_EQ(Oct(m_board.PeekWord(CMotherboard::kRegScroll)), Oct(01330));

    // ApplyWrite returns false when the bus refuses the write, as for ROM and the keyboard data
    // register; a failed write leaves the view's top address unchanged.
    EXPECT_FALSE(m_debugger.ApplyWrite(0120000, 1)) << "ROM refuses the write";
    EXPECT_FALSE(m_debugger.ApplyWrite(CMotherboard::kRegKeyboardData, 1));
    EXPECT_EQ(Oct(m_debugger.GetTopAddress()), Oct(03000));
}

}  // namespace
}  // namespace tervane
