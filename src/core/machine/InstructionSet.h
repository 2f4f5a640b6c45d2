#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "machine/CpuDecode.h"

namespace tervane {

// How an instruction's operands are written, in the disassembler's text and in assembly source.
enum class OperandKind : uint8_t {
    None,                 // no operands
    Register,             // RTS: the register of bits 2-0
    Destination,          // the operand of bits 5-0; MARK's number is written this way too
    Branch,               // a target within the signed word offset of the low byte
    TrapNumber,           // EMT, TRAP: the number in the low byte
    RegisterDestination,  // the register of bits 8-6, then the operand of bits 5-0
    RegisterTarget,       // SOB: the register of bits 8-6, then a target back by bits 5-0 words
    SourceDestination,    // the operand of bits 11-6, then the operand of bits 5-0
};

// The bits of an instruction word that its operands fill.
constexpr uint16_t OperandBits(OperandKind kind)
{
    switch (kind) {
    case OperandKind::None: return 0;
    case OperandKind::Register: return 07;
    case OperandKind::Destination: return 077;
    case OperandKind::Branch: case OperandKind::TrapNumber: return 0377;
    case OperandKind::RegisterDestination: case OperandKind::RegisterTarget: return 0777;
    case OperandKind::SourceDestination: return 07777;
    }
    return 0;
}

// One instruction of the processor: its mnemonic, the word with every operand field zero,
// how its operands are written, and what the processor does with it.
struct InstructionForm {
    const char* mnemonic;
    uint16_t opcode;
    OperandKind operands;
    Op op;

    uint16_t Mask() const { return static_cast<uint16_t>(~OperandBits(operands)); }
};

// The one table of instructions that the disassembler and the assembler both read. Words
// that no entry matches (reserved codes, unnamed condition-code combinations) are data.
std::span<const InstructionForm> InstructionSet();

// The entry whose words include this one; none for data.
const InstructionForm* FindInstruction(uint16_t word);
// The entry of an upper-case mnemonic; none for an unknown one.
const InstructionForm* FindInstruction(std::string_view mnemonic);

// Register names by number, R6 and R7 as SP and PC.
extern const char* const kRegisterNames[8];
// The mnemonic of a word that is no instruction.
constexpr const char* kDataMnemonic = "WORD";

}  // namespace tervane
