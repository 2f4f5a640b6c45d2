// The monitor ROM as the debugger lists it: its start (a jump over the table of its entry
// addresses, which shows as branches and data) and its command loop, which reads a key
// through EMT 6 and dispatches on the letters M, L, S, T and P.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "debugger/Disassembler.h"
#include "machine/CpuDecode.h"
#include "machine/InstructionLength.h"
#include "machine/Motherboard.h"
#include "support/TestMachine.h"
#include "support/TestPaths.h"
#include "support/TestRomLocator.h"

namespace tervane {
namespace {

using test::Oct;

class MonitorListingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The locator is attached before LoadRoms so that the load can find the images under
        // test::RomDir().
        TERVANE_REQUIRE_ROMS();
        m_board.AttachRomLocator(&m_roms);
        m_board.LoadRoms();
        // The first word is checked once here so that a wrong or absent image fails with one
        // message, not in every listing below.
        ASSERT_EQ(Oct(m_board.PeekWord(0100000)), Oct(000167)) << "the monitor starts with a JMP";
    }

    // Formats count instructions from address and reads memory through the board. Each string
    // holds the address, the mnemonic, the operands and the raw octal words, as the expected
    // tables show.
    std::vector<std::string> Listing(uint16_t address, int count) const
    {
        return FormatListing(address, count, MachineWordReader(m_board));
    }

    // m_roms is declared before m_board. It is therefore built first and destroyed last, so the
    // pointer handed to AttachRomLocator outlives the board that holds it.
    test::CTestRomLocator m_roms{test::RomDir()};
    CMotherboard m_board;
};

// The words after the JMP are an address table, and the disassembler decodes each one as an
// instruction. Worked examples: JMP 000167 is PC-relative, so its target is 0100004 + 000254 =
// 0100260. BMI 100742 has the offset byte 0342, which is -036 words or -074 bytes, so its target
// is 0100006 - 074 = 077712. Words it prints as WORD keep their raw value.
TEST_F(MonitorListingTest, Start)
{
    const std::vector<std::string> expected = {
        "0100000  |  JMP         100260                    |000167   000254",
        "0100004  |  BMI         77712                     |100742",
        "0100006  |  BHI         100030                    |101010",
        "0100010  |  BLOS        77662                     |101724",
        "0100012  |  BVC         100024                    |102004",
        "0100014  |  BPL         100316                    |100140",
        "0100016  |  BVC         77510                     |102234",
        "0100020  |  WORD        107050                    |107050",
        "0100022  |  WORD        107106                    |107106",
        "0100024  |  WORD        107272                    |107272",
        "0100026  |  WORD        107502                    |107502",
        "0100030  |  WORD        107612                    |107612",
        "0100032  |  WORD        107776                    |107776",
        "0100034  |  MOVB        R3,(R0)                   |110310",
        "0100036  |  MOVB        117462(R0),@117474(SP)    |116076   117462   117474",
        "0100044  |  MOVB        @117704(R5),117722(SP)    |117566   117704   117722",
        "0100052  |  SUB         R0,R0                     |160000",
        "0100054  |  SUB         R0,R4                     |160004",
        "0100056  |  SUB         R0,(R0)                   |160010",
        "0100060  |  SUB         R0,(R4)                   |160014",
    };
    // Twenty rows run from 0100000 to the SUB at 0100060. The three-word MOVBs take up two of the
    // addresses in between.
    EXPECT_EQ(Listing(0100000, 20), expected);
}

// After BIC #240 clears bits 040 and 0200 of the key, lower case folds onto upper case: 0155
// becomes 0115, the M compared first. JSR PC,100140 at 0100264 adds its offset to the next
// address: 0100270 + 177650 wraps to 0100140. Keys below L branch to 0100432 through BLO.
TEST_F(MonitorListingTest, CommandLoop)
{
    const std::vector<std::string> expected = {
        "0100260  |  MOV         #1000,SP                  |012706   001000",
        "0100264  |  JSR         PC,100140                 |004767   177650",
        "0100270  |  JSR         PC,@#120000               |004737   120000",
        "0100274  |  JSR         PC,100140                 |004767   177640",
        "0100300  |  MOV         #100720,R3                |012703   100720",
        "0100304  |  JSR         PC,100460                 |004767   000150",
        "0100310  |  EMT         6                         |104006",
        "0100312  |  EMT         16                        |104016",
        "0100314  |  MOV         R0,R4                     |010004",
        "0100316  |  JSR         PC,100472                 |004767   000150",
        "0100322  |  BIC         #240,R4                   |042704   000240",
        "0100326  |  CMP         R4,#115                   |020427   000115",
        "0100332  |  BNE         100342                    |001003",
        "0100334  |  JSR         PC,100536                 |004767   000176",
        "0100340  |  BR          100300                    |000757",
        "0100342  |  CMP         R4,#114                   |020427   000114",
        "0100346  |  BLO         100432                    |103431",
        "0100350  |  BNE         100360                    |001003",
        "0100352  |  JSR         PC,100656                 |004767   000300",
        "0100356  |  BR          100300                    |000750",
        "0100360  |  CMP         R4,#123                   |020427   000123",
        "0100364  |  BNE         100402                    |001006",
        "0100366  |  TST         R5                        |005705",
        "0100370  |  BNE         100376                    |001002",
        "0100372  |  MOV         264,R5                    |016705   077666",
        "0100376  |  JSR         PC,(R5)                   |004715",
        "0100400  |  BR          100300                    |000737",
    };
    // The count comes from the table, so adding an expected row lengthens the listing with it.
    EXPECT_EQ(Listing(0100260, static_cast<int>(expected.size())), expected);
}

// Walking the whole monitor as the debug view does, every instruction's length agrees with
// the length routine, except MARK with a field that carries a word.
TEST_F(MonitorListingTest, LengthsAgreeAcrossTheMonitor)
{
    int instructions = 0;
    const WordReader read = MachineWordReader(m_board);
    for (uint16_t address = 0100000; address < 0120000;) {
        const uint16_t word = m_board.PeekWord(address);
        const DisassembledInstruction instruction = Disassemble(address, read);
        // The lengths are allowed to differ only for a MARK that the disassembler lists as two
        // words.
        const bool markWithWord = DecodeInstruction(word) == Op::Mark && instruction.length == 2;
        if (!markWithWord) {
            // Disassembler lengths count words and GetInstructionLength counts bytes, hence the
            // doubling.
            ASSERT_EQ(2 * instruction.length, GetInstructionLength(word)) << "at " << Oct(address);
        }
        // The walk advances by the length routine's byte count, so every address checked is one
        // that routine reaches.
        address = static_cast<uint16_t>(address + GetInstructionLength(word));
        ++instructions;
    }
    // The range 0100000–0120000 holds 4096 words, so more than 2000 instructions averages fewer
    // than about two words each. This shows the walk really stepped through the ROM.
    EXPECT_GT(instructions, 2000);
}

}  // namespace
}  // namespace tervane
