#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "machine/CpuDecode.h"

namespace tervane {

class CMotherboard;

// The K1801VM1 processor: the PDP-11 subset of the BK0010(01) with its instruction costs
// in ticks, which are the machine's only notion of time. All traffic but the registers'
// goes through the machine's bus.
class CCpu {
public:
    // Processor status word bits.
    static constexpr uint16_t kPswC = 01;
    static constexpr uint16_t kPswV = 02;
    static constexpr uint16_t kPswZ = 04;
    static constexpr uint16_t kPswN = 010;
    static constexpr uint16_t kPswT = 020;
    static constexpr uint16_t kPswPriority = 0200;
    static constexpr uint16_t kPswAfterReset = 0340;

    static constexpr int kSP = 6;
    static constexpr int kPC = 7;

    static constexpr uint32_t kInterruptTicks = 200;
    // A WAIT with nothing to release it spends one sound unit per pass, so time (the timer,
    // the sound channels, the slice's budget) goes on while the program waits for a key.
    static constexpr uint32_t kWaitIdleTicks = 75;

    // Trap vectors.
    static constexpr uint16_t kVectorBusError = 004;
    static constexpr uint16_t kVectorReservedInstruction = 010;
    static constexpr uint16_t kVectorBreakpoint = 014;
    static constexpr uint16_t kVectorIot = 020;
    static constexpr uint16_t kVectorEmt = 030;
    static constexpr uint16_t kVectorTrap = 034;

    // Instruction word of RTT, after which no trace trap is taken.
    static constexpr uint16_t kInstructionRtt = 000006;

    explicit CCpu(CMotherboard& board);
    virtual ~CCpu() = default;
    CCpu(const CCpu&) = delete;
    CCpu& operator=(const CCpu&) = delete;

    // Fetch, decode and execute one instruction and add its cost to the tick counter.
    void Execute();
    // Trap or interrupt entry through a vector: pushes PSW and PC, loads both from the vector.
    void Interrupt(uint16_t vector);
    // True when the instruction just executed should be followed by a trace trap.
    bool IsTraceTrapPending() const { return (m_psw & kPswT) && m_instruction != kInstructionRtt; }

    void RequestHaltTrap() { m_haltTrapRequest = true; }
    bool IsHaltTrapRequested() const { return m_haltTrapRequest; }
    void SetHaltTrapRequest(bool requested) { m_haltTrapRequest = requested; }
    void ReleaseWait() { m_waitReleased = true; }
    bool IsWaitReleased() const { return m_waitReleased; }
    void SetWaitReleased(bool released) { m_waitReleased = released; }

    uint16_t GetReg(int n) const { return m_registers[static_cast<size_t>(n)]; }
    void SetReg(int n, uint16_t value) { m_registers[static_cast<size_t>(n)] = value; }
    // R0..R7 seen as 16 bytes, low byte first: the registers' pseudo-addresses.
    uint8_t GetRegisterByte(uint32_t offset) const
    {
        return static_cast<uint8_t>(GetReg(static_cast<int>(offset / 2)) >> (offset & 1 ? 8 : 0));
    }
    void SetRegisterByte(uint32_t offset, uint8_t value);
    uint16_t GetPSW() const { return m_psw; }
    void SetPSW(uint16_t psw) { m_psw = psw; }
    uint64_t GetTicks() const { return m_ticks; }
    void SetTicks(uint64_t ticks) { m_ticks = ticks; }
    uint16_t GetInstruction() const { return m_instruction; }
    void SetInstruction(uint16_t instruction) { m_instruction = instruction; }

private:
    // An operand's location: a 16-bit bus address, or a register in the register file.
    struct Operand {
        uint32_t address;
        bool isRegister;
    };

    // Byte operands (kByte) step by one through R0..R5 and take the low byte of a register.
    template <bool kByte>
    Operand ResolveOperand(unsigned field);
    template <bool kByte>
    uint16_t Read(Operand operand);
    template <bool kByte>
    void Write(Operand operand, uint16_t value);
    template <bool kByte>
    uint16_t ReadBack(Operand operand, uint16_t written);
    uint16_t FetchWord();
    void Push(uint16_t value);
    uint16_t Pop();

    void SetFlag(uint16_t flag, bool set) { m_psw = set ? (m_psw | flag) : (m_psw & ~flag); }
    bool Flag(uint16_t flag) const { return (m_psw & flag) != 0; }
    void SetNZ(uint16_t value, uint16_t signBit);
    void Trap(uint16_t vector, uint32_t cost);

    // Execute dispatches through a table of one handler per operation.
    using Handler = void (*)(CCpu&);
    template <Op kOp>
    static void Dispatch(CCpu& cpu)
    {
        cpu.Perform<kOp>();
    }
    template <size_t... kOps>
    static constexpr std::array<Handler, sizeof...(kOps)> MakeHandlers(std::index_sequence<kOps...>);
    static const std::array<Handler, kOpCount> s_handlers;
    template <Op kOp>
    void Perform();

    void ExecuteBranch(bool condition);
    // One instantiation per operation; byte forms take the word form's operation.
    template <Op op, bool kByte>
    void ExecuteSingleOperand();
    template <Op op, bool kByte>
    void ExecuteDoubleOperand();
    void ExecuteJump(bool isJsr);
    void ExecuteRts();
    void ExecuteMark();
    void ExecuteSxt();
    void ExecuteXor();
    void ExecuteSob();
    void ExecuteMtps();
    void ExecuteMfps();
    void ExecuteSwab();
    void ExecuteWait();

    CMotherboard& m_board;
    std::array<uint16_t, 8> m_registers{};
    uint16_t m_instruction = 0;
    uint16_t m_psw = kPswAfterReset;
    uint64_t m_ticks = 0;
    bool m_haltTrapRequest = false;
    bool m_waitReleased = false;
};

}  // namespace tervane
