// The disassembler: every instruction form, operand mode and register, the words it
// reads, its agreement with the instruction length routine, and the code listing's line.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "debugger/Disassembler.h"
#include "machine/InstructionLength.h"
#include "support/TestMachine.h"

namespace tervane {
namespace {

using test::Oct;

// Memory for the disassembler: given words at consecutive addresses, 0 elsewhere; it
// remembers which addresses were read.
class CTestMemory {
public:
    // The words are laid out every two bytes, and the uint16_t cast lets a run that starts near
    // 0177776 continue at 0.
    CTestMemory(uint16_t address, const std::vector<uint16_t>& words)
    {
        for (uint16_t word : words) {
            m_words[address] = word;
            address = static_cast<uint16_t>(address + 2);
        }
    }

    // The reader captures this, so the CTestMemory must outlive every use of the returned
    // WordReader. Every read is logged in order, repeats included.
    WordReader Reader()
    {
        return [this](uint16_t address) {
            m_reads.push_back(address);
            const auto found = m_words.find(address);
            // An address that was never given reads as 0.
            return found == m_words.end() ? uint16_t{0} : found->second;
        };
    }
    const std::vector<uint16_t>& Reads() const { return m_reads; }

private:
    std::map<uint16_t, uint16_t> m_words;
    std::vector<uint16_t> m_reads;
};

struct Case {
    uint16_t address;
    // Words beyond the instruction's length are extra memory, there to show that the disassembler
    // stops reading at the instruction's end.
    std::vector<uint16_t> words;  // at the address; the instruction's words are a prefix
    const char* mnemonic;
    const char* arguments;
    int length;  // in words
};

// gtest uses this to name a failing parameter; it reads words[0], so every Case needs at least one
// word.
void PrintTo(const Case& c, std::ostream* os) { *os << Oct(c.words[0]) << " at " << Oct(c.address); }

class DisassembleTest : public ::testing::TestWithParam<Case> {};

TEST_P(DisassembleTest, MnemonicArgumentsAndWords)
{
    const Case& c = GetParam();
    CTestMemory memory(c.address, c.words);

    const DisassembledInstruction result = Disassemble(c.address, memory.Reader());

    EXPECT_EQ(result.mnemonic, c.mnemonic);
    EXPECT_EQ(result.arguments, c.arguments);
    // This is an ASSERT so that the word loop never indexes past the result's length.
    ASSERT_EQ(result.length, c.length);
    for (int i = 0; i < c.length; ++i) EXPECT_EQ(Oct(result.words[i]), Oct(c.words[i])) << "word " << i;
}

// The instructions of the processor, each form and operand mode once at least.
const Case kInstructions[] = {
    // Exact codes without operands.
    {01000, {000000}, "HALT", "", 1},
    {01000, {000001}, "WAIT", "", 1},
    {01000, {000002}, "RTI", "", 1},
    {01000, {000003}, "BPT", "", 1},
    {01000, {000004}, "IOT", "", 1},
    {01000, {000005}, "RESET", "", 1},
    {01000, {000006}, "RTT", "", 1},
    {01000, {000240}, "NOP", "", 1},
    {01000, {000241}, "CLC", "", 1},
    {01000, {000242}, "CLV", "", 1},
    {01000, {000244}, "CLZ", "", 1},
    {01000, {000250}, "CLN", "", 1},
    {01000, {000257}, "CCC", "", 1},
    {01000, {000260}, "NOP260", "", 1},
    {01000, {000261}, "SEC", "", 1},
    {01000, {000262}, "SEV", "", 1},
    {01000, {000264}, "SEZ", "", 1},
    {01000, {000270}, "SEN", "", 1},
    {01000, {000277}, "SCC", "", 1},
    // RTS names its register.
    {01000, {000200}, "RTS", "R0", 1},
    {01000, {000205}, "RTS", "R5", 1},
    {01000, {000206}, "RTS", "SP", 1},
    {01000, {000207}, "RTS", "PC", 1},
    // The eight modes with general registers (index words shown as they are).
    {01000, {005000}, "CLR", "R0", 1},
    {01000, {005011}, "CLR", "(R1)", 1},
    {01000, {005022}, "CLR", "(R2)+", 1},
    {01000, {005033}, "CLR", "@(R3)+", 1},
    {01000, {005044}, "CLR", "-(R4)", 1},
    {01000, {005055}, "CLR", "@-(R5)", 1},
    {01000, {005066, 000012}, "CLR", "12(SP)", 2},
    {01000, {005076, 0177776}, "CLR", "@177776(SP)", 2},
    {01000, {005006}, "CLR", "SP", 1},
    {01000, {005016}, "CLR", "(SP)", 1},
    {01000, {005026}, "CLR", "(SP)+", 1},
    {01000, {005046}, "CLR", "-(SP)", 1},
    {01000, {005060, 000002}, "CLR", "2(R0)", 2},
    {01000, {005075, 000000}, "CLR", "@0(R5)", 2},
    // The eight modes with PC: immediate, absolute and relative targets.
    {01000, {005007}, "CLR", "PC", 1},
    {01000, {005017}, "CLR", "(PC)", 1},
    {01000, {005027, 000123}, "CLR", "#123", 2},
    {01000, {005037, 000123}, "CLR", "@#123", 2},
    {01000, {005047}, "CLR", "-(PC)", 1},
    {01000, {005057}, "CLR", "@-(PC)", 1},
    {01000, {005067, 000100}, "CLR", "1104", 2},
    {01000, {005077, 0177774}, "CLR", "@1000", 2},
    // The single-operand group and its byte forms.
    {01000, {005100}, "COM", "R0", 1},
    {01000, {005201}, "INC", "R1", 1},
    {01000, {005302}, "DEC", "R2", 1},
    {01000, {005403}, "NEG", "R3", 1},
    {01000, {005504}, "ADC", "R4", 1},
    {01000, {005605}, "SBC", "R5", 1},
    {01000, {005706}, "TST", "SP", 1},
    {01000, {006000}, "ROR", "R0", 1},
    {01000, {006100}, "ROL", "R0", 1},
    {01000, {006200}, "ASR", "R0", 1},
    {01000, {006300}, "ASL", "R0", 1},
    {01000, {0105000}, "CLRB", "R0", 1},
    {01000, {0105111}, "COMB", "(R1)", 1},
    {01000, {0105222}, "INCB", "(R2)+", 1},
    {01000, {0105337, 0177716}, "DECB", "@#177716", 2},
    {01000, {0105444}, "NEGB", "-(R4)", 1},
    {01000, {0105500}, "ADCB", "R0", 1},
    {01000, {0105600}, "SBCB", "R0", 1},
    {01000, {0105727, 000000}, "TSTB", "#0", 2},
    {01000, {0106000}, "RORB", "R0", 1},
    {01000, {0106100}, "ROLB", "R0", 1},
    {01000, {0106200}, "ASRB", "R0", 1},
    {01000, {0106367, 000010}, "ASLB", "1014", 2},
    // One-operand instructions chosen by the high ten bits.
    {01000, {000113}, "JMP", "(R3)", 1},
    {01000, {000137, 001000}, "JMP", "@#1000", 2},
    {01000, {000167, 000100}, "JMP", "1104", 2},
    {01000, {000301}, "SWAB", "R1", 1},
    {01000, {006405}, "MARK", "R5", 1},
    {01000, {006400}, "MARK", "R0", 1},
    {01000, {006701}, "SXT", "R1", 1},
    {01000, {0106427, 000340}, "MTPS", "#340", 2},
    {01000, {0106700}, "MFPS", "R0", 1},
    // Branches: forward, back, to themselves, the extremes of the offset.
    {01000, {000777}, "BR", "1000", 1},
    {01000, {000401}, "BR", "1004", 1},
    {01000, {001003}, "BNE", "1010", 1},
    {01000, {001776}, "BEQ", "776", 1},
    {01000, {002000}, "BGE", "1002", 1},
    {01000, {002400}, "BLT", "1002", 1},
    {01000, {003000}, "BGT", "1002", 1},
    {01000, {003400}, "BLE", "1002", 1},
    {01000, {0100177}, "BPL", "1400", 1},
    {01000, {0100200}, "BPL", "402", 1},
    {01000, {0100400}, "BMI", "1002", 1},
    {01000, {0101000}, "BHI", "1002", 1},
    {01000, {0101400}, "BLOS", "1002", 1},
    {01000, {0102000}, "BVC", "1002", 1},
    {01000, {0102400}, "BVS", "1002", 1},
    {01000, {0103000}, "BHIS", "1002", 1},
    {01000, {0103400}, "BLO", "1002", 1},
    {0177776, {000400}, "BR", "0", 1},
    {000000, {000776}, "BR", "177776", 1},
    // Trap numbers.
    {01000, {0104000}, "EMT", "0", 1},
    {01000, {0104016}, "EMT", "16", 1},
    {01000, {0104377}, "EMT", "377", 1},
    {01000, {0104400}, "TRAP", "0", 1},
    {01000, {0104777}, "TRAP", "377", 1},
    // Register and destination; SOB's target back from the next word.
    {01000, {004737, 002000}, "JSR", "PC,@#2000", 2},
    {02000, {004767, 000010}, "JSR", "PC,2014", 2},
    {01000, {004110}, "JSR", "R1,(R0)", 1},
    {01000, {004567, 0177772}, "JSR", "R5,776", 2},
    {01000, {074102}, "XOR", "R1,R2", 1},
    {01000, {074637, 000100}, "XOR", "SP,@#100", 2},
    {01010, {077203}, "SOB", "R2,1004", 1},
    {01000, {077001}, "SOB", "R0,1000", 1},
    {01000, {077700}, "SOB", "PC,1002", 1},
    {01000, {077077}, "SOB", "R0,604", 1},
    // Double-operand group: the source's extra word comes first.
    {01000, {012737, 000001, 0177714}, "MOV", "#1,@#177714", 3},
    {01000, {0116767, 000004, 000010}, "MOVB", "1010,1016", 3},
    {01000, {016162, 000002, 000004}, "MOV", "2(R1),4(R2)", 3},
    {01000, {012706, 001000}, "MOV", "#1000,SP", 2},
    {01000, {010167, 000004}, "MOV", "R1,1010", 2},
    {01000, {020102}, "CMP", "R1,R2", 1},
    {01000, {030102}, "BIT", "R1,R2", 1},
    {01000, {040102}, "BIC", "R1,R2", 1},
    {01000, {050102}, "BIS", "R1,R2", 1},
    {01000, {060102}, "ADD", "R1,R2", 1},
    {01000, {0110102}, "MOVB", "R1,R2", 1},
    {01000, {0122727, 000101, 000132}, "CMPB", "#101,#132", 3},
    {01000, {0130102}, "BITB", "R1,R2", 1},
    {01000, {0140102}, "BICB", "R1,R2", 1},
    {01000, {0150102}, "BISB", "R1,R2", 1},
    {01000, {0160102}, "SUB", "R1,R2", 1},
    {01000, {0163737, 001000, 002000}, "SUB", "@#1000,@#2000", 3},
    // Extra words and relative targets wrap at the end of the address space.
    {0177776, {005067, 000010}, "CLR", "12", 2},
    {0177774, {005067, 0177776}, "CLR", "177776", 2},
};
// Targets are worked out from the address. A branch goes to address + 2 + 2 * signed offset
// (000777 at 01000 gives 01000 + 2 - 2 = 01000). A relative operand goes to the address after its
// index word plus the index (005067 000100 gives 01004 + 0100 = 01104). SOB goes to address + 2 -
// 2 * offset (077077 gives 01002 - 0176 = 0604). The sums wrap modulo 2^16, as in 0177776 + 4 +
// 010 = 012.
INSTANTIATE_TEST_SUITE_P(Instructions, DisassembleTest, ::testing::ValuesIn(kInstructions));

// Words the processor does not know, and condition-code combinations without a name.
const Case kDataWords[] = {
    {01000, {000007}, "WORD", "7", 1},      {01000, {000010}, "WORD", "10", 1},
    {01000, {000017}, "WORD", "17", 1},     {01000, {000077}, "WORD", "77", 1},
    {01000, {000210}, "WORD", "210", 1},    {01000, {000237}, "WORD", "237", 1},
    {01000, {000243}, "WORD", "243", 1},    {01000, {000245}, "WORD", "245", 1},
    {01000, {000263}, "WORD", "263", 1},    {01000, {000276}, "WORD", "276", 1},
    {01000, {006500}, "WORD", "6500", 1},   {01000, {006677}, "WORD", "6677", 1},
    {01000, {007000}, "WORD", "7000", 1},   {01000, {007777}, "WORD", "7777", 1},
    {01000, {070000}, "WORD", "70000", 1},  {01000, {073777}, "WORD", "73777", 1},
    {01000, {075000}, "WORD", "75000", 1},  {01000, {076777}, "WORD", "76777", 1},
    {01000, {0106500}, "WORD", "106500", 1}, {01000, {0106677}, "WORD", "106677", 1},
    {01000, {0107000}, "WORD", "107000", 1}, {01000, {0107777}, "WORD", "107777", 1},
    {01000, {0170000}, "WORD", "170000", 1}, {01000, {0177777}, "WORD", "177777", 1},
};
// Each word the disassembler does not decode shows as WORD with its own octal value and a length
// of one word, including condition-code words such as 0243 that have no single name.
INSTANTIATE_TEST_SUITE_P(Data, DisassembleTest, ::testing::ValuesIn(kDataWords));

// MARK shows its number as an operand, and an operand with an extra word takes it.
TEST(DisassemblerTest, MarkWithAnIndexedFieldTakesAWord)
{
    // The field 67 is relative mode on PC, so the disassembler takes 000010 and shows the target
    // 01004 + 010 = 01014. The length routine counts bytes and gives 2 here, a single word.
    CTestMemory memory(01000, {006467, 000010});
    const DisassembledInstruction mark = Disassemble(01000, memory.Reader());
    EXPECT_EQ(mark.mnemonic, "MARK");
    EXPECT_EQ(mark.arguments, "1014");
    EXPECT_EQ(mark.length, 2);
    EXPECT_EQ(GetInstructionLength(006467), 2);
}

// Every word as the first word of an instruction, with memory around it that is not zero:
// the disassembler reads exactly its own words, and its length agrees with the length
// routine except for MARK with a field that carries a word.
TEST(DisassemblerTest, LengthAgreesWithTheLengthRoutine)
{
    // These are MARK fields whose operand carries an extra word: 27 and 37, the immediate and
    // absolute forms, and 60 to 77, the indexed modes on any register.
    const std::set<uint16_t> markWithWord = [] {
        std::set<uint16_t> words = {006427, 006437};
        for (uint16_t w = 006460; w <= 006477; ++w) words.insert(w);
        return words;
    }();

    std::set<uint16_t> disagreeing;
    for (uint32_t word = 0; word < 0x10000; ++word) {
        // Placing the word at 0177774 makes its extra words at 0177776 and 0 test the wrap. Giving
        // them non-zero values makes a word that reads them decode differently from one that does
        // not.
        CTestMemory memory(0177774, {static_cast<uint16_t>(word), 0123456, 0107070});
        const DisassembledInstruction result = Disassemble(0177774, memory.Reader());
        ASSERT_GE(result.length, 1);
        ASSERT_LE(result.length, 3);
        // The disassembler must read exactly as many words as it reports, and they must be
        // consecutive from the instruction's address.
        ASSERT_EQ(memory.Reads().size(), static_cast<size_t>(result.length)) << Oct(static_cast<uint16_t>(word));
        for (int i = 0; i < result.length; ++i) ASSERT_EQ(memory.Reads()[i], static_cast<uint16_t>(0177774 + 2 * i));
        // GetInstructionLength is in bytes, hence the comparison with length * 2.
        if (result.length * 2 != GetInstructionLength(static_cast<uint16_t>(word)))
            disagreeing.insert(static_cast<uint16_t>(word));
    }
    EXPECT_EQ(disagreeing, markWithWord);
}

TEST(InstructionLengthTest, CallInstructions)
{
    struct Call {
        uint16_t word;
        bool call;
    };
    // IsCallInstruction is true for BPT, IOT, EMT, TRAP, JSR and SOB, the ranges being checked at
    // both ends. It is false for returns, HALT, NOP, JMP, branches, single-operand instructions
    // and XOR.
    const Call calls[] = {
        {000003, true},  {000004, true},  {0104000, true}, {0104377, true}, {0104400, true},
        {0104777, true}, {004000, true},  {004777, true},  {077000, true},  {077777, true},
        {000002, false}, {000207, false}, {000000, false}, {000240, false}, {000137, false},
        {003777, false}, {005000, false}, {0105000, false}, {074000, false}, {076777, false},
    };
    for (const Call& c : calls) EXPECT_EQ(IsCallInstruction(c.word), c.call) << Oct(c.word);
}

TEST(ListingTest, LinesInColumns)
{
    CTestMemory memory(0100000, {012706, 001000, 012737, 000001, 0177714, 000240, 0104016});
    // Each line has the seven-digit address, a bar, the mnemonic padded to a column, the arguments
    // padded to the next bar, and then each word in six digits, separated by three blanks.
    const std::vector<std::string> expected = {
        "0100000  |  MOV         #1000,SP                  |012706   001000",
        "0100004  |  MOV         #1,@#177714               |012737   000001   177714",
        "0100012  |  NOP                                   |000240",
        "0100014  |  EMT         16                        |104016",
    };
    // FormatListing makes the requested number of lines, each starting where the previous
    // instruction's words end.
    EXPECT_EQ(FormatListing(0100000, 4, memory.Reader()), expected);
}

TEST(ListingTest, ListingWrapsAtTheEndOfMemory)
{
    CTestMemory memory(0177774, {012700, 000005, 000207});
    const std::vector<std::string> expected = {
        "0177774  |  MOV         #5,R0                     |012700   000005",
        "0000000  |  RTS         PC                        |000207",
    };
    EXPECT_EQ(FormatListing(0177774, 2, memory.Reader()), expected);
}

TEST(ListingTest, LongestArgumentsKeepTheWordsApart)
{
    CTestMemory memory(0, {0167676, 0177777, 0177777});
    const DisassembledInstruction sub = Disassemble(0, memory.Reader());
    ASSERT_EQ(sub.arguments, "@177777(SP),@177777(SP)");
    // Even at 23 characters the arguments are padded to the same column, with blanks still left
    // before the bar.
    EXPECT_EQ(FormatListingLine(0, sub), "0000000  |  SUB         @177777(SP),@177777(SP)   |167676   177777   177777");
}

TEST(ListingTest, ColumnsOfThePrintedListing)
{
    CTestMemory memory(0177776, {004767, 0});
    const DisassembledInstruction jsr = Disassemble(0177776, memory.Reader());
    // These two pieces are the address column and the word column of a listing line on their own;
    // the zero index word still prints in six digits.
    EXPECT_EQ(FormatListingAddress(0177776), "0177776  |");
    EXPECT_EQ(FormatListingWords(jsr), "  |004767   000000");
}

}  // namespace
}  // namespace tervane
