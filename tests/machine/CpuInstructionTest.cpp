// One instruction per case: the words at 01000, the processor and memory before, and
// the registers, PSW, memory and ticks after one Execute. Every word of memory a case
// does not name must come out unchanged.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "machine/Exceptions.h"
#include "machine/Motherboard.h"
#include "support/TestMachine.h"

namespace tervane {
namespace {

using test::Oct;

// Every case's code words are stored from this address, and PC starts here. The default expected
// PC is counted from here, so a two-word instruction is expected to end with PC at 01004.
constexpr uint16_t kCode = 01000;
// Starting SP for every case unless the case's regs set it. A push is expected at 0676. A trap
// frame is expected to put the PSW at 0676 and the PC at 0674.
constexpr uint16_t kStack = 0700;

// Every trap vector points at its own handler address with its own PSW, so a case
// shows which vector was taken.
constexpr uint16_t kVectors[] = {004, 010, 014, 020, 030, 034};
// Handler address for a vector is 02000 plus the vector, so vector 014 gives 02014. The expected
// PC after a trap therefore shows which vector was taken.
constexpr uint16_t Handler(uint16_t vector) { return static_cast<uint16_t>(02000 + vector); }
// The shift binds tighter than the OR, so the vector is shifted right by two and then ORed with
// 0340. For example, 004 gives 0341, 010 gives 0342 and 034 gives 0347. The six vectors give six
// different low bits, so the PSW after a trap also identifies the vector.
constexpr uint16_t HandlerPsw(uint16_t vector) { return static_cast<uint16_t>(0340 | vector >> 2); }

// A register to preset or expect. reg goes straight to SetReg and is also used as an index into
// the eight-entry expected register array, so it must be 0..7. The table writes SP as register 6.
struct RegValue {
    int reg;
    uint16_t value;
};

// A memory word to preset or expect. The expected image stores it at address / 2, so it names the
// whole even word; every row in the table uses an even address here.
struct MemWord {
    uint16_t address;
    uint16_t value;
};

// One table row: the state set up before a single Execute, and only the changes expected after it.
// Each field that is left at its default means "same as set up", or "none" for a trap or fault.
struct InstructionCase {
    std::string name;
    std::vector<uint16_t> code;            // stored from 01000 on; PC starts at 01000
    std::vector<RegValue> regs = {};       // R0..R5 are 0 and SP is 0700 unless named
    // Loaded with SetPSW before Execute. It is also the expected PSW when pswAfter is not given,
    // so a row that leaves the flags alone names only this.
    uint16_t psw = 0;
    // Poked after the trap vectors and the code, so a row could overwrite either of them. Rti and
    // Rtt use this to place their stack frame at 0700 and 0702.
    std::vector<MemWord> mem = {};
    // Handed to SetWaitReleased. The two WAIT rows differ only here: released, PC moves past the
    // word with 0 ticks; not released, PC stays at 01000 and 75 ticks are counted.
    bool waitReleased = false;
    // Handed to SetHaltTrapRequest. Both halt-request rows expect a trap through 004, including
    // the one whose INC R0 must leave R0 at 5.
    bool haltRequest = false;
    // After the instruction (for a trap: before the trap entry).
    std::optional<uint16_t> pc = {};      // default: just past the code
    std::vector<RegValue> regsAfter = {};  // registers other than PC that change
    std::optional<uint16_t> pswAfter = {}; // default: unchanged
    // Words expected to change. Every other word in the 64 KiB snapshot must read back unchanged,
    // including the trap vectors and the code itself.
    std::vector<MemWord> memAfter = {};
    // Zero means no trap. A nonzero vector makes the test build the trap frame itself, from
    // whatever pc, regsAfter and pswAfter describe.
    uint16_t trap = 0;                     // vector the instruction ends in, if any
    // Compared by text with EXPECT_STREQ against the exception's Message(), so the pointer itself
    // need not match.
    const char* fault = nullptr;           // message of the CExceptionHalt Execute throws
    // Expected Address() of the exception. In the rows shown, a wrong-addressing fault reports the
    // instruction word itself (000100, 004700) and a write fault reports the target address
    // (0120000, 0177700).
    uint16_t faultAddress = 0;
    // Counted from zero because SetTicks(0) runs before Execute. For trap rows the count includes
    // the 200 that every trap row adds.
    uint32_t ticks = 0;                    // not checked for a fault
};

// gtest prints a parameter through operator<< when it reports a failure, so the case name appears
// instead of a byte dump of the struct.
std::ostream& operator<<(std::ostream& out, const InstructionCase& c) { return out << c.name; }

// A condition branch at 01000 with offset +3: taken lands at 01010, else 01002.
InstructionCase Branch(const char* name, uint16_t word, uint16_t psw, bool taken)
{
    // word | 3 puts offset 3 into the low byte, which is zero in every base word passed here.
    // Taken gives 01002 + 2 * 3 = 01010; not taken leaves PC just past the one word. Both outcomes
    // cost 54 ticks. The Taken/NotTaken suffix keeps names distinct when one condition is listed
    // both ways, e.g. "Bne".
    return {.name = std::string(name) + (taken ? "Taken" : "NotTaken"),
            .code = {static_cast<uint16_t>(word | 3)},
            .psw = psw,
            .pc = taken ? 01010 : 01002,
            .ticks = 54};
}

InstructionCase Reserved(uint16_t word)
{
    // The PSW is set to 05 so the expected trap frame pushes 05 and the handler PSW 0342 replaces
    // it. No instruction time is counted, only the 200 every trap row adds. The name is "Reserved"
    // followed by the word's octal text, so each listed word gives a separate test.
    return {.name = "Reserved" + Oct(word), .code = {word}, .psw = 05, .trap = 010, .ticks = 0 + 200};
}

// TSTB (Rn)+ and TSTB -(Rn) step R0..R5 by one byte.
InstructionCase ByteAutoincrement(int n)
{
    // TSTB (Rn)+ with Rn at odd address 03001 reads the high byte of word 03000, which is 0200.
    // That sets N alone (PSW 010) and steps Rn by one to 03002. SP and PC, which step by two, have
    // their own rows.
    return {.name = "TstbAutoincrementR" + std::to_string(n),
            .code = {static_cast<uint16_t>(0105720 + n)},
            .regs = {{n, 03001}},
            .mem = {{03000, 0100000}},
            .regsAfter = {{n, 03002}},
            .pswAfter = 010,
            .ticks = 80};
}

InstructionCase ByteAutodecrement(int n)
{
    // TSTB -(Rn) steps Rn from 03002 down to 03001 first, then reads the same high byte 0200 of
    // word 03000. So N alone is set and Rn ends at 03001.
    return {.name = "TstbAutodecrementR" + std::to_string(n),
            .code = {static_cast<uint16_t>(0105740 + n)},
            .regs = {{n, 03002}},
            .mem = {{03000, 0100000}},
            .regsAfter = {{n, 03001}},
            .pswAfter = 010,
            .ticks = 80};
}

// Builds the literal rows first, then appends one Reserved row per listed word; the order only
// affects the order of test instances. For example, SobLoops (077002, R0 = 3) decrements R0 to 2
// and, being nonzero, goes back 2 words from 01002 to 0776. SobFromZeroLoops (077277) takes R2
// from 0 to 0177777 and goes back 077 words: 01002 - 0176 = 0604.
std::vector<InstructionCase> Cases()
{
    // All numbers are octal, and ticks are written as sums of parts. Relative and indexed operands
    // count from the PC after the index word: JmpRelative adds 0774 to 01004 for 02000, and
    // MovRelative adds 01774 for 03000. Branch offsets are signed word counts from 01002, so
    // 000600 gives 01002 - 0400 = 0402. For Mark with nn = 2, SP = 01002 + 4 = 01006; popping R5
    // from there yields 04444 and leaves SP at 01010.
    std::vector<InstructionCase> cases = {
        // Zero-operand instructions.
        {.name = "Halt", .code = {0}, .psw = 017, .trap = 04, .ticks = 280 + 200},
        {.name = "Reserved000010", .code = {010}, .trap = 04, .ticks = 280 + 200},
        {.name = "Reserved000017", .code = {017}, .trap = 04, .ticks = 280 + 200},
        {.name = "HaltRequestDiscardsFetchedInstruction", .code = {005200}, .regs = {{0, 5}},
         .haltRequest = true, .trap = 04, .ticks = 280 + 200},
        {.name = "HaltRequestEndsWait", .code = {1}, .haltRequest = true, .trap = 04, .ticks = 280 + 200},
        {.name = "WaitReleasedContinues", .code = {1}, .waitReleased = true, .ticks = 0},
        {.name = "WaitWithoutReleaseWaits", .code = {1}, .psw = 017, .pc = 01000, .ticks = 75},
        {.name = "Rti", .code = {2}, .mem = {{0700, 02000}, {0702, 0177777}}, .pc = 02000,
         .regsAfter = {{6, 0704}}, .pswAfter = 0177777, .ticks = 134},
        {.name = "Rtt", .code = {6}, .psw = 017, .mem = {{0700, 02000}, {0702, 020}}, .pc = 02000,
         .regsAfter = {{6, 0704}}, .pswAfter = 020, .ticks = 134},
        {.name = "Bpt", .code = {3}, .psw = 017, .trap = 014, .ticks = 228 + 200},
        {.name = "Iot", .code = {4}, .psw = 01, .trap = 020, .ticks = 228 + 200},
        {.name = "Reset", .code = {5}, .psw = 017,
         .mem = {{0177660, 0200}, {0177662, 0123}, {0177706, 0123}, {0177712, 0377}},
         .memAfter = {{0177660, 0100}, {0177662, 0}}, .ticks = 3800},

        // JMP and RTS.
        {.name = "JmpRegisterDeferred", .code = {000111}, .regs = {{1, 02000}}, .pc = 02000, .ticks = 68},
        {.name = "JmpAutoincrement", .code = {000121}, .regs = {{1, 02000}}, .pc = 02000,
         .regsAfter = {{1, 02002}}, .ticks = 68},
        {.name = "JmpAutoincrementDeferred", .code = {000131}, .regs = {{1, 03000}},
         .mem = {{03000, 02000}}, .pc = 02000, .regsAfter = {{1, 03002}}, .ticks = 94},
        {.name = "JmpAutodecrement", .code = {000141}, .regs = {{1, 02002}}, .pc = 02000,
         .regsAfter = {{1, 02000}}, .ticks = 68},
        {.name = "JmpAutodecrementDeferred", .code = {000151}, .regs = {{1, 03002}},
         .mem = {{03000, 02000}}, .pc = 02000, .regsAfter = {{1, 03000}}, .ticks = 94},
        {.name = "JmpIndexed", .code = {000161, 0100}, .regs = {{1, 01700}}, .pc = 02000, .ticks = 94},
        {.name = "JmpIndexedDeferred", .code = {000171, 0100}, .regs = {{1, 02700}},
         .mem = {{03000, 02000}}, .pc = 02000, .ticks = 120},
        {.name = "JmpAbsolute", .code = {000137, 02000}, .pc = 02000, .ticks = 94},
        {.name = "JmpRelative", .code = {000167, 0774}, .pc = 02000, .ticks = 94},
        {.name = "JmpRelativeDeferred", .code = {000177, 01774}, .mem = {{03000, 02000}}, .pc = 02000,
         .ticks = 120},
        {.name = "JmpRegisterIsWrongAddressing", .code = {000100}, .fault = kWrongAddressing,
         .faultAddress = 000100},
        {.name = "RtsR5", .code = {000205}, .regs = {{5, 02000}}, .mem = {{0700, 04444}}, .pc = 02000,
         .regsAfter = {{5, 04444}, {6, 0702}}, .ticks = 108},
        {.name = "RtsPc", .code = {000207}, .mem = {{0700, 02000}}, .pc = 02000,
         .regsAfter = {{6, 0702}}, .ticks = 108},

        // Condition-code operators.
        {.name = "Nop", .code = {0240}, .psw = 017, .ticks = 40},
        {.name = "Nop260", .code = {0260}, .psw = 0, .ticks = 40},
        {.name = "Clc", .code = {0241}, .psw = 0377, .pswAfter = 0376, .ticks = 40},
        {.name = "Cln", .code = {0250}, .psw = 0377, .pswAfter = 0367, .ticks = 40},
        {.name = "Ccc", .code = {0257}, .psw = 0377, .pswAfter = 0360, .ticks = 40},
        {.name = "Sev", .code = {0262}, .psw = 0, .pswAfter = 02, .ticks = 40},
        {.name = "Scc", .code = {0277}, .psw = 0, .pswAfter = 017, .ticks = 40},
        {.name = "SenSec", .code = {0271}, .psw = 0, .pswAfter = 011, .ticks = 40},
        // Bits 0, 1 and 3 name C, V and N.
        {.name = "ClnClvClc", .code = {0253}, .psw = 0377, .pswAfter = 0364, .ticks = 40},

        // SWAB.
        {.name = "SwabRegister", .code = {0300}, .regs = {{0, 0177400}}, .psw = 03,
         .regsAfter = {{0, 0377}}, .pswAfter = 010, .ticks = 40},
        {.name = "SwabZeroLowByte", .code = {0300}, .regs = {{0, 0377}}, .psw = 010,
         .regsAfter = {{0, 0177400}}, .pswAfter = 04, .ticks = 40},
        {.name = "SwabMemory", .code = {0311}, .regs = {{1, 03000}}, .psw = 017,
         .mem = {{03000, 011064}}, .pswAfter = 0, .memAfter = {{03000, 032022}}, .ticks = 54 + 40},

        // Branches: every condition both ways; the offset counts words from the next one.
        Branch("Br", 000400, 0, true),
        Branch("Bne", 001000, 0, true),
        Branch("Bne", 001000, 04, false),
        Branch("Beq", 001400, 04, true),
        Branch("Beq", 001400, 0, false),
        Branch("Bge", 002000, 012, true),
        Branch("Bge", 002000, 010, false),
        Branch("Blt", 002400, 02, true),
        Branch("Blt", 002400, 012, false),
        Branch("Bgt", 003000, 012, true),
        Branch("Bgt", 003000, 04, false),
        Branch("BgtNegative", 003000, 010, false),
        Branch("Ble", 003400, 04, true),
        Branch("BleOverflow", 003400, 02, true),
        Branch("Ble", 003400, 012, false),
        Branch("Bpl", 0100000, 0, true),
        Branch("Bpl", 0100000, 010, false),
        Branch("Bmi", 0100400, 010, true),
        Branch("Bmi", 0100400, 0, false),
        Branch("Bhi", 0101000, 0, true),
        Branch("BhiCarry", 0101000, 01, false),
        Branch("BhiZero", 0101000, 04, false),
        Branch("BlosCarry", 0101400, 01, true),
        Branch("BlosZero", 0101400, 04, true),
        Branch("Blos", 0101400, 0, false),
        Branch("Bvc", 0102000, 0, true),
        Branch("Bvc", 0102000, 02, false),
        Branch("Bvs", 0102400, 02, true),
        Branch("Bvs", 0102400, 0, false),
        Branch("Bcc", 0103000, 016, true),
        Branch("Bcc", 0103000, 01, false),
        Branch("Bcs", 0103400, 01, true),
        Branch("Bcs", 0103400, 016, false),
        {.name = "BrToItself", .code = {000777}, .pc = 01000, .ticks = 54},
        {.name = "BrFurthestBack", .code = {000600}, .pc = 0402, .ticks = 54},
        {.name = "BrFurthestForward", .code = {000577}, .pc = 01400, .ticks = 54},

        // JSR.
        {.name = "JsrPcAbsolute", .code = {004737, 02000}, .pc = 02000, .regsAfter = {{6, 0676}},
         .memAfter = {{0676, 01004}}, .ticks = 94},
        {.name = "JsrR5RegisterDeferred", .code = {004511}, .regs = {{1, 02000}, {5, 0111}}, .pc = 02000,
         .regsAfter = {{5, 01002}, {6, 0676}}, .memAfter = {{0676, 0111}}, .ticks = 68},
        {.name = "JsrPcAutoincrementDeferred", .code = {004731}, .regs = {{1, 03000}},
         .mem = {{03000, 02000}}, .pc = 02000, .regsAfter = {{1, 03002}, {6, 0676}},
         .memAfter = {{0676, 01002}}, .ticks = 94},
        {.name = "JsrPcIndexed", .code = {004761, 0100}, .regs = {{1, 01700}}, .pc = 02000,
         .regsAfter = {{6, 0676}}, .memAfter = {{0676, 01004}}, .ticks = 94},
        {.name = "JsrRegisterIsWrongAddressing", .code = {004700}, .fault = kWrongAddressing,
         .faultAddress = 004700},

        // Single-operand group, word and byte.
        {.name = "Clr", .code = {005000}, .regs = {{0, 0123456}}, .psw = 017, .regsAfter = {{0, 0}},
         .pswAfter = 04, .ticks = 40},
        {.name = "ClrbRegisterKeepsHighByte", .code = {0105000}, .regs = {{0, 0123456}}, .psw = 013,
         .regsAfter = {{0, 0123400}}, .pswAfter = 04, .ticks = 40},
        {.name = "ClrbOddAddress", .code = {0105011}, .regs = {{1, 03001}}, .mem = {{03000, 0177777}},
         .pswAfter = 04, .memAfter = {{03000, 0377}}, .ticks = 54 + 40},
        {.name = "ClrIndexed", .code = {005061, 0100}, .regs = {{1, 02700}}, .mem = {{03000, 0123}},
         .pswAfter = 04, .memAfter = {{03000, 0}}, .ticks = 80 + 40},
        {.name = "Com", .code = {005100}, .psw = 02, .regsAfter = {{0, 0177777}}, .pswAfter = 011,
         .ticks = 40},
        {.name = "Comb", .code = {0105100}, .regs = {{0, 0125}}, .regsAfter = {{0, 0252}}, .pswAfter = 011,
         .ticks = 40},
        {.name = "IncOverflowKeepsCarry", .code = {005200}, .regs = {{0, 077777}}, .psw = 01,
         .regsAfter = {{0, 0100000}}, .pswAfter = 013, .ticks = 40},
        {.name = "IncToZero", .code = {005200}, .regs = {{0, 0177777}}, .regsAfter = {{0, 0}},
         .pswAfter = 04, .ticks = 40},
        {.name = "IncbOverflow", .code = {0105200}, .regs = {{0, 0177}}, .regsAfter = {{0, 0200}},
         .pswAfter = 012, .ticks = 40},
        {.name = "IncbWrapsLowByteOnly", .code = {0105200}, .regs = {{0, 01377}}, .psw = 01,
         .regsAfter = {{0, 01000}}, .pswAfter = 05, .ticks = 40},
        {.name = "DecOverflowKeepsCarry", .code = {005300}, .regs = {{0, 0100000}}, .psw = 01,
         .regsAfter = {{0, 077777}}, .pswAfter = 03, .ticks = 40},
        {.name = "DecToMinusOne", .code = {005300}, .regsAfter = {{0, 0177777}}, .pswAfter = 010,
         .ticks = 40},
        {.name = "DecbOverflow", .code = {0105300}, .regs = {{0, 0200}}, .regsAfter = {{0, 0177}},
         .pswAfter = 02, .ticks = 40},
        {.name = "DecbWrapsLowByteOnly", .code = {0105300}, .regs = {{0, 0400}}, .regsAfter = {{0, 0777}},
         .pswAfter = 010, .ticks = 40},
        {.name = "NegZeroClearsCarry", .code = {005400}, .psw = 017, .pswAfter = 04, .ticks = 40},
        {.name = "NegOne", .code = {005400}, .regs = {{0, 1}}, .regsAfter = {{0, 0177777}}, .pswAfter = 011,
         .ticks = 40},
        {.name = "NegMostNegative", .code = {005400}, .regs = {{0, 0100000}}, .pswAfter = 013, .ticks = 40},
        {.name = "NegbMostNegative", .code = {0105400}, .regs = {{0, 0200}}, .pswAfter = 013, .ticks = 40},
        {.name = "NegbZeroClearsCarry", .code = {0105400}, .regs = {{0, 0177400}}, .psw = 01,
         .pswAfter = 04, .ticks = 40},
        {.name = "NegbLowByteOnly", .code = {0105400}, .regs = {{0, 0401}}, .regsAfter = {{0, 0777}},
         .pswAfter = 011, .ticks = 40},
        {.name = "AdcCarryOverflows", .code = {005500}, .regs = {{0, 077777}}, .psw = 01,
         .regsAfter = {{0, 0100000}}, .pswAfter = 012, .ticks = 40},
        {.name = "AdcCarryWraps", .code = {005500}, .regs = {{0, 0177777}}, .psw = 01,
         .regsAfter = {{0, 0}}, .pswAfter = 05, .ticks = 40},
        {.name = "AdcWithoutCarry", .code = {005500}, .regs = {{0, 077777}}, .psw = 016, .pswAfter = 0,
         .ticks = 40},
        {.name = "AdcWithoutCarryLeavesRomAlone", .code = {005537, 0120000}, .pswAfter = 04,
         .ticks = 80 + 40},
        {.name = "AdcWithCarryIntoRomFaults", .code = {005537, 0120000}, .psw = 01,
         .fault = kCantWriteAddress, .faultAddress = 0120000},
        {.name = "AdcbCarryWraps", .code = {0105500}, .regs = {{0, 01377}}, .psw = 01,
         .regsAfter = {{0, 01000}}, .pswAfter = 05, .ticks = 40},
        {.name = "AdcbCarryOverflows", .code = {0105500}, .regs = {{0, 0177}}, .psw = 01,
         .regsAfter = {{0, 0200}}, .pswAfter = 012, .ticks = 40},
        {.name = "SbcCarryOverflows", .code = {005600}, .regs = {{0, 0100000}}, .psw = 01,
         .regsAfter = {{0, 077777}}, .pswAfter = 02, .ticks = 40},
        {.name = "SbcCarryBorrows", .code = {005600}, .psw = 01, .regsAfter = {{0, 0177777}},
         .pswAfter = 011, .ticks = 40},
        {.name = "SbcWithoutCarry", .code = {005600}, .psw = 012, .pswAfter = 04, .ticks = 40},
        {.name = "SbcbCarryOverflows", .code = {0105600}, .regs = {{0, 0200}}, .psw = 01,
         .regsAfter = {{0, 0177}}, .pswAfter = 02, .ticks = 40},
        {.name = "SbcbCarryBorrows", .code = {0105600}, .regs = {{0, 0400}}, .psw = 01,
         .regsAfter = {{0, 0777}}, .pswAfter = 011, .ticks = 40},
        {.name = "TstNegative", .code = {005700}, .regs = {{0, 0100000}}, .psw = 03, .pswAfter = 010,
         .ticks = 40},
        {.name = "TstZero", .code = {005700}, .psw = 013, .pswAfter = 04, .ticks = 40},
        {.name = "TstRegisterDeferred", .code = {005711}, .regs = {{1, 03000}}, .psw = 017,
         .mem = {{03000, 1}}, .pswAfter = 0, .ticks = 40 + 40},
        {.name = "TstRomAbsolute", .code = {005737, 0120000}, .pswAfter = 04, .ticks = 68 + 40},
        {.name = "TstbNegative", .code = {0105700}, .regs = {{0, 0200}}, .pswAfter = 010, .ticks = 40},
        {.name = "TstbIgnoresHighByte", .code = {0105700}, .regs = {{0, 0177400}}, .pswAfter = 04,
         .ticks = 40},
        {.name = "RorIntoCarry", .code = {006000}, .regs = {{0, 1}}, .regsAfter = {{0, 0}}, .pswAfter = 07,
         .ticks = 40},
        {.name = "RorFromCarry", .code = {006000}, .psw = 01, .regsAfter = {{0, 0100000}}, .pswAfter = 012,
         .ticks = 40},
        {.name = "RorbIntoCarry", .code = {0106000}, .regs = {{0, 0401}}, .regsAfter = {{0, 0400}},
         .pswAfter = 07, .ticks = 40},
        {.name = "RorbFromCarry", .code = {0106000}, .psw = 01, .regsAfter = {{0, 0200}}, .pswAfter = 012,
         .ticks = 40},
        {.name = "RolIntoCarry", .code = {006100}, .regs = {{0, 0100000}}, .regsAfter = {{0, 0}},
         .pswAfter = 07, .ticks = 40},
        {.name = "RolFromCarry", .code = {006100}, .regs = {{0, 1}}, .psw = 01, .regsAfter = {{0, 3}},
         .pswAfter = 0, .ticks = 40},
        {.name = "RolbIntoCarry", .code = {0106100}, .regs = {{0, 0200}}, .regsAfter = {{0, 0}},
         .pswAfter = 07, .ticks = 40},
        {.name = "RolbKeepsHighByte", .code = {0106100}, .regs = {{0, 0700}}, .regsAfter = {{0, 0600}},
         .pswAfter = 011, .ticks = 40},
        {.name = "AsrNegative", .code = {006200}, .regs = {{0, 0100001}}, .regsAfter = {{0, 0140000}},
         .pswAfter = 011, .ticks = 40},
        {.name = "AsrToZero", .code = {006200}, .regs = {{0, 1}}, .regsAfter = {{0, 0}}, .pswAfter = 07,
         .ticks = 40},
        {.name = "AsrbNegative", .code = {0106200}, .regs = {{0, 0201}}, .regsAfter = {{0, 0300}},
         .pswAfter = 011, .ticks = 40},
        {.name = "AsrbKeepsHighByte", .code = {0106200}, .regs = {{0, 0177001}},
         .regsAfter = {{0, 0177000}}, .pswAfter = 07, .ticks = 40},
        {.name = "AslCarry", .code = {006300}, .regs = {{0, 0140000}}, .regsAfter = {{0, 0100000}},
         .pswAfter = 011, .ticks = 40},
        {.name = "AslOverflow", .code = {006300}, .regs = {{0, 040000}}, .regsAfter = {{0, 0100000}},
         .pswAfter = 012, .ticks = 40},
        {.name = "AslbCarry", .code = {0106300}, .regs = {{0, 0300}}, .regsAfter = {{0, 0200}},
         .pswAfter = 011, .ticks = 40},
        {.name = "AslbOverflow", .code = {0106300}, .regs = {{0, 0100}}, .regsAfter = {{0, 0200}},
         .pswAfter = 012, .ticks = 40},
        {.name = "AslbKeepsHighByte", .code = {0106300}, .regs = {{0, 0177600}},
         .regsAfter = {{0, 0177400}}, .pswAfter = 07, .ticks = 40},
        {.name = "IncMemoryAutoincrementDeferred", .code = {005231}, .regs = {{1, 03000}},
         .mem = {{03000, 03100}, {03100, 041}}, .regsAfter = {{1, 03002}}, .memAfter = {{03100, 042}},
         .ticks = 80 + 40},
        {.name = "DecMemoryAutodecrementDeferred", .code = {005351}, .regs = {{1, 03002}},
         .mem = {{03000, 03100}, {03100, 041}}, .regsAfter = {{1, 03000}}, .memAfter = {{03100, 040}},
         .ticks = 80 + 40},
        {.name = "ComMemoryIndexedDeferred", .code = {005171, 0100}, .regs = {{1, 02700}},
         .mem = {{03000, 03100}, {03100, 0177400}}, .pswAfter = 01, .memAfter = {{03100, 0377}},
         .ticks = 108 + 40},
        {.name = "NegMemoryAutodecrement", .code = {005441}, .regs = {{1, 03002}}, .mem = {{03000, 2}},
         .regsAfter = {{1, 03000}}, .pswAfter = 011, .memAfter = {{03000, 0177776}}, .ticks = 54 + 40},
        {.name = "AslMemoryRelative", .code = {006367, 01774}, .mem = {{03000, 1}}, .pswAfter = 0,
         .memAfter = {{03000, 2}}, .ticks = 80 + 40},
        {.name = "AslMemoryRelativeDeferred", .code = {006377, 01774}, .mem = {{03000, 03100}, {03100, 1}},
         .pswAfter = 0, .memAfter = {{03100, 2}}, .ticks = 108 + 40},

        // MARK: SP := PC + 2 * nn, PC := R5, R5 := pop.
        {.name = "Mark", .code = {006402, 0111, 0222, 04444}, .regs = {{5, 02000}}, .pc = 02000,
         .regsAfter = {{5, 04444}, {6, 01010}}, .ticks = 118},

        // SXT: Z from the value written, V cleared, N and C kept.
        {.name = "SxtNegative", .code = {006700}, .regs = {{0, 0123}}, .psw = 017,
         .regsAfter = {{0, 0177777}}, .pswAfter = 011, .ticks = 40},
        {.name = "SxtPositive", .code = {006700}, .regs = {{0, 0123}}, .psw = 03, .regsAfter = {{0, 0}},
         .pswAfter = 05, .ticks = 40},
        {.name = "SxtMemory", .code = {006711}, .regs = {{1, 03000}}, .psw = 010, .mem = {{03000, 0123}},
         .memAfter = {{03000, 0177777}}, .ticks = 54 + 40},

        // MOV: every source mode into R0.
        {.name = "MovRegister", .code = {010100}, .regs = {{1, 0123}}, .psw = 03, .regsAfter = {{0, 0123}},
         .pswAfter = 01, .ticks = 40},
        {.name = "MovRegisterDeferred", .code = {011100}, .regs = {{1, 03000}}, .mem = {{03000, 0123}},
         .regsAfter = {{0, 0123}}, .ticks = 40 + 40},
        {.name = "MovAutoincrement", .code = {012100}, .regs = {{1, 03000}}, .mem = {{03000, 0123}},
         .regsAfter = {{0, 0123}, {1, 03002}}, .ticks = 40 + 40},
        {.name = "MovAutoincrementDeferred", .code = {013100}, .regs = {{1, 03000}},
         .mem = {{03000, 03100}, {03100, 0444}}, .regsAfter = {{0, 0444}, {1, 03002}}, .ticks = 68 + 40},
        {.name = "MovAutodecrement", .code = {014100}, .regs = {{1, 03002}}, .mem = {{03000, 0123}},
         .regsAfter = {{0, 0123}, {1, 03000}}, .ticks = 40 + 40},
        {.name = "MovAutodecrementDeferred", .code = {015100}, .regs = {{1, 03002}},
         .mem = {{03000, 03100}, {03100, 0444}}, .regsAfter = {{0, 0444}, {1, 03000}}, .ticks = 68 + 40},
        {.name = "MovIndexed", .code = {016100, 0100}, .regs = {{1, 02700}}, .mem = {{03000, 0123}},
         .regsAfter = {{0, 0123}}, .ticks = 68 + 40},
        {.name = "MovIndexedDeferred", .code = {017100, 0100}, .regs = {{1, 02700}},
         .mem = {{03000, 03100}, {03100, 0444}}, .regsAfter = {{0, 0444}}, .ticks = 94 + 40},
        {.name = "MovImmediate", .code = {012700, 0123}, .regsAfter = {{0, 0123}}, .ticks = 40 + 0 + 40},
        {.name = "MovAbsolute", .code = {013700, 03000}, .mem = {{03000, 0123}}, .regsAfter = {{0, 0123}},
         .ticks = 68 + 40},
        {.name = "MovRelative", .code = {016700, 01774}, .mem = {{03000, 0123}}, .regsAfter = {{0, 0123}},
         .ticks = 68 + 40},
        {.name = "MovRelativeDeferred", .code = {017700, 01774}, .mem = {{03000, 03100}, {03100, 0444}},
         .regsAfter = {{0, 0444}}, .ticks = 94 + 40},
        {.name = "MovFromPc", .code = {010700}, .regsAfter = {{0, 01002}}, .ticks = 40},
        {.name = "MovNegativeSetsN", .code = {012700, 0100000}, .psw = 03, .regsAfter = {{0, 0100000}},
         .pswAfter = 011, .ticks = 80},
        {.name = "MovZeroSetsZKeepsC", .code = {012700, 0}, .regs = {{0, 5}}, .psw = 011,
         .regsAfter = {{0, 0}}, .pswAfter = 05, .ticks = 80},
        {.name = "MovPop", .code = {012600}, .mem = {{0700, 0123}}, .regsAfter = {{0, 0123}, {6, 0702}},
         .ticks = 80},

        // MOV: every destination mode from R1.
        {.name = "MovToRegisterDeferred", .code = {010112}, .regs = {{1, 0123}, {2, 03000}},
         .memAfter = {{03000, 0123}}, .ticks = 68 + 40},
        {.name = "MovToAutoincrement", .code = {010122}, .regs = {{1, 0123}, {2, 03000}},
         .regsAfter = {{2, 03002}}, .memAfter = {{03000, 0123}}, .ticks = 68 + 40},
        {.name = "MovToAutoincrementDeferred", .code = {010132}, .regs = {{1, 0123}, {2, 03000}},
         .mem = {{03000, 03100}}, .regsAfter = {{2, 03002}}, .memAfter = {{03100, 0123}}, .ticks = 108 + 40},
        {.name = "MovToAutodecrement", .code = {010142}, .regs = {{1, 0123}, {2, 03002}},
         .regsAfter = {{2, 03000}}, .memAfter = {{03000, 0123}}, .ticks = 68 + 40},
        {.name = "MovToAutodecrementDeferred", .code = {010152}, .regs = {{1, 0123}, {2, 03002}},
         .mem = {{03000, 03100}}, .regsAfter = {{2, 03000}}, .memAfter = {{03100, 0123}}, .ticks = 108 + 40},
        {.name = "MovToIndexed", .code = {010162, 0100}, .regs = {{1, 0123}, {2, 02700}},
         .memAfter = {{03000, 0123}}, .ticks = 108 + 40},
        {.name = "MovToIndexedDeferred", .code = {010172, 0100}, .regs = {{1, 0123}, {2, 02700}},
         .mem = {{03000, 03100}}, .memAfter = {{03100, 0123}}, .ticks = 134 + 40},
        {.name = "MovToAbsolute", .code = {010137, 03000}, .regs = {{1, 0123}}, .memAfter = {{03000, 0123}},
         .ticks = 0 + 108 + 40},
        {.name = "MovToRelative", .code = {010167, 01774}, .regs = {{1, 0123}}, .memAfter = {{03000, 0123}},
         .ticks = 108 + 40},
        {.name = "MovToRelativeDeferred", .code = {010177, 01774}, .regs = {{1, 0123}},
         .mem = {{03000, 03100}}, .memAfter = {{03100, 0123}}, .ticks = 134 + 40},
        {.name = "MovToImmediateOverwritesOperand", .code = {010127, 0}, .regs = {{1, 0123}},
         .memAfter = {{01002, 0123}}, .ticks = 68 + 40},
        {.name = "MovToOddAddressWritesEvenWord", .code = {010137, 03001}, .regs = {{1, 0123}},
         .memAfter = {{03000, 0123}}, .ticks = 108 + 40},
        {.name = "MovPush", .code = {010046}, .regs = {{0, 0123}}, .regsAfter = {{6, 0676}},
         .memAfter = {{0676, 0123}}, .ticks = 68 + 40},
        {.name = "MovMemoryToMemory", .code = {012122}, .regs = {{1, 03000}, {2, 03100}},
         .mem = {{03000, 0123}}, .regsAfter = {{1, 03002}, {2, 03102}}, .memAfter = {{03100, 0123}},
         .ticks = 40 + 68 + 40},
        {.name = "MovSourceSideEffectsFirst", .code = {012121}, .regs = {{1, 03000}},
         .mem = {{03000, 0111}, {03002, 0222}}, .regsAfter = {{1, 03004}}, .memAfter = {{03002, 0111}},
         .ticks = 40 + 68 + 40},
        {.name = "MovRegisterIntoItsOwnAutodecrement", .code = {010141}, .regs = {{1, 03002}},
         .regsAfter = {{1, 03000}}, .memAfter = {{03000, 03002}}, .ticks = 68 + 40},
        {.name = "MovImmediateToAbsolute", .code = {012737, 0123, 03000}, .memAfter = {{03000, 0123}},
         .ticks = 40 + 108 + 40},
        {.name = "MovFlagsFromStoredKeyboardStatus", .code = {012737, 0177777, 0177660}, .psw = 011,
         .pswAfter = 01, .memAfter = {{0177660, 0100}}, .ticks = 40 + 108 + 40},
        {.name = "MovZeroFlagFromStoredKeyboardStatus", .code = {012737, 0200, 0177660}, .pswAfter = 04,
         .ticks = 40 + 108 + 40},
        {.name = "MovToRomFaults", .code = {010037, 0120000}, .fault = kCantWriteAddress,
         .faultAddress = 0120000},
        {.name = "MovToRomAfterAutoincrement", .code = {010021}, .regs = {{1, 0120000}},
         .regsAfter = {{1, 0120002}}, .fault = kCantWriteAddress, .faultAddress = 0120000},
        {.name = "MovToReadOnlyRegisterFaults", .code = {010037, 0177700}, .fault = kCantWriteAddress,
         .faultAddress = 0177700},

        // MOVB: a register destination takes the byte sign-extended; memory keeps the other byte.
        {.name = "MovbImmediateSignExtends", .code = {0112702, 0200}, .regsAfter = {{2, 0177600}},
         .pswAfter = 010, .ticks = 40 + 0 + 40},
        {.name = "MovbRegisterSignExtends", .code = {0110100}, .regs = {{1, 0377}},
         .regsAfter = {{0, 0177777}}, .pswAfter = 010, .ticks = 40},
        {.name = "MovbPositiveClearsHighByte", .code = {0110100}, .regs = {{0, 0177777}, {1, 0177577}},
         .psw = 010, .regsAfter = {{0, 0177}}, .pswAfter = 0, .ticks = 40},
        {.name = "MovbToOddAddressKeepsLowByte", .code = {0110112}, .regs = {{1, 0177601}, {2, 03001}},
         .mem = {{03000, 010421}}, .pswAfter = 010, .memAfter = {{03000, 0100421}}, .ticks = 68 + 40},
        {.name = "MovbAutoincrementStepsOne", .code = {0112100}, .regs = {{1, 03001}},
         .mem = {{03000, 0100021}}, .regsAfter = {{0, 0177600}, {1, 03002}}, .pswAfter = 010,
         .ticks = 40 + 40},
        {.name = "MovbAutodecrementStepsOne", .code = {0110142}, .regs = {{1, 0123}, {2, 03001}},
         .mem = {{03000, 0177777}}, .regsAfter = {{2, 03000}}, .memAfter = {{03000, 0177523}},
         .ticks = 68 + 40},
        {.name = "MovbPopStepsTwo", .code = {0112600}, .mem = {{0700, 0443}},
         .regsAfter = {{0, 043}, {6, 0702}}, .ticks = 40 + 40},
        {.name = "MovbPushStepsTwo", .code = {0110046}, .regs = {{0, 0125}}, .mem = {{0676, 0177400}},
         .regsAfter = {{6, 0676}}, .memAfter = {{0676, 0177525}}, .ticks = 68 + 40},
        {.name = "MovbAutoincrementDeferredStepsTwo", .code = {0113100}, .regs = {{1, 03000}},
         .mem = {{03000, 03101}, {03100, 042000}}, .regsAfter = {{0, 0104}, {1, 03002}}, .ticks = 68 + 40},
        {.name = "MovbAutodecrementDeferredStepsTwo", .code = {0115100}, .regs = {{1, 03002}},
         .mem = {{03000, 03100}, {03100, 0104}}, .regsAfter = {{0, 0104}, {1, 03000}}, .ticks = 68 + 40},
        {.name = "TstbAutoincrementSpStepsTwo", .code = {0105726}, .mem = {{0700, 0200}},
         .regsAfter = {{6, 0702}}, .pswAfter = 010, .ticks = 40 + 40},
        {.name = "TstbAutodecrementSpStepsTwo", .code = {0105746}, .mem = {{0676, 0200}},
         .regsAfter = {{6, 0676}}, .pswAfter = 010, .ticks = 40 + 40},
        {.name = "TstbImmediateStepsPcTwo", .code = {0105727, 0200}, .pswAfter = 010, .ticks = 40 + 40},
        ByteAutoincrement(0), ByteAutoincrement(1), ByteAutoincrement(2),
        ByteAutoincrement(3), ByteAutoincrement(4), ByteAutoincrement(5),
        ByteAutodecrement(0), ByteAutodecrement(1), ByteAutodecrement(2),
        ByteAutodecrement(3), ByteAutodecrement(4), ByteAutodecrement(5),

        // CMP: src - dst.
        {.name = "CmpEqual", .code = {020001}, .regs = {{0, 5}, {1, 5}}, .psw = 013, .pswAfter = 04,
         .ticks = 40},
        {.name = "CmpSourceBelow", .code = {020001}, .regs = {{0, 1}, {1, 2}}, .pswAfter = 011, .ticks = 40},
        {.name = "CmpOverflow", .code = {020001}, .regs = {{0, 0100000}, {1, 1}}, .pswAfter = 02,
         .ticks = 40},
        {.name = "CmpOverflowAndBorrow", .code = {020001}, .regs = {{0, 077777}, {1, 0177777}},
         .pswAfter = 013, .ticks = 40},
        {.name = "CmpImmediateWithMemory", .code = {022711, 0123}, .regs = {{1, 03000}},
         .mem = {{03000, 0123}}, .pswAfter = 04, .ticks = 40 + 68 + 40},
        {.name = "CmpWithRomReadsOnly", .code = {020037, 0120000}, .pswAfter = 04, .ticks = 0 + 94 + 40},
        {.name = "CmpbOverflow", .code = {0120001}, .regs = {{0, 0177600}, {1, 0401}}, .pswAfter = 02,
         .ticks = 40},
        {.name = "CmpbBorrow", .code = {0120001}, .regs = {{0, 1}, {1, 0377}}, .pswAfter = 01, .ticks = 40},

        // BIT, BIC, BIS.
        {.name = "BitKeepsCarry", .code = {030001}, .regs = {{0, 0100000}, {1, 0177777}}, .psw = 03,
         .pswAfter = 011, .ticks = 40},
        {.name = "BitZero", .code = {030001}, .regs = {{0, 0177400}, {1, 0377}}, .pswAfter = 04,
         .ticks = 40},
        {.name = "BitbIgnoresHighBytes", .code = {0130001}, .regs = {{0, 0400}, {1, 0400}}, .pswAfter = 04,
         .ticks = 40},
        {.name = "BitImmediateWithMemory", .code = {032711, 1}, .regs = {{1, 03000}}, .psw = 04,
         .mem = {{03000, 1}}, .pswAfter = 0, .ticks = 40 + 68 + 40},
        {.name = "Bic", .code = {040001}, .regs = {{0, 0377}, {1, 0177777}}, .psw = 03,
         .regsAfter = {{1, 0177400}}, .pswAfter = 011, .ticks = 40},
        {.name = "BicToZero", .code = {040001}, .regs = {{0, 0177777}, {1, 0123}}, .regsAfter = {{1, 0}},
         .pswAfter = 04, .ticks = 40},
        {.name = "BicbImmediateOddAddress", .code = {0142711, 1}, .regs = {{1, 03001}},
         .mem = {{03000, 01401}}, .pswAfter = 0, .memAfter = {{03000, 01001}}, .ticks = 40 + 68 + 40},
        {.name = "Bis", .code = {050001}, .regs = {{0, 0100000}, {1, 1}}, .regsAfter = {{1, 0100001}},
         .pswAfter = 010, .ticks = 40},
        {.name = "BisbRegisterIsNotSignExtended", .code = {0150001}, .regs = {{0, 0200}},
         .regsAfter = {{1, 0200}}, .pswAfter = 010, .ticks = 40},
        {.name = "BisbKeepsHighByte", .code = {0150001}, .regs = {{0, 0177401}, {1, 073400}},
         .regsAfter = {{1, 073401}}, .pswAfter = 0, .ticks = 40},

        // ADD and SUB: overflow, carry and borrow.
        {.name = "Add", .code = {060001}, .regs = {{0, 1}, {1, 1}}, .psw = 017, .regsAfter = {{1, 2}},
         .pswAfter = 0, .ticks = 40},
        {.name = "AddOverflow", .code = {060001}, .regs = {{0, 1}, {1, 077777}}, .regsAfter = {{1, 0100000}},
         .pswAfter = 012, .ticks = 40},
        {.name = "AddCarry", .code = {060001}, .regs = {{0, 1}, {1, 0177777}}, .regsAfter = {{1, 0}},
         .pswAfter = 05, .ticks = 40},
        {.name = "AddOverflowAndCarry", .code = {060001}, .regs = {{0, 0100000}, {1, 0100000}},
         .regsAfter = {{1, 0}}, .pswAfter = 07, .ticks = 40},
        {.name = "AddNegativesCarry", .code = {060001}, .regs = {{0, 0177777}, {1, 0177777}},
         .regsAfter = {{1, 0177776}}, .pswAfter = 011, .ticks = 40},
        {.name = "AddImmediateToAbsolute", .code = {062737, 5, 03000}, .mem = {{03000, 3}},
         .memAfter = {{03000, 010}}, .ticks = 40 + 108 + 40},
        {.name = "Sub", .code = {0160001}, .regs = {{0, 1}, {1, 3}}, .psw = 017, .regsAfter = {{1, 2}},
         .pswAfter = 0, .ticks = 40},
        {.name = "SubOverflow", .code = {0160001}, .regs = {{0, 1}, {1, 0100000}},
         .regsAfter = {{1, 077777}}, .pswAfter = 02, .ticks = 40},
        {.name = "SubBorrow", .code = {0160001}, .regs = {{0, 1}}, .regsAfter = {{1, 0177777}},
         .pswAfter = 011, .ticks = 40},
        {.name = "SubOverflowAndBorrow", .code = {0160001}, .regs = {{0, 0177777}, {1, 077777}},
         .regsAfter = {{1, 0100000}}, .pswAfter = 013, .ticks = 40},
        {.name = "SubToZero", .code = {0160001}, .regs = {{0, 0123}, {1, 0123}}, .regsAfter = {{1, 0}},
         .pswAfter = 04, .ticks = 40},
        {.name = "SubAutoincrementFromAbsolute", .code = {0162137, 03000}, .regs = {{1, 03100}},
         .mem = {{03000, 5}, {03100, 2}}, .regsAfter = {{1, 03102}}, .memAfter = {{03000, 3}},
         .ticks = 40 + 108 + 40},

        // XOR, SOB.
        {.name = "XorKeepsCarry", .code = {074001}, .regs = {{0, 0177400}, {1, 0177777}}, .psw = 013,
         .regsAfter = {{1, 0377}}, .pswAfter = 01, .ticks = 40},
        {.name = "XorToZero", .code = {074001}, .regs = {{0, 0123}, {1, 0123}}, .regsAfter = {{1, 0}},
         .pswAfter = 04, .ticks = 40},
        {.name = "XorRegisterDeferred", .code = {074011}, .regs = {{0, 0100000}, {1, 03000}},
         .mem = {{03000, 1}}, .pswAfter = 010, .memAfter = {{03000, 0100001}}, .ticks = 68 + 40},
        {.name = "XorAbsolute", .code = {074037, 03000}, .regs = {{0, 1}}, .mem = {{03000, 1}},
         .pswAfter = 04, .memAfter = {{03000, 0}}, .ticks = 94 + 40},
        {.name = "SobLoops", .code = {077002}, .regs = {{0, 3}}, .psw = 017, .pc = 0776,
         .regsAfter = {{0, 2}}, .ticks = 68},
        {.name = "SobFallsThrough", .code = {077002}, .regs = {{0, 1}}, .regsAfter = {{0, 0}}, .ticks = 68},
        {.name = "SobFromZeroLoops", .code = {077277}, .pc = 0604, .regsAfter = {{2, 0177777}}, .ticks = 68},

        // EMT and TRAP.
        {.name = "EmtLowest", .code = {0104000}, .psw = 017, .trap = 030, .ticks = 228 + 200},
        {.name = "EmtHighest", .code = {0104377}, .trap = 030, .ticks = 228 + 200},
        {.name = "TrapLowest", .code = {0104400}, .psw = 010, .trap = 034, .ticks = 228 + 200},
        {.name = "TrapHighest", .code = {0104777}, .trap = 034, .ticks = 228 + 200},

        // MTPS and MFPS.
        {.name = "MtpsRegisterZeroExtends", .code = {0106400}, .regs = {{0, 011064}}, .psw = 0177400,
         .pswAfter = 064, .ticks = 40},
        {.name = "MtpsImmediate", .code = {0106427, 0340}, .pswAfter = 0340, .ticks = 54 + 40},
        {.name = "MtpsOddAddress", .code = {0106411}, .regs = {{1, 03001}}, .mem = {{03000, 017400}},
         .pswAfter = 037, .ticks = 54 + 40},
        {.name = "MtpsAutoincrementStepsOne", .code = {0106421}, .regs = {{1, 03000}}, .mem = {{03000, 012}},
         .regsAfter = {{1, 03001}}, .pswAfter = 012, .ticks = 54 + 40},
        {.name = "MfpsRegisterSignExtends", .code = {0106700}, .psw = 0200, .regsAfter = {{0, 0177600}},
         .ticks = 40},
        {.name = "MfpsRegisterPositive", .code = {0106700}, .regs = {{0, 0177777}}, .psw = 017,
         .regsAfter = {{0, 017}}, .ticks = 40},
        {.name = "MfpsOddAddress", .code = {0106711}, .regs = {{1, 03001}}, .psw = 0345,
         .mem = {{03000, 010421}}, .memAfter = {{03000, 0162421}}, .ticks = 54 + 40},
        {.name = "MfpsAutodecrementStepsOne", .code = {0106741}, .regs = {{1, 03001}}, .psw = 012,
         .mem = {{03000, 010421}}, .regsAfter = {{1, 03000}}, .memAfter = {{03000, 010412}},
         .ticks = 54 + 40},
    };

    // Words outside the instruction set trap to 010.
    for (uint16_t word : std::initializer_list<uint16_t>{000007, 000020, 000077, 000210, 000237, 006500, 006677, 007000, 007777, 070000,
                                                         073777, 075000, 076777, 0106500, 0106677, 0107000, 0107777, 0170000, 0177777}) {
        // Each listed word becomes a row with PSW 05 that expects a trap through 010 after 200
        // ticks. The list mostly pairs the lowest and highest word of a range, e.g. 006500 with
        // 006677, or 0170000 with 0177777.
        cases.push_back(Reserved(word));
    }
    // Called once, when INSTANTIATE_TEST_SUITE_P registers the suite, not once per test.
    return cases;
}

// Parameterized fixture with no state of its own. Each test instance receives one InstructionCase
// through GetParam.
class CpuInstructionTest : public ::testing::TestWithParam<InstructionCase> {};

// Builds a fresh machine from the row, then records the full expected state: the set-up state with
// the row's changes applied, plus a trap frame if one is named. It runs exactly one Execute. It
// then compares all eight registers, the PSW, every word of memory and the halt-trap request.
TEST_P(CpuInstructionTest, Executes)
{
    const InstructionCase& c = GetParam();
    // A new motherboard for every instance, so no memory, register, tick or request state carries
    // from one case to the next.
    CMotherboard board;
    CCpu& cpu = board.Cpu();

    // Vectors are written before the code and the row's memory, so a row's mem entries win if they
    // name the same words.
    for (uint16_t vector : kVectors) {
        // The vector word holds the handler address, e.g. word 010 gets 02010.
        board.PokeWord(vector, Handler(vector));
        // The word after each vector holds that vector's PSW, e.g. word 012 gets 0342.
        board.PokeWord(vector + 2, HandlerPsw(vector));
    }
    uint16_t address = kCode;
    for (uint16_t word : c.code) {
        board.PokeWord(address, word);
        // Byte addresses step by two per word, so a three-word instruction fills 01000, 01002 and
        // 01004.
        address += 2;
    }
    for (const MemWord& m : c.mem) board.PokeWord(m.address, m.value);
    // All eight registers are cleared first, so every register a row does not name starts at zero.
    for (int n = 0; n < 8; ++n) cpu.SetReg(n, 0);
    // SP and PC get their defaults next. The row's regs follow, so they can override either.
    cpu.SetReg(CCpu::kSP, kStack);
    cpu.SetReg(CCpu::kPC, kCode);
    for (const RegValue& r : c.regs) cpu.SetReg(r.reg, r.value);
    // The full 16-bit value is written; MtpsRegisterZeroExtends starts from 0177400 and expects
    // only the loaded byte, 064, to remain.
    cpu.SetPSW(c.psw);
    cpu.SetWaitReleased(c.waitReleased);
    cpu.SetHaltTrapRequest(c.haltRequest);
    // Zeroing the counter makes GetTicks after Execute the cost of this one instruction, including
    // any trap entry.
    cpu.SetTicks(0);

    // The expected state: everything as before except what the case names.
    std::vector<uint16_t> memory(0x8000);
    // Snapshot of every even address from 0 to 0177776 (0x8000 words), read through PeekWord after
    // all setup. Any word the row does not name is expected to read back exactly as it does here.
    for (uint32_t i = 0; i < memory.size(); ++i) memory[i] = board.PeekWord(2 * i);
    std::array<uint16_t, 8> regs;
    // Captured after the row's overrides, so registers not in regsAfter are expected to keep their
    // set-up values.
    for (int n = 0; n < 8; ++n) regs[n] = cpu.GetReg(n);
    // Default PC is just past the code: three words give 01000 + 6 = 01006. This also applies to
    // fault rows, which expect PC past the instruction even though Execute threw.
    regs[CCpu::kPC] = c.pc.value_or(static_cast<uint16_t>(kCode + 2 * c.code.size()));
    // Applied after the default PC, so a row can also change SP here before a trap frame is built
    // from it.
    for (const RegValue& r : c.regsAfter) regs[r.reg] = r.value;
    uint16_t psw = c.pswAfter.value_or(c.psw);
    // The byte address is halved into a word index, matching how the snapshot was filled.
    for (const MemWord& m : c.memAfter) memory[m.address / 2] = m.value;
    // For a trap row, the state so far is the state just before trap entry; this block adds the
    // entry. Take Bpt with SP 0700, PC 01002 and PSW 017. Word 0676 gets 017, 0674 gets 01002, SP
    // becomes 0674, PC 02014 and PSW 0343.
    if (c.trap != 0) {
        const uint16_t sp = regs[CCpu::kSP];
        // The PSW goes to the higher address and the PC below it, so the PC is the word SP points
        // at afterwards.
        memory[(sp - 2) / 2] = psw;
        memory[(sp - 4) / 2] = regs[CCpu::kPC];
        regs[CCpu::kSP] = sp - 4;
        regs[CCpu::kPC] = Handler(c.trap);
        psw = HandlerPsw(c.trap);
    }

    // Fault rows must throw CExceptionHalt. If Execute returns normally, ADD_FAILURE records it.
    // Any other exception type escapes the try and fails the test.
    if (c.fault != nullptr) {
        try {
            cpu.Execute();
            ADD_FAILURE() << "no fault raised";
        } catch (const CExceptionHalt& fault) {
            EXPECT_STREQ(fault.Message(), c.fault);
            // Both addresses are turned into octal text before comparing, so a mismatch prints in
            // the same base as the table.
            EXPECT_EQ(Oct(fault.Address()), Oct(c.faultAddress)) << "fault address";
        }
    } else {
        // Ticks are checked only on this path; a fault row's ticks field is never read.
        cpu.Execute();
        EXPECT_EQ(cpu.GetTicks(), c.ticks) << "ticks";
    }

    // Registers are compared even after a fault, so a fault row states how far the instruction
    // got. MovToRomAfterAutoincrement, for example, expects R1 already stepped to 0120002.
    for (int n = 0; n < 8; ++n) EXPECT_EQ(Oct(cpu.GetReg(n)), Oct(regs[n])) << "R" << n;
    // Where a fault interrupts an instruction its flags are undefined unless the case names them.
    if (c.fault == nullptr || c.pswAfter) {
        // Fault rows reach this comparison only when they name pswAfter; otherwise the flags after
        // a fault are not checked.
        EXPECT_EQ(Oct(cpu.GetPSW()), Oct(psw)) << "PSW";
    }
    // Every mismatching word is collected into one failure message, rather than stopping at the
    // first.
    std::string differences;
    for (uint32_t i = 0; i < memory.size(); ++i) {
        const uint16_t actual = board.PeekWord(2 * i);
        if (actual != memory[i]) {
            // Each entry gives the byte address, the value read back and the value expected, all
            // as octal text.
            differences += " [" + Oct(static_cast<uint16_t>(2 * i)) + "] = " + Oct(actual) + " expected " +
                           Oct(memory[i]) + ";";
        }
    }
    EXPECT_TRUE(differences.empty()) << "memory:" << differences;
    // Checked for every row, not only the two that set the request. Execute must leave the request
    // cleared whether it ended a WAIT, discarded a fetched instruction, or was never set.
    EXPECT_FALSE(cpu.IsHaltTrapRequested()) << "the halt-trap request is consumed";
}

// One test instance per row. The name generator returns the row's name, and gtest rejects
// duplicate or malformed names, so every row needs a distinct name made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, CpuInstructionTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<InstructionCase>& testCase) { return testCase.param.name; });

}  // namespace
}  // namespace tervane
