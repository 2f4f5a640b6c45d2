// The instruction table against the processor's own decoding: every word it names is
// executed as the operation it says, and every word the processor executes as a named
// operation has its entry.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "machine/CpuDecode.h"
#include "machine/InstructionSet.h"
#include "support/TestMachine.h"

namespace tervane {
namespace {

using test::Oct;

TEST(InstructionSetTest, AgreesWithTheProcessorForEveryWord)
{
    for (uint32_t w = 0; w < 0x10000; ++w) {
        const uint16_t word = static_cast<uint16_t>(w);
        const Op op = DecodeInstruction(word);
        const InstructionForm* form = FindInstruction(word);
        if (form) {
            ASSERT_EQ(word & form->Mask(), form->opcode) << Oct(word);
            ASSERT_EQ(form->op, op) << Oct(word) << " " << form->mnemonic;
        } else {
            // Only traps to 010, the reserved HALTs and unnamed condition-code combinations are data.
            const bool reservedHalt = op == Op::Halt && word != 0;
            ASSERT_TRUE(op == Op::Illegal || reservedHalt || op == Op::ClearFlags || op == Op::SetFlags) << Oct(word);
        }
    }
}

TEST(InstructionSetTest, MnemonicsAreUniqueAndFoundByName)
{
    std::set<std::string> seen;
    for (const InstructionForm& form : InstructionSet()) {
        EXPECT_TRUE(seen.insert(form.mnemonic).second) << form.mnemonic;
        EXPECT_EQ(FindInstruction(std::string_view(form.mnemonic)), &form);
        EXPECT_EQ(FindInstruction(form.opcode), &form);
    }
    EXPECT_EQ(FindInstruction(std::string_view("MUL")), nullptr);
    EXPECT_EQ(FindInstruction(std::string_view("mov")), nullptr);
}

}  // namespace
}  // namespace tervane
