/*
 * Turns instruction words into the mnemonic and argument text that the debug view and the code
 * listing show. Disassemble reads the first word through a WordReader and looks it up in the
 * instruction table. It then lets a COperandReader decode the operand fields, source before
 * destination; each field that needs an extra word appends it to the result's words and moves past
 * it. The listing functions lay out one line per instruction and step the address by each
 * instruction's length, so a listing follows the code stream rather than fixed strides.
 */
#include "debugger/Disassembler.h"

#include <algorithm>
#include <cstdio>

#include "machine/InstructionLength.h"
#include "machine/InstructionSet.h"
#include "machine/Motherboard.h"

namespace tervane {

namespace {

// The disassembler's operand formats; mnemonics and register names come from the
// instruction table.

// By addressing mode, for R0..SP: %s is the register name, %o the index word.
constexpr const char* kOperandFormats[8] = {"%s", "(%s)", "(%s)+", "@(%s)+", "-(%s)", "@-(%s)", "%o(%s)", "@%o(%s)"};
// By addressing mode, for PC: %o is the immediate or absolute word, or the relative target.
constexpr const char* kPcOperandFormats[8] = {"PC", "(PC)", "#%o", "@#%o", "-(PC)", "@-(PC)", "%o", "@%o"};

// ---------------------------------------------------------------------------------------

template <typename... Args>
std::string Format(const char* format, Args... args)
{
    // snprintf truncates anything longer than 63 characters and terminates the buffer, so the
    // returned string holds at most 63 characters.
    char text[64];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// unsigned{value} gives the unsigned int that %o expects instead of passing a uint16_t through the
// variadic call.
std::string Octal(uint16_t value) { return Format("%o", unsigned{value}); }

// Decodes operands in order, taking their extra words from the words after the instruction.
class COperandReader {
public:
    // Extra words start at the word after the instruction, and the result is shared, so each
    // operand's extra word lands in the next free slot of words and raises length.
    COperandReader(uint16_t address, const WordReader& read, DisassembledInstruction& instruction)
        : m_next(static_cast<uint16_t>(address + 2)), m_read(read), m_instruction(instruction)
    {
    }

    std::string Operand(unsigned field)
    {
        // An operand field is 6 bits, with the mode in bits 3..5 and the register in bits 0..2;
        // for example, 037 gives mode 3 and register 7, which shows as "@#" and the word.
        const unsigned mode = (field >> 3) & 7;
        const unsigned reg = field & 7;
        // Without an extra word, PC operands use fixed text and the other registers fill their
        // name into the mode's format.
        if (!OperandHasExtraWord(field)) {
            return reg == 7 ? kPcOperandFormats[mode] : Format(kOperandFormats[mode], kRegisterNames[reg]);
        }
        const uint16_t wordAddress = m_next;
        const uint16_t word = m_read(wordAddress);
        // length starts at 1, so the first extra word read goes to words[1] and a second to
        // words[2]; the order of the Operand calls decides which is which.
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

    const InstructionForm* form = FindInstruction(word);
    // A word the table does not know shows as the data mnemonic with the word in octal, and length
    // stays 1.
    if (!form) {
        result.mnemonic = kDataMnemonic;
        result.arguments = Octal(word);
        return result;
    }

    result.mnemonic = form->mnemonic;
    COperandReader operands(address, read, result);
    // Bits 6..8 hold the register of the register-first operand forms; the name is read once for
    // both of them.
    const char* registerName = kRegisterNames[(word >> 6) & 7];
    switch (form->operands) {
    case OperandKind::None:
        break;
    case OperandKind::Register:
        result.arguments = kRegisterNames[word & 7];
        break;
    case OperandKind::Destination:
        result.arguments = operands.Operand(word & 077);
        break;
    case OperandKind::Branch:
        // The low byte is a signed count of words from the next instruction: 0377 is -1, so a
        // branch at 001000 with that byte targets 001000 itself.
        result.arguments = Octal(static_cast<uint16_t>(address + 2 + 2 * static_cast<int8_t>(word & 0377)));
        break;
    case OperandKind::TrapNumber:
        result.arguments = Octal(word & 0377);
        break;
    case OperandKind::RegisterDestination:
        result.arguments = std::string(registerName) + "," + operands.Operand(word & 077);
        break;
    case OperandKind::RegisterTarget: {
        // The 6-bit field counts words backward from the next instruction: at 001000 with field 3,
        // the target is 001002 - 6 = 000774.
        const uint16_t target = static_cast<uint16_t>(address + 2 - 2 * (word & 077));
        result.arguments = std::string(registerName) + "," + Octal(target);
        break;
    }
    case OperandKind::SourceDestination: {
        // The source is decoded first, so its extra word is read before the destination's,
        // matching their order in memory.
        const std::string source = operands.Operand((word >> 6) & 077);
        result.arguments = source + "," + operands.Operand(word & 077);
        break;
    }
    }
    return result;
}

WordReader MachineWordReader(const CMotherboard& machine)
{
    // The lambda holds a reference to machine, so the reader must not be used after that machine
    // is destroyed.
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
        // Pads to the column width but always leaves at least one blank after the text, so an
        // overlong field pushes later columns right instead of running into them.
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
        // Steps by the instruction's length in words; the 16-bit cast wraps the address from
        // 0177776 to 0.
        address = static_cast<uint16_t>(address + 2 * instruction.length);
    }
    return lines;
}

}  // namespace tervane
