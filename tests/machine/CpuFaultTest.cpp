// Faults, traps and interrupts as the machine's step and slice handle them: bus faults
// becoming a trap to 04, faults while entering that trap reaching the host's question,
// the halt-trap request, the trace trap and the keyboard interrupt.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/HostDialogs.h"
#include "machine/Exceptions.h"
#include "machine/Motherboard.h"
#include "support/TestMachine.h"

namespace tervane {
namespace {

using test::BareHandler;
using test::kBareCode;
using test::kBareStack;
using test::LoadWords;
using test::Oct;
using Events = std::vector<std::string>;

// Starts from the bare test machine. A recording host is attached both as listener and as dialogs,
// so events, questions and errors can be checked.
class MachineFaultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::PrepareBareMachine(m_board);
        m_host.AttachTo(m_board);
        m_board.AttachDialogs(&m_host);
    }

    uint16_t Reg(int n) const { return m_board.Cpu().GetReg(n); }
    uint16_t Word(uint16_t address) const { return m_board.PeekWord(address); }

    // The trap entry left PC at the vector's handler with PC and PSW stacked below sp.
    void ExpectTrapped(uint16_t vector, uint16_t stackedPc, uint16_t stackedPsw, uint16_t sp = kBareStack)
    {
        EXPECT_EQ(Oct(Reg(CCpu::kPC)), Oct(BareHandler(vector))) << "PC";
        EXPECT_EQ(Oct(Reg(CCpu::kSP)), Oct(sp - 4)) << "SP";
        EXPECT_EQ(Oct(Word(sp - 4)), Oct(stackedPc)) << "stacked PC";
        EXPECT_EQ(Oct(Word(sp - 2)), Oct(stackedPsw)) << "stacked PSW";
        EXPECT_EQ(Oct(m_board.GetPSW()), Oct(0)) << "PSW from the vector";
    }

    CMotherboard m_board;
    test::CRecordingHost m_host;
};

TEST_F(MachineFaultTest, WriteToRomInsideStepTrapsTo04)
{
    LoadWords(m_board, kBareCode, {010037, 0120000});  // MOV R0,@#120000
    m_board.Cpu().SetReg(0, 0123);
    m_board.SetPSW(017);
    m_board.Run();

    EXPECT_NO_THROW(m_board.Step());

    // The stacked PC 01004 lies past both words of the MOV, while the instruction address still
    // points at the MOV.
    ExpectTrapped(04, 01004, 017);
    EXPECT_EQ(Word(0120000), 0);
    EXPECT_EQ(Oct(m_board.GetInstructionAddress()), Oct(kBareCode)) << "not advanced by a fault";
    EXPECT_TRUE(m_board.IsRunning());
    // A plain trap asks the host nothing; only the start event is recorded.
    EXPECT_EQ(m_host.Events(), Events{"started"});
}

TEST_F(MachineFaultTest, JumpToRegisterTrapsTo04)
{
    LoadWords(m_board, kBareCode, {000100});  // JMP R0
    m_board.Step();
    // JMP to a register is a one-word instruction, so the stacked PC is 01002.
    ExpectTrapped(04, 01002, 0);
}

TEST_F(MachineFaultTest, FaultAfterAutoincrementKeepsTheIncrement)
{
    LoadWords(m_board, kBareCode, {010021});  // MOV R0,(R1)+
    m_board.Cpu().SetReg(1, 0177776);         // not a writable register
    m_board.Step();
    ExpectTrapped(04, 01002, 0);
    // 0177776 plus 2 wraps to 0, showing that the increment was applied before the write failed.
    EXPECT_EQ(Oct(Reg(1)), Oct(0)) << "R1 incremented before the refused write";
}

// The stack is in ROM: the trap to 04 that a refused write causes cannot be entered.
class AccessViolationTest : public MachineFaultTest {
protected:
    void SetUp() override
    {
        MachineFaultTest::SetUp();
        LoadWords(m_board, kBareCode, {010037, 0120000});  // MOV R0,@#120000
        // With SP at 0120000 the trap's first push goes to 0117776 in ROM, which is the address
        // the question names.
        m_board.Cpu().SetReg(CCpu::kSP, 0120000);
        m_board.Run();
        // Drops the "started" event so each case sees only the fault's events.
        m_host.ClearEvents();
    }

    static constexpr const char* kQuestion =
        "Access violation at address: 117776.\n"
        "Wrong instruction at address: 001000.\n"
        "Possible reason: \"Can't write this address.\".\n"
        "Continue running?";
};

TEST_F(AccessViolationTest, TrapEntryFaultEscapesStep)
{
    try {
        // Step lets CExceptionHalt out, with the failed push's address and the can't-write
        // message. RunSlice is where it becomes a question.
        m_board.Step();
        ADD_FAILURE() << "Step returned normally";
    } catch (const CExceptionHalt& fault) {
        EXPECT_EQ(Oct(fault.Address()), Oct(0117776));
        EXPECT_STREQ(fault.Message(), kCantWriteAddress);
    }
}

TEST_F(AccessViolationTest, QuestionNamesAddressInstructionAndReason)
{
    m_board.RunSlice(10);

    ASSERT_EQ(m_host.Questions().size(), 1u);
    const std::string& text = m_host.Questions()[0];
    const std::string question = kQuestion;
    EXPECT_EQ(text.substr(0, question.size()), question);
    // Whatever follows the fixed question must be a non-empty run of spaces.
    const std::string tail = text.substr(std::min(text.size(), question.size()));
    EXPECT_FALSE(tail.empty()) << "the text ends in a run of spaces";
    EXPECT_EQ(tail.find_first_not_of(' '), std::string::npos) << "only spaces after the question";
}

TEST_F(AccessViolationTest, AbortBreaks)
{
    m_board.RunSlice(10);

    EXPECT_FALSE(m_board.IsRunning());
    // No answer is queued, so the question ends as abort. The machine stops, the view refreshes
    // and no halt trap is left pending.
    EXPECT_EQ(m_host.Events(), (Events{"ask", "stopped", "refresh"}));
    EXPECT_FALSE(m_board.IsHaltTrapAfterDialog());
}

TEST_F(AccessViolationTest, RetryTrapsTo04AtTheNextPass)
{
    // The user repairs the stack before answering.
    m_host.OnAsk([this] { m_board.Cpu().SetReg(CCpu::kSP, kBareStack); });
    m_host.QueueAnswer(AccessViolationAnswer::Retry);
    m_board.SetPSW(012);

    m_board.RunSlice(2);

    EXPECT_EQ(m_host.Questions().size(), 1u);
    EXPECT_TRUE(m_board.IsRunning());
    // Retry sets a halt-trap request that the next pass consumes by trapping to 04.
    EXPECT_FALSE(m_board.IsHaltTrapAfterDialog()) << "consumed by the trap";
    ExpectTrapped(04, 01004, 012);
    EXPECT_TRUE(m_board.ShowsAccessViolationDialog());
}

TEST_F(AccessViolationTest, RetryAsksAgainWhileTheFaultPersists)
{
    m_host.QueueAnswer(AccessViolationAnswer::Retry);
    m_host.QueueAnswer(AccessViolationAnswer::Retry);

    m_board.RunSlice(10);

    // Two queued retries, then abort by default, give three questions before the stop.
    EXPECT_EQ(m_host.Events(), (Events{"ask", "ask", "ask", "stopped", "refresh"}));
    for (const std::string& question : m_host.Questions()) {
        EXPECT_NE(question.find("Wrong instruction at address: 001000.\n"), std::string::npos) << question;
    }
}

TEST_F(AccessViolationTest, IgnoreStopsAsking)
{
    m_host.QueueAnswer(AccessViolationAnswer::Ignore);

    // After Ignore the dialog is turned off, so later faults ask nothing but leave the halt-trap
    // request set.
    m_board.RunSlice(5);  // every pass faults again; each fault spends one unit

    EXPECT_EQ(m_host.Events(), Events{"ask"});
    EXPECT_FALSE(m_board.ShowsAccessViolationDialog());
    EXPECT_TRUE(m_board.IsHaltTrapAfterDialog());
    EXPECT_TRUE(m_board.IsRunning());
}

TEST_F(AccessViolationTest, SwitchedOffDialogAsksNothing)
{
    // With the dialog off, the first fault is handled as after Ignore.
    m_board.SetShowAccessViolationDialog(false);

    m_board.RunSlice(5);

    EXPECT_TRUE(m_host.Events().empty());
    EXPECT_TRUE(m_board.IsHaltTrapAfterDialog());
    EXPECT_TRUE(m_board.IsRunning());
}

TEST_F(AccessViolationTest, WithoutHostDialogsTheAnswerIsAbort)
{
    // Without dialogs no question is recorded, and the fault ends in a stop as after abort.
    m_board.AttachDialogs(nullptr);

    m_board.RunSlice(10);

    EXPECT_FALSE(m_board.IsRunning());
    EXPECT_EQ(m_host.Events(), (Events{"stopped", "refresh"}));
}

// A screen device that fails in a way the machine does not expect.
class CFailingScreen : public test::CRecordingDevice {
public:
    // Throws an exception the machine does not handle specially on every write to the screen.
    void WriteWord(uint32_t, uint16_t) override { throw std::runtime_error("screen failure"); }
};

TEST_F(MachineFaultTest, UnexpectedErrorStopsTheMachine)
{
    CFailingScreen screen;
    m_board.AttachScreen(&screen);
    // The write to 040000 reaches the attached screen and throws.
    LoadWords(m_board, kBareCode, {010037, 040000});  // MOV R0,@#40000
    m_board.Run();

    m_board.RunSlice(10);

    EXPECT_EQ(m_host.Events(), (Events{"started", "error", "stopped", "refresh"}));
    ASSERT_EQ(m_host.Errors().size(), 1u);
    // The error text must start with this sentence; anything may follow.
    EXPECT_EQ(m_host.Errors()[0].rfind("Possible internal emulator error. Emulator stopped.", 0), 0u)
        << m_host.Errors()[0];
    EXPECT_FALSE(m_board.IsRunning());
}

TEST_F(MachineFaultTest, HaltTrapRequestDiscardsTheFetchedInstruction)
{
    m_board.Cpu().SetReg(0, 5);
    LoadWords(m_board, kBareCode, {005200});  // INC R0
    m_board.SetPSW(04);
    // The request is made before the step, so the trap replaces the fetched INC.
    m_board.RequestHaltTrap();

    const int units = m_board.Step();

    // R0 stays 5 because INC never ran. The stacked PC 01002 shows the fetch had already advanced
    // PC.
    ExpectTrapped(04, 01002, 04);
    EXPECT_EQ(Reg(0), 5);
    EXPECT_FALSE(m_board.Cpu().IsHaltTrapRequested());
    // Time spent, as whole 75-tick units plus the CPU's remaining ticks, must total 480.
    EXPECT_EQ(units * 75 + m_board.Cpu().GetTicks(), 280u + 200u);
}

TEST_F(MachineFaultTest, TraceTrapFollowsEachInstruction)
{
    m_board.SetPSW(CCpu::kPswT | 01);

    m_board.Step();  // NOP

    // The NOP at kBareCode runs first. The stacked PSW 021 keeps T set and the handler starts from
    // PSW 0.
    ExpectTrapped(014, 01002, 021);
}

TEST_F(MachineFaultTest, NoTraceTrapAfterRtt)
{
    LoadWords(m_board, kBareCode, {000006});          // RTT
    // The stacked PSW 020 has T set for the return.
    LoadWords(m_board, kBareStack, {01500, 020});      // PC, PSW with T

    m_board.Step();

    // RTT loads PC and PSW but is not traced itself.
    EXPECT_EQ(Oct(Reg(CCpu::kPC)), Oct(01500));
    EXPECT_EQ(Oct(m_board.GetPSW()), Oct(020));
    EXPECT_EQ(Oct(Reg(CCpu::kSP)), Oct(kBareStack + 4));

    m_board.Step();  // the NOP at 01500 is traced
    // The trace trap's stack frame sits below the SP that RTT left at kBareStack+4.
    ExpectTrapped(014, 01502, 020, kBareStack + 4);
}

TEST_F(MachineFaultTest, RtiIsTraced)
{
    LoadWords(m_board, kBareCode, {000002});      // RTI
    LoadWords(m_board, kBareStack, {01500, 020});

    m_board.Step();

    // Unlike RTT, RTI traps at once, with the stacked PC still 01500.
    ExpectTrapped(014, 01500, 020, kBareStack + 4);
}

TEST_F(MachineFaultTest, KeyboardInterruptWaitsUntilEnabledAndPriorityClear)
{
    m_board.PokeWord(CMotherboard::kRegKeyboardStatus, CMotherboard::kKeyboardInterruptDisabled);
    m_board.RequestKeyboardInterrupt(060);
    // A pending keyboard request releases WAIT even while the keyboard interrupt is disabled.
    EXPECT_TRUE(m_board.Cpu().IsWaitReleased());

    m_board.Step();
    // The disable bit in the status register holds the interrupt while instructions keep running.
    EXPECT_EQ(Oct(Reg(CCpu::kPC)), Oct(01002)) << "held back by 0177660 bit 6";
    EXPECT_EQ(Oct(m_board.PendingKeyboardVector()), Oct(060));

    m_board.PokeWord(CMotherboard::kRegKeyboardStatus, 0);
    m_board.SetPSW(CCpu::kPswPriority);
    m_board.Step();
    // Priority 7 in PSW also holds it, and the request stays pending.
    EXPECT_EQ(Oct(Reg(CCpu::kPC)), Oct(01004)) << "held back by the priority bit";
    EXPECT_EQ(Oct(m_board.PendingKeyboardVector()), Oct(060));

    m_board.SetPSW(01);
    m_board.Step();  // taken, then the handler's first instruction runs
    // At priority 1 the interrupt is taken. The stacked PC 01004 and PSW 01 are those of the
    // interrupted code.
    ExpectTrapped(060, 01004, 01);
    EXPECT_EQ(m_board.PendingKeyboardVector(), 0);
}

TEST_F(MachineFaultTest, WaitingWaitSpendsTheSlice)
{
    test::CRecordingDevice speaker;
    m_board.AttachSpeaker(&speaker);
    LoadWords(m_board, kBareCode, {000001});  // WAIT
    m_board.Run();

    // WAIT spends all ten units: the speaker sees ten ticks and PC stays at kBareCode.
    m_board.RunSlice(10);

    EXPECT_EQ(Oct(Reg(CCpu::kPC)), Oct(kBareCode));
    EXPECT_EQ(speaker.Ticks(), 10u);
    EXPECT_TRUE(m_board.IsRunning());

    // A key press releases it even while the keyboard interrupt itself is held back.
    m_board.PokeWord(CMotherboard::kRegKeyboardStatus, CMotherboard::kKeyboardInterruptDisabled);
    m_board.RequestKeyboardInterrupt(060);
    m_board.Step();
    EXPECT_EQ(Oct(Reg(CCpu::kPC)), Oct(01002));

    // The release lasts: a later WAIT goes straight on too.
    LoadWords(m_board, 01002, {000001});
    m_board.Step();
    EXPECT_EQ(Oct(Reg(CCpu::kPC)), Oct(01004));
}

}  // namespace
}  // namespace tervane
