/*
 * Lists each assembler form with its base opcode, operand kind and the operation it decodes to. It
 * answers two lookups over that list: by instruction word, through an index of all 65,536 words
 * built on first use, and by mnemonic, through a linear search. The table's order matters to both,
 * since the index keeps the last form written for a word and the mnemonic search returns the first
 * match.
 */
#include "machine/InstructionSet.h"

#include <array>

namespace tervane {

namespace {

using K = OperandKind;

// The table covers fewer words than the decoder: 000010..000017 decode as Halt, but no form lists
// them, so FindInstruction(word) returns null for them. BHIS and BLO carry Op::Bcc and Op::Bcs.
constexpr InstructionForm kInstructions[] = {
    // Words without operands; the other condition-code combinations are data.
    {"HALT", 000000, K::None, Op::Halt},
    {"WAIT", 000001, K::None, Op::Wait},
    {"RTI", 000002, K::None, Op::Rti},
    {"BPT", 000003, K::None, Op::Bpt},
    {"IOT", 000004, K::None, Op::Iot},
    {"RESET", 000005, K::None, Op::Reset},
    {"RTT", 000006, K::None, Op::Rtt},
    {"NOP", 000240, K::None, Op::ClearFlags},
    {"CLC", 000241, K::None, Op::ClearFlags},
    {"CLV", 000242, K::None, Op::ClearFlags},
    {"CLZ", 000244, K::None, Op::ClearFlags},
    {"CLN", 000250, K::None, Op::ClearFlags},
    {"CCC", 000257, K::None, Op::ClearFlags},
    {"NOP260", 000260, K::None, Op::SetFlags},
    {"SEC", 000261, K::None, Op::SetFlags},
    {"SEV", 000262, K::None, Op::SetFlags},
    {"SEZ", 000264, K::None, Op::SetFlags},
    {"SEN", 000270, K::None, Op::SetFlags},
    {"SCC", 000277, K::None, Op::SetFlags},
    {"RTS", 000200, K::Register, Op::Rts},
    {"JMP", 000100, K::Destination, Op::Jmp},
    {"SWAB", 000300, K::Destination, Op::Swab},
    {"MARK", 006400, K::Destination, Op::Mark},
    {"SXT", 006700, K::Destination, Op::Sxt},
    {"MTPS", 0106400, K::Destination, Op::Mtps},
    {"MFPS", 0106700, K::Destination, Op::Mfps},
    {"CLR", 005000, K::Destination, Op::Clr},
    {"COM", 005100, K::Destination, Op::Com},
    {"INC", 005200, K::Destination, Op::Inc},
    {"DEC", 005300, K::Destination, Op::Dec},
    {"NEG", 005400, K::Destination, Op::Neg},
    {"ADC", 005500, K::Destination, Op::Adc},
    {"SBC", 005600, K::Destination, Op::Sbc},
    {"TST", 005700, K::Destination, Op::Tst},
    {"ROR", 006000, K::Destination, Op::Ror},
    {"ROL", 006100, K::Destination, Op::Rol},
    {"ASR", 006200, K::Destination, Op::Asr},
    {"ASL", 006300, K::Destination, Op::Asl},
    {"CLRB", 0105000, K::Destination, Op::ClrB},
    {"COMB", 0105100, K::Destination, Op::ComB},
    {"INCB", 0105200, K::Destination, Op::IncB},
    {"DECB", 0105300, K::Destination, Op::DecB},
    {"NEGB", 0105400, K::Destination, Op::NegB},
    {"ADCB", 0105500, K::Destination, Op::AdcB},
    {"SBCB", 0105600, K::Destination, Op::SbcB},
    {"TSTB", 0105700, K::Destination, Op::TstB},
    {"RORB", 0106000, K::Destination, Op::RorB},
    {"ROLB", 0106100, K::Destination, Op::RolB},
    {"ASRB", 0106200, K::Destination, Op::AsrB},
    {"ASLB", 0106300, K::Destination, Op::AslB},
    {"BR", 000400, K::Branch, Op::Br},
    {"BNE", 001000, K::Branch, Op::Bne},
    {"BEQ", 001400, K::Branch, Op::Beq},
    {"BGE", 002000, K::Branch, Op::Bge},
    {"BLT", 002400, K::Branch, Op::Blt},
    {"BGT", 003000, K::Branch, Op::Bgt},
    {"BLE", 003400, K::Branch, Op::Ble},
    {"BPL", 0100000, K::Branch, Op::Bpl},
    {"BMI", 0100400, K::Branch, Op::Bmi},
    {"BHI", 0101000, K::Branch, Op::Bhi},
    {"BLOS", 0101400, K::Branch, Op::Blos},
    {"BVC", 0102000, K::Branch, Op::Bvc},
    {"BVS", 0102400, K::Branch, Op::Bvs},
    {"BHIS", 0103000, K::Branch, Op::Bcc},
    {"BLO", 0103400, K::Branch, Op::Bcs},
    {"EMT", 0104000, K::TrapNumber, Op::Emt},
    {"TRAP", 0104400, K::TrapNumber, Op::Trap},
    {"JSR", 004000, K::RegisterDestination, Op::Jsr},
    {"XOR", 074000, K::RegisterDestination, Op::Xor},
    {"SOB", 077000, K::RegisterTarget, Op::Sob},
    {"MOV", 010000, K::SourceDestination, Op::Mov},
    {"CMP", 020000, K::SourceDestination, Op::Cmp},
    {"BIT", 030000, K::SourceDestination, Op::Bit},
    {"BIC", 040000, K::SourceDestination, Op::Bic},
    {"BIS", 050000, K::SourceDestination, Op::Bis},
    {"ADD", 060000, K::SourceDestination, Op::Add},
    {"MOVB", 0110000, K::SourceDestination, Op::MovB},
    {"CMPB", 0120000, K::SourceDestination, Op::CmpB},
    {"BITB", 0130000, K::SourceDestination, Op::BitB},
    {"BICB", 0140000, K::SourceDestination, Op::BicB},
    {"BISB", 0150000, K::SourceDestination, Op::BisB},
    {"SUB", 0160000, K::SourceDestination, Op::Sub},
};

constexpr uint8_t kNoInstruction = 0xFF;
// Entry indices must fit in a byte and stay below the marker, so the table can hold at most 254
// forms.
static_assert(std::size(kInstructions) < kNoInstruction);

// The entry of every word, found once.
std::array<uint8_t, 0x10000> BuildWordIndex()
{
    // A std::array of bytes starts uninitialised, so every word is marked as having no form before
    // the forms are written.
    std::array<uint8_t, 0x10000> index;
    index.fill(kNoInstruction);
    for (size_t i = 0; i < std::size(kInstructions); ++i) {
        const InstructionForm& form = kInstructions[i];
        // Each form claims the words opcode|field, for field from 0 up to its kind's OperandBits,
        // so a form whose kind gives 077 covers 0100 words. Where two forms' words meet, the one
        // later in the table overwrites the earlier.
        const unsigned count = OperandBits(form.operands) + 1u;
        for (unsigned field = 0; field < count; ++field) index[form.opcode | field] = static_cast<uint8_t>(i);
    }
    return index;
}

}  // namespace

// Indexed by register number; 6 and 7 are named SP and PC, matching CCpu::kSP and CCpu::kPC.
const char* const kRegisterNames[8] = {"R0", "R1", "R2", "R3", "R4", "R5", "SP", "PC"};

// The span views the static table, so it stays valid for the program's whole run.
std::span<const InstructionForm> InstructionSet() { return kInstructions; }

const InstructionForm* FindInstruction(uint16_t word)
{
    // Built on the first call only; a function-local static is initialised once even if several
    // threads call together.
    static const std::array<uint8_t, 0x10000> index = BuildWordIndex();
    const uint8_t entry = index[word];
    return entry == kNoInstruction ? nullptr : &kInstructions[entry];
}

const InstructionForm* FindInstruction(std::string_view mnemonic)
{
    // Compares the whole text case-sensitively, so a lower-case or padded mnemonic finds nothing
    // and yields null.
    for (const InstructionForm& form : kInstructions) {
        if (mnemonic == form.mnemonic) return &form;
    }
    return nullptr;
}

}  // namespace tervane
