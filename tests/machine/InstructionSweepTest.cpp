// Every one of the 65,536 instruction words, executed once from the same prepared state:
// each ends in its defined effect at its cost or in its trap, and the machine goes on
// running afterwards.

#include <gtest/gtest.h>

#include <string>

#include "machine/Exceptions.h"
#include "machine/Motherboard.h"
#include "support/TestMachine.h"

namespace tervane {
namespace {

using test::Oct;

constexpr uint16_t kCode = 01000;
constexpr uint16_t kStack = 01000;
constexpr uint16_t kPreparedPsw = 0;
constexpr uint16_t kTrapVectors[] = {004, 010, 014, 020, 030, 034};
constexpr uint16_t Handler(uint16_t vector) { return static_cast<uint16_t>(036000 + vector); }

constexpr uint32_t kSrc[8] = {0, 40, 40, 68, 40, 68, 68, 94};
constexpr uint32_t kRmw[8] = {0, 54, 54, 80, 54, 80, 80, 108};
constexpr uint32_t kDstW[8] = {0, 68, 68, 108, 68, 108, 108, 134};
constexpr uint32_t kDstR[8] = {0, 68, 68, 94, 68, 94, 94, 120};

// What a word must do from the prepared state, worked out from the instruction table
// alone: trap through a vector, or finish normally, at a cost in ticks.
struct Expected {
    enum Kind { Normal, Trap, WrongAddressing, Wait } kind;
    uint16_t vector = 0;
    uint32_t ticks = 0;
};

Expected Classify(uint16_t w)
{
    const unsigned dm = (w >> 3) & 7;
    const unsigned sm = (w >> 9) & 7;
    const auto trap = [](uint16_t vector, uint32_t cost) { return Expected{Expected::Trap, vector, cost + 200}; };
    const auto normal = [](uint32_t cost) { return Expected{Expected::Normal, 0, cost}; };

    if (w == 0 || (w >= 010 && w <= 017)) return trap(004, 280);
    if (w == 1) return {Expected::Wait, 0, 75};
    if (w == 2 || w == 6) return normal(134);
    if (w == 3) return trap(014, 228);
    if (w == 4) return trap(020, 228);
    if (w == 5) return normal(3800);
    if (w >= 0100 && w <= 0177) return dm == 0 ? Expected{Expected::WrongAddressing} : normal(kDstR[dm]);
    if (w >= 0200 && w <= 0207) return normal(108);
    if (w >= 0240 && w <= 0277) return normal(40);
    if (w >= 0300 && w <= 0377) return normal(kRmw[dm] + 40);
    if ((w >= 0400 && w <= 03777) || (w >= 0100000 && w <= 0103777)) return normal(54);
    if (w >= 0104000 && w <= 0104377) return trap(030, 228);
    if (w >= 0104400 && w <= 0104777) return trap(034, 228);
    if (w >= 004000 && w <= 004777) return dm == 0 ? Expected{Expected::WrongAddressing} : normal(kDstR[dm]);
    const unsigned group = (w >> 6) & 0777;
    if (group >= 050 && group <= 063) return normal((group == 057 ? kSrc[dm] : kRmw[dm]) + 40);
    if (w >= 006400 && w <= 006477) return normal(118);
    if (w >= 006700 && w <= 006777) return normal(kRmw[dm] + 40);
    if ((w >= 0106400 && w <= 0106477) || (w >= 0106700 && w <= 0106777)) return normal(kRmw[dm] + 40);
    if (w >= 074000 && w <= 074777) return normal(kDstR[dm] + 40);
    if (w >= 077000 && w <= 077777) return normal(68);
    const unsigned op = (w >> 12) & 7;
    if (op == 1 || op == 4 || op == 5 || op == 6) return normal(kSrc[sm] + kDstW[dm] + 40);
    if (op == 2 || op == 3) return normal(kSrc[sm] + kDstR[dm] + 40);
    return trap(010, 0);
}

// Registers and data point into RAM so that every operand stays in RAM, except where an
// operand reaches the instruction word itself through PC or SP (-(PC) followed by an
// index word, @-(PC), @(SP)+ ...): for the words from 0100000 on that pointer lies in ROM
// and a write through it ends in a trap to 04.
void Prepare(CMotherboard& board, uint16_t w)
{
    for (uint16_t vector : kTrapVectors) {
        board.PokeWord(vector, Handler(vector));
        board.PokeWord(vector + 2, 0340);
        board.PokeWord(Handler(vector), 000777);  // BR .
    }
    for (uint16_t address = 02700; address < 03400; address += 2) board.PokeWord(address, 03100);
    board.PokeWord(kCode, w);
    board.PokeWord(kCode + 2, 0100);
    board.PokeWord(kCode + 4, 0200);
    CCpu& cpu = board.Cpu();
    for (int n = 0; n < 6; ++n) cpu.SetReg(n, static_cast<uint16_t>(03000 + 040 * n));  // no T bit in a low byte
    cpu.SetReg(CCpu::kSP, kStack);
    cpu.SetReg(CCpu::kPC, kCode);
    cpu.SetPSW(kPreparedPsw);
    board.SetShowAccessViolationDialog(false);
}

bool MayWriteThroughTheInstructionWord(uint16_t w)
{
    const auto throughPcOrSp = [](unsigned field) { return (field & 7) >= 6 && (field >> 3) >= 2; };
    return w >= 0100000 && (throughPcOrSp(w & 077) || throughPcOrSp((w >> 6) & 077));
}

// MTPS (SP)+ and the like load the PSW from the instruction word, whose T bit may be set.
bool MayLoadTraceBit(uint16_t w) { return w >= 0106400 && w <= 0106477; }

// Whether the machine took the trap through vector with the instruction's PC stacked.
std::string TrapMismatch(const CMotherboard& board, uint16_t vector)
{
    const CCpu& cpu = board.Cpu();
    std::string mismatch;
    if (cpu.GetReg(CCpu::kPC) != Handler(vector)) mismatch += " PC " + Oct(cpu.GetReg(CCpu::kPC));
    if (cpu.GetReg(CCpu::kSP) != kStack - 4) mismatch += " SP " + Oct(cpu.GetReg(CCpu::kSP));
    if (board.PeekWord(kStack - 2) != kPreparedPsw) mismatch += " stacked PSW " + Oct(board.PeekWord(kStack - 2));
    if (board.PeekWord(kStack - 4) != kCode + 2) mismatch += " stacked PC " + Oct(board.PeekWord(kStack - 4));
    if (cpu.GetPSW() != 0340) mismatch += " PSW " + Oct(cpu.GetPSW());
    return mismatch;
}

std::string Check(CMotherboard& board, uint16_t w, uint64_t ticks)
{
    const Expected expected = Classify(w);
    const uint16_t pc = board.Cpu().GetReg(CCpu::kPC);
    const std::string costMismatch =
        ticks == expected.ticks ? "" : " ticks " + std::to_string(ticks) + " expected " + std::to_string(expected.ticks);
    switch (expected.kind) {
    case Expected::Trap: {
        const std::string mismatch = TrapMismatch(board, expected.vector);
        return mismatch.empty() ? costMismatch : " no trap to " + Oct(expected.vector) + ":" + mismatch;
    }
    case Expected::WrongAddressing: {
        const std::string mismatch = TrapMismatch(board, 004);
        return mismatch.empty() ? "" : " no trap to 04:" + mismatch;
    }
    case Expected::Wait:
        return pc == kCode ? costMismatch : " PC " + Oct(pc) + ", not waiting";
    case Expected::Normal:
        for (uint16_t vector : kTrapVectors) {
            if (pc != Handler(vector)) continue;
            if (vector == 004 && MayWriteThroughTheInstructionWord(w)) return "";
            if (vector == 014 && MayLoadTraceBit(w)) return ticks == expected.ticks + 200 ? "" : costMismatch;
            return " trapped to " + Oct(vector);
        }
        return costMismatch;
    }
    return "";
}

TEST(InstructionSweepTest, EveryWordEndsInItsEffectOrItsTrap)
{
    int failures = 0;
    std::string report;
    for (uint32_t word = 0; word < 0x10000; ++word) {
        const uint16_t w = static_cast<uint16_t>(word);
        CMotherboard board;
        Prepare(board, w);

        std::string problem;
        try {
            const int units = board.Step();
            problem = Check(board, w, units * uint64_t{75} + board.Cpu().GetTicks());
        } catch (const CExceptionHalt& fault) {
            problem = std::string(" fault escaped the step: ") + fault.Message() + " at " + Oct(fault.Address());
        }
        // Whatever the word left behind, the machine runs on.
        board.Run();
        board.RunSlice(2);

        if (!problem.empty() && ++failures <= 40) report += Oct(w) + ":" + problem + "\n";
    }
    EXPECT_EQ(failures, 0) << report;
}

}  // namespace
}  // namespace tervane
