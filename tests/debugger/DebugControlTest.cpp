// The Debug menu's commands driving a machine: stepping over calls and loops, stepping out
// of a subroutine, running to the cursor, and breakpoints in a free run.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "debugger/Debugger.h"
#include "machine/Motherboard.h"
#include "support/TestMachine.h"

namespace tervane {
namespace {

using test::kBareCode;
using test::kBareStack;
using test::LoadWords;
using test::Oct;

constexpr uint16_t kSubroutine = 03000;
constexpr uint16_t kCounter = 04000;  // incremented by the code under test

class DebugControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::PrepareBareMachine(m_board);
        m_host.AttachTo(m_board);
        m_debugger.Attach(&m_board);
    }

    // Runs slices until the machine stops (a few are plenty for these programs).
    void RunUntilStopped()
    {
        for (int slice = 0; slice < 10 && m_board.IsRunning(); ++slice) m_board.RunSlice(1000);
        ASSERT_FALSE(m_board.IsRunning()) << "still running at " << Oct(Pc());
    }

    uint16_t Pc() const { return m_board.Cpu().GetReg(CCpu::kPC); }
    uint16_t Counter() const { return m_board.PeekWord(kCounter); }

    // Selects the debug view's row that shows address, counting rows from PC.
    void SelectRowAt(uint16_t address)
    {
        m_debugger.SetTopAddress(Pc());
        for (int row = 0; row < 100; ++row) {
            if (m_debugger.RowAddress(row) == address) {
                m_debugger.SetSelectedRow(row);
                return;
            }
        }
        FAIL() << "no row at " << Oct(address);
    }

    CMotherboard m_board;
    test::CRecordingHost m_host;
    CDebugger m_debugger;
};

TEST_F(DebugControlTest, StepOverRunsACallToItsReturnPastBreakpoints)
{
    LoadWords(m_board, kBareCode, {004737, kSubroutine});             // JSR PC,@#3000
    LoadWords(m_board, kSubroutine, {005237, kCounter, 000207});      // INC @#4000; RTS PC
    m_debugger.AddBreakpoint(kSubroutine);

    m_debugger.StepOver();
    RunUntilStopped();

    EXPECT_EQ(Oct(Pc()), Oct(01004));
    EXPECT_EQ(Counter(), 1);
    EXPECT_EQ(Oct(m_board.Cpu().GetReg(CCpu::kSP)), Oct(kBareStack));
}

TEST_F(DebugControlTest, StepOverAnyOtherInstructionStepsInto)
{
    LoadWords(m_board, kBareCode, {000137, kSubroutine});  // JMP @#3000
    m_debugger.StepOver();
    RunUntilStopped();
    EXPECT_EQ(Oct(Pc()), Oct(kSubroutine));
}

TEST_F(DebugControlTest, StepOverASobRunsTheLoop)
{
    LoadWords(m_board, kBareCode, {005237, kCounter, 077003});  // INC @#4000; SOB R0,1000
    m_board.Cpu().SetReg(CCpu::kPC, 01004);
    m_board.Cpu().SetReg(0, 3);

    m_debugger.StepOver();
    RunUntilStopped();

    EXPECT_EQ(Oct(Pc()), Oct(01006));
    EXPECT_EQ(m_board.Cpu().GetReg(0), 0);
    EXPECT_EQ(Counter(), 2);
}

TEST_F(DebugControlTest, StepOutStopsAtTheReturnAddressPastAnEmt)
{
    // The EMT handler counts and returns with RTI; neither ends the step out.
    LoadWords(m_board, test::BareHandler(030), {005237, kCounter, 000002});
    LoadWords(m_board, kBareCode, {004737, kSubroutine, 000240});
    LoadWords(m_board, kSubroutine, {000240, 0104001, 000240, 000207});  // NOP; EMT 1; NOP; RTS PC

    m_debugger.StepInto();
    RunUntilStopped();
    ASSERT_EQ(Oct(Pc()), Oct(kSubroutine));
    m_debugger.StepInto();
    RunUntilStopped();
    ASSERT_EQ(Oct(Pc()), Oct(kSubroutine + 2)) << "stepped to the EMT";

    m_debugger.StepOut();
    RunUntilStopped();

    EXPECT_EQ(Oct(Pc()), Oct(01004));
    EXPECT_EQ(Counter(), 1) << "the EMT ran";
    EXPECT_EQ(Oct(m_board.Cpu().GetReg(CCpu::kSP)), Oct(kBareStack));
}

TEST_F(DebugControlTest, RunToCursorStopsBeforeTheAddress)
{
    LoadWords(m_board, 01004, {005237, kCounter});  // INC @#4000 at the cursor
    SelectRowAt(01004);

    m_debugger.RunToCursor();
    RunUntilStopped();

    EXPECT_EQ(Oct(Pc()), Oct(01004));
    EXPECT_EQ(Counter(), 0) << "the instruction at the cursor has not run";

    // At the cursor already: stops again before executing anything.
    m_debugger.RunToCursor();
    m_host.ClearEvents();
    RunUntilStopped();
    EXPECT_EQ(Oct(Pc()), Oct(01004));
    EXPECT_EQ(Counter(), 0);
    EXPECT_EQ(m_host.Events(), (std::vector<std::string>{"stopped", "refresh", "refresh"}));
}

TEST_F(DebugControlTest, RunToCursorWithoutASelectedRowRunsToZero)
{
    m_debugger.RunToCursor();
    EXPECT_EQ(m_board.GetStopMode(), 0);
}

TEST_F(DebugControlTest, BreakpointStopsAFreeRunButNotAStep)
{
    LoadWords(m_board, 01004, {005237, kCounter});
    m_debugger.AddBreakpoint(01004);

    EXPECT_TRUE(m_debugger.BreakOrContinue());
    RunUntilStopped();
    EXPECT_EQ(Oct(Pc()), Oct(01004));
    EXPECT_EQ(Counter(), 0);

    // Continue on the breakpoint stops again at once.
    m_debugger.BreakOrContinue();
    RunUntilStopped();
    EXPECT_EQ(Oct(Pc()), Oct(01004));
    EXPECT_EQ(Counter(), 0);

    // A step moves past it.
    m_debugger.StepInto();
    RunUntilStopped();
    EXPECT_EQ(Oct(Pc()), Oct(01010));
    EXPECT_EQ(Counter(), 1);
}

TEST_F(DebugControlTest, StepOverMovesPastABreakpointOnTheCall)
{
    LoadWords(m_board, kBareCode, {004737, kSubroutine});
    LoadWords(m_board, kSubroutine, {000207});
    m_debugger.AddBreakpoint(kBareCode);

    m_debugger.StepOver();
    RunUntilStopped();
    EXPECT_EQ(Oct(Pc()), Oct(01004));
}

TEST_F(DebugControlTest, RemovedBreakpointNoLongerStops)
{
    m_debugger.SetTopAddress(kBareCode);
    m_debugger.SetSelectedRow(2);
    m_debugger.ToggleBreakpoint();
    m_debugger.ToggleBreakpoint();
    EXPECT_EQ(m_board.InstructionHook(), nullptr);

    LoadWords(m_board, 01010, {000137, 01010});  // JMP @#1010: spins
    m_debugger.AddBreakpoint(01010);
    m_debugger.BreakOrContinue();
    RunUntilStopped();
    EXPECT_EQ(Oct(Pc()), Oct(01010)) << "passed 01004 without stopping";
}

TEST_F(DebugControlTest, BreakMovesTheViewToPc)
{
    m_debugger.BreakOrContinue();
    m_board.RunSlice(10);
    ASSERT_TRUE(m_board.IsRunning());
    EXPECT_FALSE(m_debugger.BreakOrContinue());
    m_debugger.OnDebugRefresh();  // what the main window does on the stop notification
    EXPECT_EQ(Oct(m_debugger.GetTopAddress()), Oct(Pc()));
    EXPECT_EQ(Oct(m_debugger.ViewData().registers[CCpu::kPC]), Oct(Pc()));
}

// The debug window's status line names what ended the run and where the machine stands.
TEST_F(DebugControlTest, TheStopIsDescribedByWhatEndedTheRun)
{
    struct Case {
        const char* command;
        std::function<void()> run;
        const char* description;
    };
    const std::vector<Case> cases = {
        {"Step Into", [this] { m_debugger.StepInto(); }, "Stepped into 1002"},
        {"Step Over", [this] { m_debugger.StepOver(); }, "Stepped over to 1002"},
        {"Run To Cursor",
         [this] {
             SelectRowAt(kBareCode + 6);
             m_debugger.RunToCursor();
         },
         "Ran to 1006"},
        {"breakpoint",
         [this] {
             m_debugger.AddBreakpoint(kBareCode + 4);
             m_debugger.BreakOrContinue();
         },
         "Stopped at breakpoint 1004"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        m_board.Cpu().SetReg(CCpu::kPC, kBareCode);
        c.run();
        EXPECT_EQ(m_debugger.StopDescription(), "Running");
        RunUntilStopped();
        EXPECT_EQ(m_debugger.StopDescription(), c.description);
        m_debugger.RemoveBreakpoint(kBareCode + 4);
    }
    m_board.Cpu().SetReg(CCpu::kPC, kBareCode);
    m_debugger.BreakOrContinue();
    m_board.RunSlice(1);
    m_debugger.BreakOrContinue();
    EXPECT_EQ(m_debugger.StopDescription(), "Stopped by Break at " + FormatOctal(Pc()));
}

}  // namespace
}  // namespace tervane
