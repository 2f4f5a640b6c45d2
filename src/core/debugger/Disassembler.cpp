#include "debugger/Disassembler.h"

#include <algorithm>
#include <cstdio>

#include "machine/CpuDecode.h"
#include "machine/InstructionLength.h"
#include "machine/Motherboard.h"

namespace tervane {

namespace {

// ---------------------------------------------------------------------------------------
// The disassembler's texts: every mnemonic, register name and operand format it shows.

constexpr const char* kRegisterNames[8] = {"R0", "R1", "R2", "R3", "R4", "R5", "SP", "PC"};

// By addressing mode, for R0..SP: %s is the register name, %o the index word.
constexpr const char* kOperandFormats[8] = {"%s", "(%s)", "(%s)+", "@(%s)+", "-(%s)", "@-(%s)", "%o(%s)", "@%o(%s)"};
// By addressing mode, for PC: %o is the immediate or absolute word, or the relative target.
constexpr const char* kPcOperandFormats[8] = {"PC", "(PC)", "#%o", "@#%o", "-(PC)", "@-(PC)", "%o", "@%o"};

constexpr const char* kByteSuffix = "B";
constexpr const char* kDataMnemonic = "WORD";

// Words that are an instruction without operands on their own; other condition-code
// combinations and the reserved codes beside them are data.
struct FixedCode {
    uint16_t word;
    const char* mnemonic;
};
constexpr FixedCode kFixedCodes[] = {
    {000000, "HALT"}, {000001, "WAIT"}, {000002, "RTI"},    {000003, "BPT"}, {000004, "IOT"},
    {000005, "RESET"}, {000006, "RTT"}, {000240, "NOP"},    {000241, "CLC"}, {000242, "CLV"},
    {000244, "CLZ"},  {000250, "CLN"},  {000257, "CCC"},    {000260, "NOP260"}, {000261, "SEC"},
    {000262, "SEV"},  {000264, "SEZ"},  {000270, "SEN"},    {000277, "SCC"},
};

// How an instruction's arguments are shown.
enum class Form {
    Register,             // RTS: the register of bits 2-0
    Destination,          // the operand of bits 5-0
    Branch,               // the target of the signed word offset in the low byte
    TrapNumber,           // the low byte
    RegisterDestination,  // the register of bits 8-6, then the operand of bits 5-0
    RegisterTarget,       // SOB: the register of bits 8-6, then the target back by bits 5-0 words
    SourceDestination,    // the operand of bits 11-6, then the operand of bits 5-0
};

struct Mnemonic {
    Op op;
    Form form;
    const char* text;
    bool byteForm = false;  // the text takes the byte suffix
};
constexpr Mnemonic kMnemonics[] = {
    {Op::Rts, Form::Register, "RTS"},
    {Op::Jmp, Form::Destination, "JMP"},
    {Op::Swab, Form::Destination, "SWAB"},
    {Op::Mark, Form::Destination, "MARK"},
    {Op::Sxt, Form::Destination, "SXT"},
    {Op::Mtps, Form::Destination, "MTPS"},
    {Op::Mfps, Form::Destination, "MFPS"},
    {Op::Clr, Form::Destination, "CLR"},
    {Op::Com, Form::Destination, "COM"},
    {Op::Inc, Form::Destination, "INC"},
    {Op::Dec, Form::Destination, "DEC"},
    {Op::Neg, Form::Destination, "NEG"},
    {Op::Adc, Form::Destination, "ADC"},
    {Op::Sbc, Form::Destination, "SBC"},
    {Op::Tst, Form::Destination, "TST"},
    {Op::Ror, Form::Destination, "ROR"},
    {Op::Rol, Form::Destination, "ROL"},
    {Op::Asr, Form::Destination, "ASR"},
    {Op::Asl, Form::Destination, "ASL"},
    {Op::ClrB, Form::Destination, "CLR", true},
    {Op::ComB, Form::Destination, "COM", true},
    {Op::IncB, Form::Destination, "INC", true},
    {Op::DecB, Form::Destination, "DEC", true},
    {Op::NegB, Form::Destination, "NEG", true},
    {Op::AdcB, Form::Destination, "ADC", true},
    {Op::SbcB, Form::Destination, "SBC", true},
    {Op::TstB, Form::Destination, "TST", true},
    {Op::RorB, Form::Destination, "ROR", true},
    {Op::RolB, Form::Destination, "ROL", true},
    {Op::AsrB, Form::Destination, "ASR", true},
    {Op::AslB, Form::Destination, "ASL", true},
    {Op::Br, Form::Branch, "BR"},
    {Op::Bne, Form::Branch, "BNE"},
    {Op::Beq, Form::Branch, "BEQ"},
    {Op::Bge, Form::Branch, "BGE"},
    {Op::Blt, Form::Branch, "BLT"},
    {Op::Bgt, Form::Branch, "BGT"},
    {Op::Ble, Form::Branch, "BLE"},
    {Op::Bpl, Form::Branch, "BPL"},
    {Op::Bmi, Form::Branch, "BMI"},
    {Op::Bhi, Form::Branch, "BHI"},
    {Op::Blos, Form::Branch, "BLOS"},
    {Op::Bvc, Form::Branch, "BVC"},
    {Op::Bvs, Form::Branch, "BVS"},
    {Op::Bcc, Form::Branch, "BHIS"},
    {Op::Bcs, Form::Branch, "BLO"},
    {Op::Emt, Form::TrapNumber, "EMT"},
    {Op::Trap, Form::TrapNumber, "TRAP"},
    {Op::Jsr, Form::RegisterDestination, "JSR"},
    {Op::Xor, Form::RegisterDestination, "XOR"},
    {Op::Sob, Form::RegisterTarget, "SOB"},
    {Op::Mov, Form::SourceDestination, "MOV"},
    {Op::Cmp, Form::SourceDestination, "CMP"},
    {Op::Bit, Form::SourceDestination, "BIT"},
    {Op::Bic, Form::SourceDestination, "BIC"},
    {Op::Bis, Form::SourceDestination, "BIS"},
    {Op::MovB, Form::SourceDestination, "MOV", true},
    {Op::CmpB, Form::SourceDestination, "CMP", true},
    {Op::BitB, Form::SourceDestination, "BIT", true},
    {Op::BicB, Form::SourceDestination, "BIC", true},
    {Op::BisB, Form::SourceDestination, "BIS", true},
    {Op::Add, Form::SourceDestination, "ADD"},
    {Op::Sub, Form::SourceDestination, "SUB"},
};

// ---------------------------------------------------------------------------------------

template <typename... Args>
std::string Format(const char* format, Args... args)
{
    char text[64];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

std::string Octal(uint16_t value) { return Format("%o", unsigned{value}); }

const FixedCode* FindFixedCode(uint16_t word)
{
    for (const FixedCode& code : kFixedCodes) {
        if (code.word == word) return &code;
    }
    return nullptr;
}

const Mnemonic* FindMnemonic(Op op)
{
    for (const Mnemonic& mnemonic : kMnemonics) {
        if (mnemonic.op == op) return &mnemonic;
    }
    return nullptr;
}

// Decodes operands in order, taking their extra words from the words after the instruction.
class COperandReader {
public:
    COperandReader(uint16_t address, const WordReader& read, DisassembledInstruction& instruction)
        : m_next(static_cast<uint16_t>(address + 2)), m_read(read), m_instruction(instruction)
    {
    }

    std::string Operand(unsigned field)
    {
        const unsigned mode = (field >> 3) & 7;
        const unsigned reg = field & 7;
        if (!OperandHasExtraWord(field)) {
            return reg == 7 ? kPcOperandFormats[mode] : Format(kOperandFormats[mode], kRegisterNames[reg]);
        }
        const uint16_t wordAddress = m_next;
        const uint16_t word = m_read(wordAddress);
        m_instruction.words[m_instruction.length++] = word;
        m_next = static_cast<uint16_t>(m_next + 2);
        if (reg != 7) return Format(kOperandFormats[mode], unsigned{word}, kRegisterNames[reg]);
        // Relative modes show the address the operand refers to.
        const uint16_t value = mode >= 6 ? static_cast<uint16_t>(word + wordAddress + 2) : word;
        return Format(kPcOperandFormats[mode], unsigned{value});
    }

private:
    uint16_t m_next;
    const WordReader& m_read;
    DisassembledInstruction& m_instruction;
};

}  // namespace

DisassembledInstruction Disassemble(uint16_t address, const WordReader& read)
{
    DisassembledInstruction result;
    const uint16_t word = read(address);
    result.words[0] = word;

    if (const FixedCode* code = FindFixedCode(word)) {
        result.mnemonic = code->mnemonic;
        return result;
    }
    const Mnemonic* mnemonic = FindMnemonic(DecodeInstruction(word));
    if (!mnemonic) {
        result.mnemonic = kDataMnemonic;
        result.arguments = Octal(word);
        return result;
    }

    result.mnemonic = mnemonic->text;
    if (mnemonic->byteForm) result.mnemonic += kByteSuffix;
    COperandReader operands(address, read, result);
    const char* registerName = kRegisterNames[(word >> 6) & 7];
    switch (mnemonic->form) {
    case Form::Register:
        result.arguments = kRegisterNames[word & 7];
        break;
    case Form::Destination:
        result.arguments = operands.Operand(word & 077);
        break;
    case Form::Branch:
        result.arguments = Octal(static_cast<uint16_t>(address + 2 + 2 * static_cast<int8_t>(word & 0377)));
        break;
    case Form::TrapNumber:
        result.arguments = Octal(word & 0377);
        break;
    case Form::RegisterDestination:
        result.arguments = std::string(registerName) + "," + operands.Operand(word & 077);
        break;
    case Form::RegisterTarget: {
        const uint16_t target = static_cast<uint16_t>(address + 2 - 2 * (word & 077));
        result.arguments = std::string(registerName) + "," + Octal(target);
        break;
    }
    case Form::SourceDestination: {
        const std::string source = operands.Operand((word >> 6) & 077);
        result.arguments = source + "," + operands.Operand(word & 077);
        break;
    }
    }
    return result;
}

WordReader MachineWordReader(const CMotherboard& machine)
{
    return [&machine](uint16_t address) { return machine.PeekWord(address); };
}

std::string FormatListingAddress(uint16_t address) { return Format("%07o  |", unsigned{address}); }

std::string FormatListingWords(const DisassembledInstruction& instruction)
{
    std::string text = Format("  |%06o", unsigned{instruction.words[0]});
    for (int i = 1; i < instruction.length; ++i) text += Format("   %06o", unsigned{instruction.words[i]});
    return text;
}

std::string FormatListingLine(uint16_t address, const DisassembledInstruction& instruction)
{
    // The printed page puts the columns at 1/8, 2/8, 3/8 and 5/8 of its width; a text line
    // keeps those proportions with 12 characters to the eighth, wide enough for the longest
    // argument text.
    constexpr size_t kEighth = 12;
    const auto padded = [](std::string text, size_t width) {
        text.resize(std::max(width, text.size() + 1), ' ');
        return text;
    };
    return padded(FormatListingAddress(address), kEighth) + padded(instruction.mnemonic, kEighth) +
           padded(instruction.arguments, 2 * kEighth) + FormatListingWords(instruction);
}

std::vector<std::string> FormatListing(uint16_t address, int count, const WordReader& read)
{
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
        const DisassembledInstruction instruction = Disassemble(address, read);
        lines.push_back(FormatListingLine(address, instruction));
        address = static_cast<uint16_t>(address + 2 * instruction.length);
    }
    return lines;
}

}  // namespace tervane
