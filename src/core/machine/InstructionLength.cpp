/*
 * Measures an instruction and classifies it for stepping from its first word alone. The word is
 * decoded through the shared table, then its 6-bit source and destination fields decide how many
 * extra words follow. Double-operand operations count both fields, single-operand ones count only
 * the destination, and all others are one word.
 */
#include "machine/InstructionLength.h"

#include "machine/CpuDecode.h"

namespace tervane {

namespace {

uint16_t OperandExtraBytes(unsigned field) { return OperandHasExtraWord(field) ? 2 : 0; }

}  // namespace

bool OperandHasExtraWord(unsigned field)
{
    const unsigned mode = (field >> 3) & 7;
    const unsigned reg = field & 7;
    // Modes 6 and 7 carry an index word, and modes 2 and 3 through PC carry an immediate or
    // absolute word. Example: MOV #5,R0 is 012700; source field 027 gives mode 2 and register 7,
    // so the length is 4.
    return mode >= 6 || ((mode == 2 || mode == 3) && reg == 7);
}

uint16_t GetInstructionLength(uint16_t instruction)
{
    const unsigned source = (instruction >> 6) & 077;
    const unsigned destination = instruction & 077;
    switch (DecodeInstruction(instruction)) {
    case Op::Mov: case Op::Cmp: case Op::Bit: case Op::Bic: case Op::Bis: case Op::Add: case Op::Sub:
    case Op::MovB: case Op::CmpB: case Op::BitB: case Op::BicB: case Op::BisB:
        return static_cast<uint16_t>(2 + OperandExtraBytes(source) + OperandExtraBytes(destination));
    case Op::Jmp: case Op::Swab: case Op::Sxt: case Op::Mtps: case Op::Mfps: case Op::Jsr: case Op::Xor:
    case Op::Clr: case Op::Com: case Op::Inc: case Op::Dec: case Op::Neg: case Op::Adc:
    case Op::Sbc: case Op::Tst: case Op::Ror: case Op::Rol: case Op::Asr: case Op::Asl:
    case Op::ClrB: case Op::ComB: case Op::IncB: case Op::DecB: case Op::NegB: case Op::AdcB:
    case Op::SbcB: case Op::TstB: case Op::RorB: case Op::RolB: case Op::AsrB: case Op::AslB:
        return static_cast<uint16_t>(2 + OperandExtraBytes(destination));
    default:
        return 2;
    }
}

bool IsCallInstruction(uint16_t instruction)
{
    switch (DecodeInstruction(instruction)) {
    case Op::Bpt: case Op::Iot: case Op::Emt: case Op::Trap: case Op::Jsr: case Op::Sob:
        return true;
    default:
        return false;
    }
}

}  // namespace tervane
