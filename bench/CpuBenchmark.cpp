// Speed of the emulated processor on CPU-bound programs, as a multiple of real time.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <iterator>
#include <span>

#include "machine/Motherboard.h"
#include "variants/MotherboardExt32.h"

namespace {

using tervane::CCpu;
using tervane::CMotherboard;
using tervane::CMotherboardExt32;

constexpr uint16_t kProgramStart = 01000;
constexpr uint16_t kFailAddress = 01072;
constexpr uint16_t kStackTop = 01000;
// Sound units of one slice at normal speed: 1/50 of a second.
constexpr int32_t kSliceUnits = CMotherboard::kSoundUnitsPerSecond / 50;  // one slice at 50 a second

// Fills a 16-word buffer at 02000 with a countdown, summing it through an index and
// copying each count as a byte beside it; then reads the buffer back. Any wrong result
// ends in the loop at kFailAddress; otherwise it starts over, forever.
constexpr uint16_t kProgram[] = {
    012701, 002000,   // 01000 START: MOV #2000,R1
    012702, 000020,   // 01004        MOV #20,R2
    005004,           // 01010        CLR R4
    010221,           // 01012 FILL:  MOV R2,(R1)+
    066104, 0177776,  // 01014        ADD -2(R1),R4
    0110261, 000040,  // 01020        MOVB R2,40(R1)
    0126102, 000040,  // 01024        CMPB 40(R1),R2
    001020,           // 01030        BNE FAIL
    032702, 000001,   // 01032        BIT #1,R2
    001401,           // 01036        BEQ EVEN
    005204,           // 01040        INC R4
    077215,           // 01042 EVEN:  SOB R2,FILL
    020427, 000220,   // 01044        CMP R4,#220   ; the counts (210) and one per odd count (10)
    001010,           // 01050        BNE FAIL
    012701, 002000,   // 01052        MOV #2000,R1
    012702, 000020,   // 01056        MOV #20,R2
    022102,           // 01062 CHECK: CMP (R1)+,R2
    001002,           // 01064        BNE FAIL
    077203,           // 01066        SOB R2,CHECK
    000743,           // 01070        BR START
    000777,           // 01072 FAIL:  BR FAIL
};
static_assert(kProgramStart + 2 * (std::size(kProgram) - 1) == kFailAddress);

// Runs the program at kProgramStart slice after slice and reports emulated time as a
// multiple of real time; the program must stay below failAddress.
void RunProgram(benchmark::State& state, CMotherboard& board, std::span<const uint16_t> program, uint16_t failAddress)
{
    for (size_t i = 0; i < program.size(); ++i)
        board.PokeWord(kProgramStart + 2 * static_cast<uint32_t>(i), program[i]);
    board.Cpu().SetReg(CCpu::kPC, kProgramStart);
    board.Cpu().SetReg(CCpu::kSP, kStackTop);
    board.Run();

    const uint64_t unitsBefore = board.Ticks();
    for (auto _ : state)
        board.RunSlice(kSliceUnits);
    const uint64_t ticks = (board.Ticks() - unitsBefore) * CMotherboard::kTicksPerSoundUnit;

    const uint16_t pc = board.Cpu().GetReg(CCpu::kPC);
    if (!board.IsRunning() || board.GetStopMode() != CMotherboard::kStopNever ||
        pc < kProgramStart || pc >= failAddress) {
        state.SkipWithError("the program left its loop");
        return;
    }
    state.counters["x_realtime"] =
        benchmark::Counter(double(ticks) / double(CMotherboard::kTicksPerSecond), benchmark::Counter::kIsRate);
}

void BM_CpuLoop(benchmark::State& state)
{
    CMotherboard board;
    RunProgram(state, board, kProgram, kFailAddress);
}
BENCHMARK(BM_CpuLoop)->Unit(benchmark::kMillisecond);

// The extended memory: fills each of the four pages through the window, selecting a page
// every 32 words, forever.
constexpr uint16_t kPagingProgram[] = {
    012705, 000003,    // 01000 START: MOV #3,R5
    010537, 0100000,   // 01004 PAGE:  MOV R5,@#100000  ; select the page
    012701, 0120000,   // 01010        MOV #120000,R1
    012702, 000040,    // 01014        MOV #40,R2
    010421,            // 01020 FILL:  MOV R4,(R1)+
    060204,            // 01022        ADD R2,R4
    077203,            // 01024        SOB R2,FILL
    005305,            // 01026        DEC R5
    0100365,           // 01030        BPL PAGE
    000762,            // 01032        BR START
};

void BM_Ext32Paging(benchmark::State& state)
{
    CMotherboardExt32 board;
    RunProgram(state, board, kPagingProgram, kProgramStart + 2 * std::size(kPagingProgram));
}
BENCHMARK(BM_Ext32Paging)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
