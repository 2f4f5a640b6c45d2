#pragma once

#include <cstdint>

namespace tervane {

// Anything that answers accesses on the emulated bus: the machine itself, the screen,
// the sound channels and the debugger's breakpoint list. Addresses are 32-bit so that
// the register pseudo-addresses above the 16-bit space fit.
class CDevice {
public:
    virtual ~CDevice() = default;

    virtual void Reset() = 0;
    virtual void ReadByte(uint32_t address, uint8_t& value) = 0;
    virtual void ReadWord(uint32_t address, uint16_t& value) = 0;
    virtual void WriteByte(uint32_t address, uint8_t value) = 0;
    virtual void WriteWord(uint32_t address, uint16_t value) = 0;

    // Start of a slice: time restarts at zero and the device reinitialises.
    void BeginSlice()
    {
        m_ticks = 0;
        Reset();
    }
    void Tick(uint64_t units = 1) { m_ticks += units; }
    uint64_t Ticks() const { return m_ticks; }

protected:
    void SetTicks(uint64_t ticks) { m_ticks = ticks; }

private:
    uint64_t m_ticks = 0;
};

}  // namespace tervane
