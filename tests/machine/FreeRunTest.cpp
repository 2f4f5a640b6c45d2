// A slice runs the same machine whether or not something looks at every instruction: a
// run with an instruction hook takes the full step each time, a run without one the
// free loop that counts time only when it ends and brings the timer and the sound
// devices up to date only when they are looked at. Both must leave the same machine
// after every slice, whatever the program does: read the timer and write the devices,
// trace, fault, fault while entering the trap, or meet a firmware trap.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "machine/InstructionHook.h"
#include "machine/Motherboard.h"
#include "support/TestMachine.h"

namespace tervane {
namespace {

using test::kBareCode;
using test::LoadWords;

// Asked before every instruction; never stops the run.
class CWatchEveryInstruction : public IInstructionHook {
public:
    bool StopBefore(uint16_t) override { return false; }
};

struct MachineState {
    std::vector<uint16_t> words;  // R0..R7, PSW, then the whole address space
    uint64_t units;
    uint64_t ticks;
    uint16_t instructionAddress;
    bool running;
    int32_t prescaler;
    uint64_t speakerUnits;
    uint64_t covoxUnits;
    std::vector<test::CRecordingDevice::Write> speakerWrites;
    std::vector<test::CRecordingDevice::Write> covoxWrites;
    bool operator==(const MachineState&) const = default;
};

struct FreeRunCase {
    const char* name;
    std::initializer_list<uint16_t> program;  // at kBareCode
    uint16_t handlerVector;                   // 0: none; else the vector whose handler is
    std::initializer_list<uint16_t> handler;  // these words at 03000, run with PSW 0
    bool firmwareTrap;                        // a firmware trap at 04000 counts in R4 and returns to 01000
    bool showFaults;
};

void PrintTo(const FreeRunCase& c, std::ostream* os) { *os << c.name; }

// The slices' lengths in units: a single unit, a few, and whole slices at 50 a second.
constexpr int32_t kSlices[] = {1, 7, 2646, 1, 2646, 3, 2646};

std::vector<MachineState> RunSlices(const FreeRunCase& c, bool watched)
{
    CMotherboard::SetTimerPrescaler(CMotherboard::kTimerPrescalerPeriod);
    CMotherboard board;
    test::PrepareBareMachine(board);
    test::CRecordingDevice speaker, covox;
    board.AttachSpeaker(&speaker);
    board.AttachCovox(&covox);
    board.SetShowAccessViolationDialog(c.showFaults);
    LoadWords(board, kBareCode, c.program);
    if (c.handlerVector != 0) {
        board.PokeWord(c.handlerVector, 03000);
        board.PokeWord(c.handlerVector + 2, 0);
        LoadWords(board, 03000, c.handler);
    }
    if (c.firmwareTrap) {
        board.SetFirmwareTrap(04000, [](CMotherboard& b) {
            b.Cpu().SetReg(4, static_cast<uint16_t>(b.Cpu().GetReg(4) + 1));
            b.Cpu().SetReg(CCpu::kPC, kBareCode);
        });
    }
    CWatchEveryInstruction watch;
    if (watched) board.AttachInstructionHook(&watch);
    board.Run();

    std::vector<MachineState> states;
    for (int32_t units : kSlices) {
        board.RunSlice(units);
        MachineState state{};
        for (int n = 0; n < 8; ++n) state.words.push_back(board.Cpu().GetReg(n));
        state.words.push_back(board.GetPSW());
        for (uint32_t address = 0; address < CMotherboard::kAddressSpaceSize; address += 2)
            state.words.push_back(board.PeekWord(address));
        state.units = board.Ticks();
        state.ticks = board.Cpu().GetTicks();
        state.instructionAddress = board.GetInstructionAddress();
        state.running = board.IsRunning();
        state.prescaler = CMotherboard::TimerPrescaler();
        state.speakerUnits = speaker.Ticks();
        state.covoxUnits = covox.Ticks();
        state.speakerWrites = speaker.Writes();
        state.covoxWrites = covox.Writes();
        states.push_back(std::move(state));
    }
    return states;
}

class FreeRunTest : public ::testing::TestWithParam<FreeRunCase> {};

TEST_P(FreeRunTest, LeavesTheMachineAsTheFullStepDoes)
{
    const std::vector<MachineState> watched = RunSlices(GetParam(), true);
    const std::vector<MachineState> free = RunSlices(GetParam(), false);
    ASSERT_EQ(watched.size(), free.size());
    for (size_t i = 0; i < watched.size(); ++i) {
        EXPECT_EQ(watched[i].units, free[i].units) << "slice " << i;
        EXPECT_EQ(watched[i].ticks, free[i].ticks) << "slice " << i;
        const auto differ = std::mismatch(watched[i].words.begin(), watched[i].words.end(), free[i].words.begin());
        EXPECT_TRUE(differ.first == watched[i].words.end())
            << "slice " << i << ": word " << (differ.first - watched[i].words.begin()) << " of R0..R7, PSW, memory";
        EXPECT_TRUE(watched[i] == free[i]) << "slice " << i;
    }
    EXPECT_GT(free.back().units, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, FreeRunTest,
    ::testing::Values(
        // The timer counts while the program reads it and writes the speaker and covox.
        FreeRunCase{"TimerAndDevices",
                    {
                        012737, 000100, 0177706,  // 01000 MOV #100,@#177706
                        012737, 000020, 0177712,  // 01006 MOV #20,@#177712   ; run
                        013700, 0177710,          // 01014 MOV @#177710,R0
                        060002,                   // 01020 ADD R0,R2
                        010237, 003000,           // 01022 MOV R2,@#3000
                        010037, 0177716,          // 01026 MOV R0,@#177716
                        0110237, 0177714,         // 01032 MOVB R2,@#177714
                        000766,                   // 01036 BR 01014
                    },
                    0, {}, false, true},
        // The trace bit set by RTI: a trace trap after every instruction, counted.
        FreeRunCase{"Traced",
                    {
                        012746, 000020,   // 01000 MOV #20,-(SP)   ; PSW with T
                        012746, 001014,   // 01004 MOV #1014,-(SP)
                        000002,           // 01010 RTI
                        000240,           // 01012 NOP
                        005200,           // 01014 INC R0
                        013701, 0177710,  // 01016 MOV @#177710,R1
                        000774,           // 01022 BR 01014
                    },
                    014, {005237, 003100, 000002}, false, true},  // INC @#3100, RTI
        // A write to the ROM traps to 04 again and again.
        FreeRunCase{"Faults",
                    {
                        010037, 0120000,  // 01000 MOV R0,@#120000
                        005201,           // 01004 INC R1
                        000774,           // 01006 BR 01000
                    },
                    004, {005205, 000002}, false, true},  // INC R5, RTI
        // The stack in the ROM: the trap entry faults too, and the run goes on as the
        // host chose to ignore faults.
        FreeRunCase{"FaultsEnteringTheTrap",
                    {
                        005200,           // 01000 INC R0
                        012706, 0120000,  // 01002 MOV #120000,SP
                        010037, 0120000,  // 01006 MOV R0,@#120000
                        000773,           // 01012 BR 01002
                    },
                    0, {}, false, false},
        // A firmware trap takes over at 04000 and returns to 01000.
        FreeRunCase{"FirmwareTrap",
                    {
                        005200,           // 01000 INC R0
                        013701, 0177710,  // 01002 MOV @#177710,R1
                        000137, 004000,   // 01006 JMP @#4000
                    },
                    0, {}, true, true}),
    [](const ::testing::TestParamInfo<FreeRunCase>& each) { return std::string(each.param.name); });

}  // namespace
}  // namespace tervane
