// The assembler: directives, expressions and addressing modes by the words they give, the
// faults it reports with their lines, and its listing.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "assembler/Assembler.h"
#include "assembler/Listing.h"
#include "support/TestMachine.h"

namespace tervane {
namespace {

using test::Oct;

// Pairs bytes into little-endian words, padding an odd last byte with a zero high byte. Bytes
// 0101, 0102 give 041102.
std::vector<std::string> Words(const AssemblyResult& result)
{
    std::vector<std::string> words;
    for (size_t i = 0; i < result.image.size(); i += 2) {
        const unsigned high = i + 1 < result.image.size() ? result.image[i + 1] : 0u;
        words.push_back(Oct(static_cast<uint16_t>(result.image[i] | high << 8)));
    }
    return words;
}

// One source with the address it must start at and every word it must produce.
struct Case {
    const char* name;
    const char* source;
    uint16_t address;
    std::vector<uint16_t> words;
};

// Lets gtest name a failing case by its name rather than dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class AssembleTest : public ::testing::TestWithParam<Case> {};

TEST_P(AssembleTest, GivesTheWords)
{
    const Case& c = GetParam();
    const AssemblyResult result = Assemble(c.source);
    ASSERT_TRUE(result.Succeeded()) << result.errors[0].line << ": " << result.errors[0].message;
    EXPECT_EQ(Oct(result.address), Oct(c.address));
    std::vector<std::string> expected;
    for (uint16_t word : c.words) expected.push_back(Oct(word));
    EXPECT_EQ(Words(result), expected);
}

// Worked examples. "2+3*4" evaluates left to right, (2+3)*4 = 024, and "17&5!40" is (5)!040 = 045.
// In the local-label case, B's BR reaches the second 1$, offset 0, giving 0400, while the first 1$
// branches to itself, offset -1, giving 0777. For the carry branches, each one back by one more
// word gives offsets -1 to -4, and BHIS and BLO encode as BCC and BCS. In JSR PC, SUB, SUB sits at
// 01016 and the index word ends at 01014, giving 2.
const Case kCases[] = {
    {"NumbersAndCharacters", ". = 1000\n.WORD 1, 10., -1, 'A, \"AB, 177777", 01000,
     {1, 012, 0177777, 0101, 041101, 0177777}},
    {"OperatorsFromLeftToRight", ".WORD 2+3*4, 2+<3*4>, 10/3, -6/2, 17&5!40, 1-2", 0,
     {024, 016, 2, 0177775, 045, 0177777}},
    {"RadixAndComplement", ".WORD ^C0, ^D100, ^O100, ^B101, 100.-1", 0, {0177777, 0144, 0100, 5, 0143}},
    {"ForwardReferences", ". = 1000\nSTART: .WORD END-START, END\nEND: .WORD .", 01000, {4, 01004, 01004}},
    {"Assignments", "X = 5\nY == X*2\n. = 2000\n.WORD X, Y\nX = 7\n.WORD X", 02000, {5, 012, 7}},
    {"LocalLabelsBetweenLabels", ". = 1000\nA: BR 1$\n1$: BR 1$\nB: BR 1$\n1$: HALT", 01000, {0400, 0777, 0400, 0}},
    {"BytesAndEven", ". = 1000\n.BYTE 1, 377, -1\n.EVEN\n.WORD 2", 01000, {0177401, 0377, 2}},
    {"Text", ". = 1000\n.ASCII /AB/<15>\n.ASCIZ \"C\"", 01000, {041101, 041415, 0}},
    {"ReservedSpace", ". = 1000\n.WORD 1\n.BLKW 2\n.BLKB\n.EVEN\n.WORD 2", 01000, {1, 0, 0, 0, 2}},
    {"ImmediateAbsoluteAndRelative",
     ". = 1000\nMOV #BUF, R0\nMOVB @#177716, (R1)+\nJSR PC, SUB\nBUF: .WORD 0\nSUB: RTS PC", 01000,
     {012700, 01014, 0113721, 0177716, 004767, 2, 0, 000207}},
    {"LowerCaseAndComments", ". = 1000 ; origin\nloop: mov r1,r2 ; copy\n\tsob r0, loop\n; the end", 01000,
     {010102, 077002}},
    {"TrapsMarkAndData", "EMT\nEMT 16\nTRAP 377\nMARK R5\nWORD 7", 0, {0104000, 0104016, 0104777, 006405, 7}},
    {"RegisterNames", "CLR %3\nCLR R7\nCLR SP", 0, {005003, 005007, 005006}},
    {"IndexAndDeferredModes", "CLR -2(R5)\nCLR @(R1)\nCLR @R2\nCLR @(R3)+\nCLR @-(R4)\nMOV #'A, @4(SP)", 0,
     {005065, 0177776, 005071, 0, 005012, 005033, 005054, 012776, 0101, 4}},
    {"CyrillicInKoi8", ".ASCII /Бк/\n.WORD 'Я, 'я", 0, {0145742, 0361, 0321}},
    {"EndStopsTheSource", ".WORD 1\n.END\n.WORD 2", 0, {1}},
    {"SeveralLabelsOnALine", ". = 1000\nA: B:: .WORD B-A, .", 01000, {0, 01002}},
    {"CarryBranchesByBothNames", ". = 1000\nA: BCC A\nBCS A\nBHIS A\nBLO A", 01000, {0103377, 0103776, 0103375, 0103774}},
};
// Uses each case's name as the test name, so the names must be valid gtest identifiers and unique.
INSTANTIATE_TEST_SUITE_P(Sources, AssembleTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& source) { return std::string(source.param.name); });

TEST(AssemblerTest, SymbolsAndStartAddress)
{
    // The symbol table holds labels and assignments but not the local label 1$. .END START sets
    // the start address.
    const AssemblyResult result = Assemble(". = 1000\nSTART: HALT\n1$: HALT\nN = 12\n.END START");
    ASSERT_TRUE(result.Succeeded());
    EXPECT_EQ(result.startAddress, 01000);
    const std::map<std::string, uint16_t> expected = {{"N", 012}, {"START", 01000}};
    EXPECT_EQ(result.symbols, expected);
}

struct Fault {
    const char* source;
    int line;
    const char* message;
};

void PrintTo(const Fault& f, std::ostream* os) { *os << f.source; }

class AssemblyErrorTest : public ::testing::TestWithParam<Fault> {};

TEST_P(AssemblyErrorTest, NamesTheLineAndTheCause)
{
    const Fault& f = GetParam();
    const AssemblyResult result = Assemble(f.source);
    // Each faulty source must give exactly one error, so a fault that cascades into further errors
    // fails the test.
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_EQ(result.errors[0].line, f.line);
    EXPECT_EQ(result.errors[0].message, f.message);
}

// Branch reach: BR at 0 with FAR at 0402 is (0402 - 2) / 2 = 128 words away, one past the forward
// limit. ". = 177776" leaves room for one word, but MOV #1 needs two.
const Fault kFaults[] = {
    {"MOV R1", 1, "expected ',' between the operands, found the end of the line"},
    {"HALT\n  FOO R1", 2, "unknown instruction FOO"},
    {".FOO", 1, "unknown directive .FOO"},
    {".WORD 8", 1, "digit '8' in a number of base 8"},
    {".WORD 200000", 1, "number does not fit in 16 bits"},
    {"BR FAR\n.BLKW 200\nFAR: HALT", 1, "branch target 000402 is out of reach (128 words away; -128 to 127 allowed)"},
    {"BR 3", 1, "branch to the odd address 000003"},
    {"SOB R0, 100", 1, "SOB target 000100 is out of reach (0 to 63 words back allowed)"},
    {"A: HALT\nA: HALT", 2, "A is already defined on line 1"},
    {"X = 1\nX: HALT", 2, "X is already assigned a value"},
    {"X: HALT\nX = 1", 2, "X is a label, defined on line 1"},
    {"HALT\nCLR UNDEF", 2, "undefined symbol UNDEF"},
    {".BYTE 400", 1, "value 000400 does not fit in a byte"},
    {".BYTE 1\n.WORD 2", 2, "a word at the odd address 000001; add .EVEN"},
    {".BYTE 1\nHALT", 2, "an instruction at the odd address 000001; add .EVEN"},
    {".BLKW N\nN = 2", 1, "the count must be known here; define its symbols above"},
    {". = L\nL: HALT", 1, "the location must be known here; define its symbols above"},
    {". = 177776\nMOV #1, R0", 2, "beyond the end of the address space (177777)"},
    {".WORD 1\n. = 0\n.WORD 2", 3, "overwrites 000000, written on line 1"},
    {"EMT 400", 1, "trap number 000400 is above 377"},
    {".ASCII /abc", 1, "text without its closing /"},
    {"MOV #1, R0 R1", 1, "unexpected text 'R1'"},
    {"SP: HALT", 1, "SP is a register name"},
    {".WORD 1/0", 1, "division by zero"},
    {"MOV R1,R2\nMOV (R8),R1", 2, "expected a register, found 'R8),R1'"},
    {"CLR", 1, "expected a value, found the end of the line"},
    {"MOV R1, #R2", 1, "register R2 where a value is expected"},
    {".WORD ^X1", 1, "expected C, D, O or B after '^'"},
    {".WORD <1+2", 1, "expected '>' to close '<', found the end of the line"},
    {".WORD '\xff", 1, "character constant without a KOI-8 code"},
    {".ASCII /\xe2\x82\xac/", 1, "text with a character that has no KOI-8 code"},
};
INSTANTIATE_TEST_SUITE_P(Faults, AssemblyErrorTest, ::testing::ValuesIn(kFaults));

TEST(AssemblerTest, DeepNestingIsAFaultNotACrash)
{
    // 100000 nested brackets and 100000 unary minuses must each give an error rather than exhaust
    // the stack, and the second line is still assembled after the first fails.
    const AssemblyResult result = Assemble(".WORD " + std::string(100000, '<') + "1\n.WORD " + std::string(100000, '-') + "1");
    ASSERT_EQ(result.errors.size(), 2u);
    EXPECT_EQ(result.errors[0].message, "expression nested too deeply");
    EXPECT_EQ(result.errors[1].message, "expression nested too deeply");
}

TEST(AssemblerTest, EveryFaultyLineIsReportedInOrder)
{
    const AssemblyResult result = Assemble("FOO\nHALT\nBAR\n.WORD X");
    ASSERT_EQ(result.errors.size(), 3u);
    EXPECT_EQ(result.errors[0].line, 1);
    EXPECT_EQ(result.errors[1].line, 3);
    EXPECT_EQ(result.errors[2].line, 4);
    // A failed run may still carry a partial image, so only a successful one with an image fails
    // this check.
    EXPECT_TRUE(result.image.empty() || !result.Succeeded());
}

TEST(AssemblerTest, SeveralFilesAreOneProgramWithFaultsByFile)
{
    const SourceFile files[] = {
        {"main.mac", ". = 1000\nSTART: JMP @#PRINT\n"},
        {"print.mac", "PRINT: RTS PC\n  FOO\nSTART: HALT\n"},
    };
    const AssemblyResult result = Assemble(files);
    // The files share one location counter. START: JMP @#PRINT takes two words at 01000, so PRINT
    // lands at 01004. The faulty FOO line and the duplicate START add no words.
    EXPECT_EQ(Words(result), (std::vector<std::string>{"000137", "001004", "000207"}));
    ASSERT_EQ(result.errors.size(), 2u);
    // The file index is the file's 0-based position in the array and the line is counted within
    // that file. The duplicate names the other file where the symbol was first defined.
    EXPECT_EQ(result.errors[0].file, 1);
    EXPECT_EQ(result.errors[0].line, 2);
    EXPECT_EQ(result.errors[1].line, 3);
    EXPECT_EQ(result.errors[1].message, "START is already defined on line 2 of main.mac");
}

TEST(ListingTest, SeveralFilesAreListedUnderTheirNames)
{
    const SourceFile files[] = {{"a.mac", ". = 1000\nHALT\n"}, {"b.mac", "WAIT\n"}};
    const std::string listing = FormatAssemblyListing(Assemble(files));
    // Locations carry on across files (WAIT at 001002 after HALT at 001000). Only the part before
    // the symbol table is compared.
    EXPECT_EQ(listing.substr(0, listing.find("Symbols")),
              "a.mac\n"
              "    1         001000                . = 1000\n"
              "    2 001000  000000                HALT\n"
              "\n"
              "b.mac\n"
              "    1 001002  000001                WAIT\n"
              "\n");
}

TEST(ListingTest, LinesWithLocationsCodeAndFaults)
{
    const AssemblyResult result = Assemble(
        "; demo\n"
        ". = 1000\n"
        "START: MOV #1,@#177714\n"
        "TEXT: .ASCIZ /HI/\n"
        "N = 5\n"
        "  FOO\n");
    // An assignment or origin line shows its value in the location column, .ASCIZ shows octal
    // bytes (H, I, 0), and the faulty line shows its location 001011 with its error on the next
    // line.
    const std::string expected =
        "    1                               ; demo\n"
        "    2         001000                . = 1000\n"
        "    3 001000  012737 000001 177714  START: MOV #1,@#177714\n"
        "    4 001006  110 111 000           TEXT: .ASCIZ /HI/\n"
        "    5         000005                N = 5\n"
        "    6 001011                          FOO\n"
        "***** error: unknown instruction FOO\n"
        "\n"
        "Symbols\n"
        "      000005  N\n"
        "      001000  START\n"
        "      001006  TEXT\n"
        "\n"
        "1 error\n";
    EXPECT_EQ(FormatAssemblyListing(result), expected);
}

}  // namespace
}  // namespace tervane
