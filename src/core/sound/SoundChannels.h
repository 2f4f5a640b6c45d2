#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "machine/Device.h"
#include "machine/Motherboard.h"

namespace tervane {

// One sound source of the BK as a bus device: it records, one byte per sound unit (75 CPU
// ticks), the levels the program writes during a slice, and at the end of the slice mixes
// them into the block that goes to the sound output. The machine ticks it once per unit.
// The level written last carries over into the next slice.
class CSoundChannel : public CDevice {
public:
    // Room for the levels of one slice. A slice at the highest speed factor can run more
    // units than this (about 392 times normal speed at 50 slices a second, less with fewer
    // slices a second, and every extra write within one unit adds a sample): the buffer is
    // not grown for that; levels past its end are dropped, so the block mixed from such a
    // slice plays its first 1,038,336 samples.
    static constexpr size_t kSampleCapacity = 0xFD800;

    CSoundChannel();
    CSoundChannel(const CSoundChannel&) = delete;
    CSoundChannel& operator=(const CSoundChannel&) = delete;

    // CDevice: a new slice forgets its samples; the level stays.
    void Reset() override;
    void ReadByte(uint32_t address, uint8_t& value) override;
    void ReadWord(uint32_t address, uint16_t& value) override;
    void WriteByte(uint32_t address, uint8_t value) override;

    // Records a change of level at the present unit: the units since the previous change
    // keep the old level, then the new level takes one sample.
    void Put(uint8_t level);

    // Averages this slice's levels, stretched or squeezed onto the block's length, with the
    // block's samples (nothing while disabled), then starts the slice's samples afresh.
    void MixInto(uint8_t* block, size_t length);

    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }
    uint8_t GetLevel() const { return m_level; }
    // The level a snapshot kept; the channel goes on from it.
    void SetLevel(uint8_t level) { m_level = level; }
    // The levels recorded in this slice so far.
    std::span<const uint8_t> GetSamples() const { return {m_samples.data(), m_sampleCount}; }

protected:
    uint64_t GetLastChange() const { return m_lastChange; }

private:
    void Append(uint8_t level, uint64_t count);

    bool m_enabled = true;
    std::vector<uint8_t> m_samples;
    size_t m_sampleCount = 0;
    uint8_t m_level = 0;
    uint64_t m_lastChange = 0;
};

// The one-bit speaker on bit 6 of the system register 0177716, which is also the tape
// output. It carries the tape input too: the slice's played block, resampled to one sample
// per unit, answers reads of 0177716 in bit 5 during the next slice.
class CSpeaker : public CSoundChannel {
public:
    static constexpr uint16_t kSystemRegister = CMotherboard::kRegSystem;
    static constexpr uint16_t kOutputBit = 0100;
    static constexpr uint16_t kTapeInputBit = 040;
    static constexpr uint8_t kHigh = 255;
    static constexpr uint8_t kThreshold = 128;

    // A write of 0177716 sets the speaker high or low by bit 6.
    void WriteWord(uint32_t address, uint16_t value) override;
    // A read of 0177716 takes bit 5 from the input sample that is as many units into the
    // input as the present unit is past the last speaker write; a sample of 128 or more
    // sets it. Past the end of the input the bit is clear. Other bits are left alone.
    void ReadWord(uint32_t address, uint16_t& value) override;

    // Sizes the input to one sample per unit of a slice at normal speed.
    void SetInputSize(size_t units);
    size_t GetInputSize() const { return m_input.size(); }
    // Takes a block of samples as the input, by nearest index over the whole input.
    void SetInput(const uint8_t* block, size_t length);
    std::span<const uint8_t> GetInput() const { return m_input; }

private:
    std::vector<uint8_t> m_input;
};

// The covox: an 8-bit converter on the parallel port 0177714; the low byte of a word
// written there is its level.
class CCovox : public CSoundChannel {
public:
    static constexpr uint16_t kParallelPort = CMotherboard::kRegParallelPort;

    void WriteWord(uint32_t address, uint16_t value) override;
};

}  // namespace tervane
