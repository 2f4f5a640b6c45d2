/*
 * Executes the BK processor's instructions on the motherboard's bus. Execute fetches the word at
 * PC, decodes it to an Op and calls that Op's entry in s_handlers, a table built at compile time
 * with one Dispatch instantiation per Op. Perform picks each Op's code at compile time; byte forms
 * run the word form's template with kByte set. ResolveOperand turns a six-bit operand field into a
 * register number or a bus address, which Read, Write and ReadBack then use. Every instruction
 * adds its cost to m_ticks from the tables below, and traps push PSW and PC before loading both
 * from the vector.
 */
#include "machine/Cpu.h"

#include "machine/Exceptions.h"
#include "machine/Motherboard.h"

namespace tervane {

namespace {

// Cost in ticks of reaching an operand, by its addressing mode 0..7.
constexpr uint32_t kCostSource[8] = {0, 40, 40, 68, 40, 68, 68, 94};
// Cost of a destination that is read and written back, by mode; used by the single-operand group,
// SWAB, SXT, MTPS and MFPS.
constexpr uint32_t kCostReadModifyWrite[8] = {0, 54, 54, 80, 54, 80, 80, 108};
// Cost of a written destination, by mode; used by MOV, BIC, BIS, ADD and SUB.
constexpr uint32_t kCostDestinationWrite[8] = {0, 68, 68, 108, 68, 108, 108, 134};
// Cost of a destination that is only read, by mode; used by CMP, BIT, XOR, JMP and JSR.
constexpr uint32_t kCostDestinationRead[8] = {0, 68, 68, 94, 68, 94, 94, 120};
// Added once per instruction on top of the addressing costs for most operations.
constexpr uint32_t kCostOperation = 40;

constexpr uint32_t kCostHalt = 280;
constexpr uint32_t kCostSoftwareTrap = 228;
// A reserved instruction adds nothing of its own; Interrupt still adds kInterruptTicks.
constexpr uint32_t kCostReservedInstruction = 0;
constexpr uint32_t kCostRti = 134;
constexpr uint32_t kCostReset = 3800;
constexpr uint32_t kCostRts = 108;
constexpr uint32_t kCostBranch = 54;
constexpr uint32_t kCostMark = 118;
constexpr uint32_t kCostSob = 68;

// The mode is bits 3..5 of an operand field: field 027 (PC with autoincrement) gives mode 2,
// register 7.
constexpr unsigned Mode(unsigned field) { return (field >> 3) & 7; }

// The byte forms of a group follow the word forms in the same order.
constexpr Op WordFormOf(Op byteForm, Op firstByteForm, Op firstWordForm)
{
    // Relies on the enum keeping the byte group in the word group's order: AslB's distance from
    // ClrB, added to Clr, lands on Asl.
    return static_cast<Op>(static_cast<int>(byteForm) - static_cast<int>(firstByteForm) + static_cast<int>(firstWordForm));
}
// These checks fail the build if the Op enum is reordered so that the offsets no longer line up.
static_assert(WordFormOf(Op::AslB, Op::ClrB, Op::Clr) == Op::Asl && WordFormOf(Op::NegB, Op::ClrB, Op::Clr) == Op::Neg);
static_assert(WordFormOf(Op::BisB, Op::MovB, Op::Mov) == Op::Bis && WordFormOf(Op::CmpB, Op::MovB, Op::Mov) == Op::Cmp);

}  // namespace

// Only a reference is kept, so the motherboard must outlive the processor.
CCpu::CCpu(CMotherboard& board) : m_board(board) {}

// The offset is twice the register number plus the byte index; an odd offset replaces the high
// byte: offset 3, R1 = 0x1234, value 0xAB gives 0xAB34.
void CCpu::SetRegisterByte(uint32_t offset, uint8_t value)
{
    const int n = static_cast<int>(offset / 2);
    const uint16_t word = GetReg(n);
    SetReg(n, static_cast<uint16_t>(offset & 1 ? (word & 0x00FF) | value << 8 : (word & 0xFF00) | value));
}

// PC is advanced before the read, so a handler always sees PC past the word just fetched; 0177776
// wraps to 0.
uint16_t CCpu::FetchWord()
{
    const uint16_t pc = GetReg(kPC);
    SetReg(kPC, static_cast<uint16_t>(pc + 2));
    return m_board.GetWord(pc);
}

// SP is lowered by 2 before the write, so SP always points at the last word pushed.
void CCpu::Push(uint16_t value)
{
    const uint16_t sp = static_cast<uint16_t>(GetReg(kSP) - 2);
    SetReg(kSP, sp);
    m_board.BusWriteWord(sp, value);
}

// The read comes before SP moves up, the mirror of Push.
uint16_t CCpu::Pop()
{
    const uint16_t sp = GetReg(kSP);
    const uint16_t value = m_board.GetWord(sp);
    SetReg(kSP, static_cast<uint16_t>(sp + 2));
    return value;
}

// Modes 1 to 7 return a 16-bit bus address; mode 0 returns the register number with isRegister
// set, so Read and Write pick the register file instead of the bus.
template <bool kByte>
inline CCpu::Operand CCpu::ResolveOperand(unsigned field)
{
    const int reg = field & 7;
    // Byte operands step by one, except through SP and PC, which stay even.
    const uint16_t step = (kByte && reg < kSP) ? 1 : 2;
    switch (Mode(field)) {
    case 0:
        return {static_cast<uint32_t>(reg), true};
    case 1:
        return {GetReg(reg), false};
    case 2: {
        const uint16_t address = GetReg(reg);
        SetReg(reg, static_cast<uint16_t>(address + step));
        return {address, false};
    }
    // Deferred autoincrement: the register holds the address of a pointer word, so it always moves
    // by 2, for bytes too.
    case 3: {
        const uint16_t pointer = GetReg(reg);
        SetReg(reg, static_cast<uint16_t>(pointer + 2));
        return {m_board.GetWord(pointer), false};
    }
    // Autodecrement lowers the register first and uses the new value as the address.
    case 4: {
        const uint16_t address = static_cast<uint16_t>(GetReg(reg) - step);
        SetReg(reg, address);
        return {address, false};
    }
    // Deferred autodecrement: the register is lowered by 2 and the word it then points at is the
    // address.
    case 5: {
        const uint16_t pointer = static_cast<uint16_t>(GetReg(reg) - 2);
        SetReg(reg, pointer);
        return {m_board.GetWord(pointer), false};
    }
    case 6: {
        const uint16_t index = FetchWord();
        // The register is read after the index word, so PC-relative operands work.
        return {static_cast<uint16_t>(index + GetReg(reg)), false};
    }
    // Index deferred: the word at index plus register is the operand's address. With PC and the
    // instruction at 01000, the index word is at 01002 and PC reads 01004 when added.
    default: {
        const uint16_t index = FetchWord();
        return {m_board.GetWord(static_cast<uint16_t>(index + GetReg(reg))), false};
    }
    }
}

// A register byte is its low byte, offset 2·n; memory bytes come from the bus one byte at a time.
template <bool kByte>
uint16_t CCpu::Read(Operand operand)
{
    if constexpr (kByte)
        return operand.isRegister ? GetRegisterByte(2 * operand.address) : m_board.GetByte(operand.address);
    else
        return operand.isRegister ? GetReg(static_cast<int>(operand.address)) : m_board.GetWord(operand.address);
}

// A byte written to a register replaces only its low byte and keeps the high one; MOVB and MFPS
// sign-extend into registers themselves before reaching here.
template <bool kByte>
void CCpu::Write(Operand operand, uint16_t value)
{
    if constexpr (kByte) {
        if (operand.isRegister)
            SetRegisterByte(2 * operand.address, static_cast<uint8_t>(value));
        else
            m_board.BusWriteByte(static_cast<uint16_t>(operand.address), static_cast<uint8_t>(value));
    } else {
        if (operand.isRegister)
            SetReg(static_cast<int>(operand.address), value);
        else
            m_board.BusWriteWord(static_cast<uint16_t>(operand.address), value);
    }
}

// For a register, or an address from kRomStart up, flags follow the value Read gives back rather
// than the value written.
template <bool kByte>
uint16_t CCpu::ReadBack(Operand operand, uint16_t written)
{
    // Flags of MOV and SXT come from the destination as it reads after the write. Below
    // the firmware every variant stores what was written, so only the rest is read again.
    if (!operand.isRegister && operand.address < CMotherboard::kRomStart) return written;
    return Read<kByte>(operand);
}

// The mask limits the Z test to the operand's width: value 0400 with signBit 0200 tests 0377, so Z
// is set and N clear; V and C are left alone.
void CCpu::SetNZ(uint16_t value, uint16_t signBit)
{
    m_psw = static_cast<uint16_t>(m_psw & ~(kPswN | kPswZ));
    if (value & signBit) m_psw |= kPswN;
    if ((value & (signBit | (signBit - 1))) == 0) m_psw |= kPswZ;
}

// PSW goes on the stack first and PC last, so RTI's order of popping PC then PSW undoes it; the
// new PC and PSW are the two words at vector and vector+2.
void CCpu::Interrupt(uint16_t vector)
{
    Push(m_psw);
    Push(GetReg(kPC));
    SetReg(kPC, m_board.GetWord(vector));
    m_psw = m_board.GetWord(static_cast<uint16_t>(vector + 2));
    m_ticks += kInterruptTicks;
}

// The instruction's own cost is added on top of the interrupt's.
void CCpu::Trap(uint16_t vector, uint32_t cost)
{
    Interrupt(vector);
    m_ticks += cost;
}

// The index sequence 0..kOpCount-1 makes one Dispatch per Op in enum order, so an Op's value is
// its index in the table.
template <size_t... kOps>
constexpr std::array<CCpu::Handler, sizeof...(kOps)> CCpu::MakeHandlers(std::index_sequence<kOps...>)
{
    return {&CCpu::Dispatch<static_cast<Op>(kOps)>...};
}

// Execute indexes this table with DecodeInstruction's result, which must therefore be below
// kOpCount.
const std::array<CCpu::Handler, kOpCount> CCpu::s_handlers = MakeHandlers(std::make_index_sequence<kOpCount>{});

void CCpu::Execute()
{
    // The fetch happens before the halt check, so a pending STOP always costs one instruction
    // word.
    m_instruction = FetchWord();

    if (m_haltTrapRequest) {
        // The STOP key: the fetched word is dropped and the stacked PC points after it.
        m_haltTrapRequest = false;
        // The STOP key takes the same vector and cost as HALT.
        Trap(kVectorBusError, kCostHalt);
        return;
    }

    // The handler runs with m_instruction holding the fetched word and PC already past it.
    s_handlers[static_cast<size_t>(DecodeInstruction(m_instruction))](*this);
}

// Each Op gets only its own branch at compile time; the final static_assert depends on kOp, so it
// fails the build only for an Op that reaches it.
template <Op kOp>
void CCpu::Perform()
{
    if constexpr (kOp == Op::Halt) {
        // HALT does not stop the processor here; it traps through the bus-error vector.
        Trap(kVectorBusError, kCostHalt);
    } else if constexpr (kOp == Op::Wait) {
        ExecuteWait();
    } else if constexpr (kOp == Op::Rti || kOp == Op::Rtt) {
        // RTI and RTT act the same: PC is popped first, then PSW.
        SetReg(kPC, Pop());
        m_psw = Pop();
        m_ticks += kCostRti;
    } else if constexpr (kOp == Op::Bpt) {
        Trap(kVectorBreakpoint, kCostSoftwareTrap);
    } else if constexpr (kOp == Op::Iot) {
        Trap(kVectorIot, kCostSoftwareTrap);
    } else if constexpr (kOp == Op::Emt) {
        Trap(kVectorEmt, kCostSoftwareTrap);
    } else if constexpr (kOp == Op::Trap) {
        Trap(kVectorTrap, kCostSoftwareTrap);
    } else if constexpr (kOp == Op::Illegal) {
        Trap(kVectorReservedInstruction, kCostReservedInstruction);
    } else if constexpr (kOp == Op::Reset) {
        // RESET only touches the keyboard: the status register gets kKeyboardInterruptDisabled and
        // the data register is cleared.
        m_board.PokeWord(CMotherboard::kRegKeyboardStatus, CMotherboard::kKeyboardInterruptDisabled);
        m_board.PokeWord(CMotherboard::kRegKeyboardData, 0);
        m_ticks += kCostReset;
    } else if constexpr (kOp == Op::Jmp) {
        ExecuteJump(false);
    } else if constexpr (kOp == Op::Jsr) {
        ExecuteJump(true);
    } else if constexpr (kOp == Op::Rts) {
        ExecuteRts();
    } else if constexpr (kOp == Op::ClearFlags) {
        // The instruction's low four bits mask the same PSW bits: 0257 has 017 there and clears
        // all four, and 0277 below sets all four.
        m_psw = static_cast<uint16_t>(m_psw & ~(m_instruction & 017));
        m_ticks += kCostOperation;
    } else if constexpr (kOp == Op::SetFlags) {
        m_psw = static_cast<uint16_t>(m_psw | (m_instruction & 017));
        m_ticks += kCostOperation;
    } else if constexpr (kOp == Op::Swab) {
        ExecuteSwab();
    } else if constexpr (kOp == Op::Br) {
        ExecuteBranch(true);
    } else if constexpr (kOp == Op::Bne) {
        ExecuteBranch(!Flag(kPswZ));
    } else if constexpr (kOp == Op::Beq) {
        ExecuteBranch(Flag(kPswZ));
    } else if constexpr (kOp == Op::Bge) {
        ExecuteBranch(Flag(kPswN) == Flag(kPswV));
    } else if constexpr (kOp == Op::Blt) {
        ExecuteBranch(Flag(kPswN) != Flag(kPswV));
    } else if constexpr (kOp == Op::Bgt) {
        ExecuteBranch(!Flag(kPswZ) && Flag(kPswN) == Flag(kPswV));
    } else if constexpr (kOp == Op::Ble) {
        ExecuteBranch(Flag(kPswZ) || Flag(kPswN) != Flag(kPswV));
    } else if constexpr (kOp == Op::Bpl) {
        ExecuteBranch(!Flag(kPswN));
    } else if constexpr (kOp == Op::Bmi) {
        ExecuteBranch(Flag(kPswN));
    } else if constexpr (kOp == Op::Bhi) {
        ExecuteBranch(!Flag(kPswC) && !Flag(kPswZ));
    } else if constexpr (kOp == Op::Blos) {
        ExecuteBranch(Flag(kPswC) || Flag(kPswZ));
    } else if constexpr (kOp == Op::Bvc) {
        ExecuteBranch(!Flag(kPswV));
    } else if constexpr (kOp == Op::Bvs) {
        ExecuteBranch(Flag(kPswV));
    } else if constexpr (kOp == Op::Bcc) {
        ExecuteBranch(!Flag(kPswC));
    } else if constexpr (kOp == Op::Bcs) {
        ExecuteBranch(Flag(kPswC));
    } else if constexpr (kOp >= Op::Clr && kOp <= Op::Asl) {
        ExecuteSingleOperand<kOp, false>();
    } else if constexpr (kOp >= Op::ClrB && kOp <= Op::AslB) {
        ExecuteSingleOperand<WordFormOf(kOp, Op::ClrB, Op::Clr), true>();
    } else if constexpr (kOp == Op::Mark) {
        ExecuteMark();
    } else if constexpr (kOp == Op::Sxt) {
        ExecuteSxt();
    } else if constexpr (kOp == Op::Mtps) {
        ExecuteMtps();
    } else if constexpr (kOp == Op::Mfps) {
        ExecuteMfps();
    } else if constexpr (kOp == Op::Xor) {
        ExecuteXor();
    } else if constexpr (kOp == Op::Sob) {
        ExecuteSob();
    } else if constexpr ((kOp >= Op::Mov && kOp <= Op::Add) || kOp == Op::Sub) {
        ExecuteDoubleOperand<kOp, false>();
    } else if constexpr (kOp >= Op::MovB && kOp <= Op::BisB) {
        ExecuteDoubleOperand<WordFormOf(kOp, Op::MovB, Op::Mov), true>();
    } else {
        static_assert(static_cast<int>(kOp) < 0, "an operation without a handler");
    }
}

// Unless released or a STOP is pending, PC is wound back 2 so each Execute refetches the WAIT and
// idles kWaitIdleTicks; with STOP pending the next fetch takes the trap.
void CCpu::ExecuteWait()
{
    if (!m_waitReleased && !m_haltTrapRequest) {
        SetReg(kPC, static_cast<uint16_t>(GetReg(kPC) - 2));  // fetched again by the next step
        m_ticks += kWaitIdleTicks;
    }
}

void CCpu::ExecuteBranch(bool condition)
{
    if (condition) {
        // The signed low byte counts words from the PC past the branch: a BR at 01000 with 0376
        // (-2) goes to 01002 - 4 = 0776; the cost is the same taken or not.
        const int offset = static_cast<int8_t>(m_instruction & 0377);
        SetReg(kPC, static_cast<uint16_t>(GetReg(kPC) + 2 * offset));
    }
    m_ticks += kCostBranch;
}

// Mode 0 names a register, which has no address, so it halts emulation through CExceptionHalt. The
// target is the operand's address itself: JMP (R3) jumps to R3's value.
void CCpu::ExecuteJump(bool isJsr)
{
    const unsigned field = m_instruction & 077;
    if (Mode(field) == 0) throw CExceptionHalt(m_instruction, kWrongAddressing);
    // Resolved before the push, so any index word has been fetched and PC, saved as the return
    // address, points past it.
    const uint16_t target = static_cast<uint16_t>(ResolveOperand<false>(field).address);
    // JSR saves the link register on the stack and puts the return PC in it; with the link being
    // PC, SetReg leaves PC unchanged and the return address is only on the stack.
    if (isJsr) {
        const int link = (m_instruction >> 6) & 7;
        Push(GetReg(link));
        SetReg(link, GetReg(kPC));
    }
    SetReg(kPC, target);
    m_ticks += kCostDestinationRead[Mode(field)];
}

// With the link being PC, PC is set to itself and then popped, a plain return.
void CCpu::ExecuteRts()
{
    const int link = m_instruction & 7;
    SetReg(kPC, GetReg(link));
    SetReg(link, Pop());
    m_ticks += kCostRts;
}

// MARK 2 at 01000: PC reads 01002, SP becomes 01006, PC takes R5, and R5 is popped from 01006,
// leaving SP at 01010.
void CCpu::ExecuteMark()
{
    // As the PDP-11 defines it: drop the nn parameter words, return through R5, restore R5.
    const uint16_t parameterWords = m_instruction & 077;
    SetReg(kSP, static_cast<uint16_t>(GetReg(kPC) + 2 * parameterWords));
    SetReg(kPC, GetReg(5));
    SetReg(5, Pop());
    m_ticks += kCostMark;
}

// The six-bit offset is unsigned, so SOB only branches back: at 01010 with offset 3, PC 01012 - 6
// = 01004. A count of 1 falls through; 0 wraps to 0177777 and loops. Flags are untouched.
void CCpu::ExecuteSob()
{
    const int reg = (m_instruction >> 6) & 7;
    const uint16_t count = static_cast<uint16_t>(GetReg(reg) - 1);
    SetReg(reg, count);
    if (count != 0) SetReg(kPC, static_cast<uint16_t>(GetReg(kPC) - 2 * (m_instruction & 077)));
    m_ticks += kCostSob;
}

// N and Z come from the new low byte: 0x1280 becomes 0x8012, whose low byte 0x12 gives N and Z
// clear.
void CCpu::ExecuteSwab()
{
    const unsigned field = m_instruction & 077;
    const Operand dst = ResolveOperand<false>(field);
    const uint16_t value = Read<false>(dst);
    const uint16_t result = static_cast<uint16_t>((value << 8) | (value >> 8));
    Write<false>(dst, result);
    SetNZ(result & 0377, 0200);
    SetFlag(kPswV | kPswC, false);
    m_ticks += kCostReadModifyWrite[Mode(field)] + kCostOperation;
}

// The destination becomes all ones when N is set and zero otherwise; Z follows the read-back
// value, and N and C stay as they were.
void CCpu::ExecuteSxt()
{
    const unsigned field = m_instruction & 077;
    const Operand dst = ResolveOperand<false>(field);
    const uint16_t value = Flag(kPswN) ? 0177777 : 0;
    Write<false>(dst, value);
    SetFlag(kPswZ, ReadBack<false>(dst, value) == 0);
    SetFlag(kPswV, false);
    m_ticks += kCostReadModifyWrite[Mode(field)] + kCostOperation;
}

// The source register is read before the destination is resolved, so XOR R2,(R2)+ uses R2's value
// before the increment; C is unchanged.
void CCpu::ExecuteXor()
{
    const unsigned field = m_instruction & 077;
    const uint16_t source = GetReg((m_instruction >> 6) & 7);
    const Operand dst = ResolveOperand<false>(field);
    const uint16_t result = source ^ Read<false>(dst);
    Write<false>(dst, result);
    SetNZ(result, 0100000);
    SetFlag(kPswV, false);
    m_ticks += kCostDestinationRead[Mode(field)] + kCostOperation;
}

// The whole PSW, priority bits included, is replaced by the byte operand; no flag is set apart
// from it.
void CCpu::ExecuteMtps()
{
    const unsigned field = m_instruction & 077;
    m_psw = Read<true>(ResolveOperand<true>(field));
    m_ticks += kCostReadModifyWrite[Mode(field)] + kCostOperation;
}

// Into a register the status byte is sign-extended: PSW 0200 gives 0177600; into memory only one
// byte is written. No flags are changed.
void CCpu::ExecuteMfps()
{
    const unsigned field = m_instruction & 077;
    const Operand dst = ResolveOperand<true>(field);
    const uint8_t status = static_cast<uint8_t>(m_psw);
    if (dst.isRegister)
        SetReg(static_cast<int>(dst.address), static_cast<uint16_t>(static_cast<int8_t>(status)));
    else
        Write<true>(dst, status);
    m_ticks += kCostReadModifyWrite[Mode(field)] + kCostOperation;
}

// op is always the word form; kByte picks the width, and sign and mask follow it.
template <Op op, bool kByte>
void CCpu::ExecuteSingleOperand()
{
    const unsigned field = m_instruction & 077;
    constexpr uint16_t sign = kByte ? 0200 : 0100000;
    constexpr uint16_t mask = kByte ? 0377 : 0177777;
    const Operand dst = ResolveOperand<kByte>(field);

    // CLR writes zero without reading the destination: N, V and C clear, Z set.
    if (op == Op::Clr) {
        Write<kByte>(dst, 0);
        m_psw = static_cast<uint16_t>((m_psw & ~(kPswN | kPswV | kPswC)) | kPswZ);
        m_ticks += kCostReadModifyWrite[Mode(field)] + kCostOperation;
        return;
    }

    // TST only reads, so it is charged the source cost and writes nothing back.
    const uint16_t value = Read<kByte>(dst);
    if (op == Op::Tst) {
        SetNZ(value, sign);
        SetFlag(kPswV | kPswC, false);
        m_ticks += kCostSource[Mode(field)] + kCostOperation;
        return;
    }

    // The incoming C is kept before any flag changes, for ADC, SBC, ROR and ROL.
    const bool carry = Flag(kPswC);
    uint16_t result = value;
    switch (op) {
    case Op::Com:
        result = static_cast<uint16_t>(~value & mask);
        SetFlag(kPswV, false);
        SetFlag(kPswC, true);
        break;
    case Op::Inc:
        result = static_cast<uint16_t>((value + 1) & mask);
        // V is set when the largest positive value overflows: 077777 for words, 0177 for bytes.
        SetFlag(kPswV, value == sign - 1);
        break;
    case Op::Dec:
        result = static_cast<uint16_t>((value - 1) & mask);
        // V is set when the most negative value is decremented: 0100000 or 0200.
        SetFlag(kPswV, value == sign);
        break;
    case Op::Neg:
        // Negating the most negative value gives itself, which is what sets V.
        result = static_cast<uint16_t>(-value & mask);
        SetFlag(kPswV, result == sign);
        SetFlag(kPswC, result != 0);  // as the PDP-11 defines it
        break;
    case Op::Adc:
        // With carry, a byte 0377 becomes 0 and sets C; without carry result keeps the value.
        if (carry) result = static_cast<uint16_t>((value + 1) & mask);
        SetFlag(kPswV, carry && value == sign - 1);
        SetFlag(kPswC, carry && value == mask);
        break;
    case Op::Sbc:
        if (carry) result = static_cast<uint16_t>((value - 1) & mask);
        SetFlag(kPswV, carry && value == sign);
        // SBC sets C only when a carry is taken from 0, which wraps to the mask.
        SetFlag(kPswC, carry && value == 0);
        break;
    case Op::Ror:
        // The old C enters at the sign bit of the operand's width, and bit 0 leaves into C.
        result = static_cast<uint16_t>((value >> 1) | (carry ? sign : 0));
        SetFlag(kPswC, value & 1);
        break;
    case Op::Rol:
        result = static_cast<uint16_t>(((value << 1) | (carry ? 1 : 0)) & mask);
        SetFlag(kPswC, value & sign);
        break;
    case Op::Asr:
        // The sign bit is kept, so 0100000 becomes 0140000.
        result = static_cast<uint16_t>((value >> 1) | (value & sign));
        SetFlag(kPswC, value & 1);
        break;
    case Op::Asl:
        result = static_cast<uint16_t>((value << 1) & mask);
        SetFlag(kPswC, value & sign);
        break;
    default:
        break;
    }
    // ADC and SBC leave the destination untouched when there is no carry to add.
    if (!((op == Op::Adc || op == Op::Sbc) && !carry)) Write<kByte>(dst, result);
    SetNZ(result, sign);
    // V is N xor C after the shift, so it uses the new N: ASL of 040000 gives 0100000, C clear, N
    // set, V set.
    if (op == Op::Ror || op == Op::Rol || op == Op::Asr || op == Op::Asl)
        SetFlag(kPswV, Flag(kPswN) != Flag(kPswC));
    m_ticks += kCostReadModifyWrite[Mode(field)] + kCostOperation;
}

template <Op op, bool kByte>
void CCpu::ExecuteDoubleOperand()
{
    const unsigned sourceField = (m_instruction >> 6) & 077;
    const unsigned destinationField = m_instruction & 077;
    constexpr uint16_t sign = kByte ? 0200 : 0100000;

    // The source is complete, side effects included, before the destination is addressed.
    const Operand src = ResolveOperand<kByte>(sourceField);
    const uint16_t source = Read<kByte>(src);
    // With MOV (R0)+,-(R0) the destination is the source's own address: R0 goes up by 2 and then
    // down by 2.
    const Operand dst = ResolveOperand<kByte>(destinationField);
    // The operation cost rides with the source; each case adds its destination table.
    const uint32_t sourceCost = kCostSource[Mode(sourceField)] + kCostOperation;

    switch (op) {
    case Op::Mov:
        // For instance a byte 0200 moved into a register leaves 0177600 there.
        if (kByte && dst.isRegister) {
            // MOVB into a register extends the byte's sign through the whole register.
            SetReg(static_cast<int>(dst.address), static_cast<uint16_t>(static_cast<int8_t>(source)));
        } else {
            Write<kByte>(dst, source);
        }
        // N is tested at the sign bit of the operand's width.
        SetNZ(ReadBack<kByte>(dst, source), sign);
        SetFlag(kPswV, false);
        m_ticks += sourceCost + kCostDestinationWrite[Mode(destinationField)];
        break;
    case Op::Cmp: {
        const uint16_t destination = Read<kByte>(dst);
        // CMP subtracts the destination from the source, the reverse of SUB. CMPB of 1 with 2:
        // result 0177777, N set, Z clear, C set since 1 < 2, V clear.
        const uint16_t result = static_cast<uint16_t>(source - destination);
        SetNZ(result, sign);
        SetFlag(kPswV, ((source ^ destination) & (source ^ result)) & sign);
        SetFlag(kPswC, source < destination);
        m_ticks += sourceCost + kCostDestinationRead[Mode(destinationField)];
        break;
    }
    case Op::Bit:
        // BIT ANDs without writing the destination back.
        SetNZ(source & Read<kByte>(dst), sign);
        SetFlag(kPswV, false);
        m_ticks += sourceCost + kCostDestinationRead[Mode(destinationField)];
        break;
    case Op::Bic:
    case Op::Bis: {
        const uint16_t destination = Read<kByte>(dst);
        // BIC clears in the destination each bit set in the source.
        const uint16_t result = static_cast<uint16_t>(op == Op::Bic ? destination & ~source : destination | source);
        Write<kByte>(dst, result);
        SetNZ(result, sign);
        SetFlag(kPswV, false);
        m_ticks += sourceCost + kCostDestinationWrite[Mode(destinationField)];
        break;
    }
    case Op::Add: {
        const uint16_t destination = Read<kByte>(dst);
        // 077777 + 1 gives 0100000 with V set and C clear; 0177777 + 1 sums to 0200000, so C and Z
        // are set.
        const uint32_t sum = uint32_t{destination} + source;
        const uint16_t result = static_cast<uint16_t>(sum);
        Write<kByte>(dst, result);
        SetNZ(result, sign);
        SetFlag(kPswV, (~(source ^ destination) & (source ^ result)) & 0100000);
        SetFlag(kPswC, sum > 0177777);
        m_ticks += sourceCost + kCostDestinationWrite[Mode(destinationField)];
        break;
    }
    case Op::Sub: {
        const uint16_t destination = Read<kByte>(dst);
        const uint16_t result = static_cast<uint16_t>(destination - source);
        Write<kByte>(dst, result);
        SetNZ(result, sign);
        // V is set when the operands differ in sign and the result's sign differs from the
        // destination's; C is the unsigned borrow.
        SetFlag(kPswV, ((source ^ destination) & (destination ^ result)) & 0100000);
        SetFlag(kPswC, destination < source);
        m_ticks += sourceCost + kCostDestinationWrite[Mode(destinationField)];
        break;
    }
    default:
        break;
    }
}

}  // namespace tervane
