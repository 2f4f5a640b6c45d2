// The assembler against the disassembler: for every instruction word, assembling the
// disassembler's text at the same address gives the same words back.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "assembler/Assembler.h"
#include "debugger/Disassembler.h"
#include "support/TestMachine.h"

namespace tervane {
namespace {

using test::Oct;

// Where the instruction word is placed, and the two words that follow it; any extra operand word
// the disassembler reads comes from here, so operands and relative targets vary between the
// instances.
struct Surroundings {
    uint16_t address;
    uint16_t words[2];  // the words after the instruction, for its operands
};

void PrintTo(const Surroundings& s, std::ostream* os)
{
    *os << "at " << Oct(s.address) << " before " << Oct(s.words[0]) << " " << Oct(s.words[1]);
}

class RoundTripTest : public ::testing::TestWithParam<Surroundings> {};

TEST_P(RoundTripTest, EveryWordAssemblesBackFromItsDisassembly)
{
    const Surroundings& around = GetParam();
    const WordReader read = [&](uint16_t address) -> uint16_t {
        // The offset is cast to uint16_t before halving so that it stays small when the words run
        // past 0177776 to 0. Index 0 is the instruction word itself, which withWord supplies;
        // indexes 1 and 2 are the following words.
        const int index = static_cast<uint16_t>(address - around.address) / 2;
        return index == 0 ? 0 : around.words[index - 1];
    };
    int failures = 0;
    // The loop ends once 10 failures are recorded, so at most 10 mismatches are reported per
    // instance.
    for (uint32_t w = 0; w < 0x10000 && failures < 10; ++w) {
        const uint16_t word = static_cast<uint16_t>(w);
        const WordReader withWord = [&](uint16_t address) { return address == around.address ? word : read(address); };
        const DisassembledInstruction instruction = Disassemble(around.address, withWord);
        const std::string text = instruction.mnemonic + " " + instruction.arguments;
        // The ". =" line puts the location counter at the same address, so PC-relative operands
        // and branch offsets come out as the same words.
        const AssemblyResult result = Assemble(". = " + Oct(around.address) + "\n" + text + "\n");

        std::vector<uint8_t> expected;
        // The expected image is little-endian, low byte first: 012737 gives 0337 then 025.
        for (int i = 0; i < instruction.length; ++i) {
            expected.push_back(static_cast<uint8_t>(instruction.words[i] & 0377));
            expected.push_back(static_cast<uint8_t>(instruction.words[i] >> 8));
        }
        // The start address is compared as well as the bytes, so text that assembles to the right
        // words at the wrong place still fails.
        const bool same = result.Succeeded() && result.address == around.address && result.image == expected;
        if (!same) {
            ++failures;
            ADD_FAILURE() << Oct(word) << " \"" << text << "\" "
                          << (result.errors.empty() ? "gives other words" : result.errors[0].message);
        }
    }
}

// Low memory, the start of the upper half with the extreme operand values 0 and 0177777, and the
// top page, where relative targets and the words after the instruction wrap past 0177776.
INSTANTIATE_TEST_SUITE_P(Words, RoundTripTest,
                         ::testing::Values(Surroundings{01000, {0123456, 0107070}},
                                           Surroundings{0100000, {0, 0177777}},
                                           Surroundings{0177000, {0177776, 2}}));

}  // namespace
}  // namespace tervane
