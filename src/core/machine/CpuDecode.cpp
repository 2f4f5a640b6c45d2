#include "machine/CpuDecode.h"

namespace tervane {

namespace {

// Follows the processor's own dispatch order, which settles the overlapping ranges:
// the low words through a direct table, then the high byte (branches, EMT, TRAP), then
// RTS, then the high ten bits, the single-operand group, the high seven bits, and the
// double-operand group; everything left traps to 010.
Op DecodeInOrder(uint16_t w)
{
    if (w < 0300) {
        switch (w) {
        case 0: return Op::Halt;
        case 1: return Op::Wait;
        case 2: return Op::Rti;
        case 3: return Op::Bpt;
        case 4: return Op::Iot;
        case 5: return Op::Reset;
        case 6: return Op::Rtt;
        default: break;
        }
        if (w >= 010 && w <= 017) return Op::Halt;
        if (w >= 0240) return (w & 020) ? Op::SetFlags : Op::ClearFlags;
        if (w >= 0100 && w <= 0177) return Op::Jmp;
        if (w >= 0200 && w <= 0207) return Op::Rts;
        return Op::Illegal;
    }

    static constexpr Op kByHighByte[] = {
        Op::Illegal, Op::Br,  Op::Bne, Op::Beq,  Op::Bge, Op::Blt, Op::Bgt, Op::Ble,
        Op::Bpl,     Op::Bmi, Op::Bhi, Op::Blos, Op::Bvc, Op::Bvs, Op::Bcc, Op::Bcs,
    };
    const unsigned highByte = w >> 8;
    if (highByte >= 001 && highByte <= 007) return kByHighByte[highByte];
    if (highByte >= 0200 && highByte <= 0207) return kByHighByte[highByte - 0200 + 8];
    if (highByte == 0210) return Op::Emt;
    if (highByte == 0211) return Op::Trap;

    switch (w >> 6) {  // the high ten bits
    case 00003: return Op::Swab;
    case 00064: return Op::Mark;
    case 00067: return Op::Sxt;
    case 01064: return Op::Mtps;
    case 01067: return Op::Mfps;
    default: break;
    }

    static constexpr Op kSingleOperand[] = {
        Op::Clr, Op::Com, Op::Inc, Op::Dec, Op::Neg, Op::Adc,
        Op::Sbc, Op::Tst, Op::Ror, Op::Rol, Op::Asr, Op::Asl,
    };
    static constexpr Op kSingleOperandByte[] = {
        Op::ClrB, Op::ComB, Op::IncB, Op::DecB, Op::NegB, Op::AdcB,
        Op::SbcB, Op::TstB, Op::RorB, Op::RolB, Op::AsrB, Op::AslB,
    };
    const unsigned group = (w >> 6) & 0777;
    if (group >= 050 && group <= 063) {
        return (w & 0100000) ? kSingleOperandByte[group - 050] : kSingleOperand[group - 050];
    }

    switch (w >> 9) {  // the high seven bits
    case 0004: return Op::Jsr;
    case 0074: return Op::Xor;
    case 0077: return Op::Sob;
    default: break;
    }

    static constexpr Op kDoubleOperand[] = {Op::Illegal, Op::Mov, Op::Cmp, Op::Bit,
                                            Op::Bic,     Op::Bis, Op::Add, Op::Illegal};
    static constexpr Op kDoubleOperandByte[] = {Op::Illegal, Op::MovB, Op::CmpB, Op::BitB,
                                                Op::BicB,    Op::BisB, Op::Sub,  Op::Illegal};
    const unsigned code = (w >> 12) & 07;
    return (w & 0100000) ? kDoubleOperandByte[code] : kDoubleOperand[code];
}

std::array<Op, 0x10000> BuildDecodeTable()
{
    std::array<Op, 0x10000> table{};
    for (unsigned w = 0; w < table.size(); ++w) table[w] = DecodeInOrder(static_cast<uint16_t>(w));
    return table;
}

}  // namespace

const std::array<Op, 0x10000> detail::kDecodeTable = BuildDecodeTable();

}  // namespace tervane
