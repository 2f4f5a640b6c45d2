#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tervane {

// What an instruction word does, resolved once for all 65,536 words so that Execute
// dispatches on one table lookup.
enum class Op : uint8_t {
    Halt,     // HALT and the reserved 000010..000017: trap to 04
    Wait,
    Rti,
    Bpt,
    Iot,
    Reset,
    Rtt,
    Illegal,  // trap to 010
    Jmp,
    Rts,
    ClearFlags,
    SetFlags,
    Swab,
    Br, Bne, Beq, Bge, Blt, Bgt, Ble,
    Bpl, Bmi, Bhi, Blos, Bvc, Bvs, Bcc, Bcs,
    Jsr,
    Clr, Com, Inc, Dec, Neg, Adc, Sbc, Tst, Ror, Rol, Asr, Asl,
    Mark,
    Sxt,
    Mov, Cmp, Bit, Bic, Bis, Add,
    Xor,
    Sob,
    Emt,
    Trap,
    ClrB, ComB, IncB, DecB, NegB, AdcB, SbcB, TstB, RorB, RolB, AsrB, AslB,
    Mtps,
    Mfps,
    MovB, CmpB, BitB, BicB, BisB,
    Sub,
};
// Sub is the last operation.
constexpr size_t kOpCount = static_cast<size_t>(Op::Sub) + 1;

namespace detail {
extern const std::array<Op, 0x10000> kDecodeTable;
}

// The operation of an instruction word.
inline Op DecodeInstruction(uint16_t instruction) { return detail::kDecodeTable[instruction]; }

}  // namespace tervane
