#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tervane {

class CMotherboard;

// Reads one word of emulated memory for the disassembler; it must have no side effect.
using WordReader = std::function<uint16_t(uint16_t address)>;

// One instruction as the debug view and the code listing show it.
struct DisassembledInstruction {
    std::string mnemonic;
    std::string arguments;            // empty for instructions without operands
    std::array<uint16_t, 3> words{};  // the first word, the source's extra word, the destination's
    int length = 1;                   // in words: 1, 2 or 3
};

// Disassembles the instruction at address; extra words are read from the following
// addresses, wrapping at the end of the address space. Numbers are octal without leading
// zeros; words that are no instruction of the processor show as WORD.
DisassembledInstruction Disassemble(uint16_t address, const WordReader& read);

// Reads the machine's memory image without touching its devices.
WordReader MachineWordReader(const CMotherboard& machine);

// The code listing's columns: the address ("0100000  |") and the instruction's words
// ("  |012737   000001   177714").
std::string FormatListingAddress(uint16_t address);
std::string FormatListingWords(const DisassembledInstruction& instruction);
// One line of the code listing in fixed columns: address, mnemonic, arguments, words.
std::string FormatListingLine(uint16_t address, const DisassembledInstruction& instruction);
// The code listing of count instructions from address on.
std::vector<std::string> FormatListing(uint16_t address, int count, const WordReader& read);

}  // namespace tervane
