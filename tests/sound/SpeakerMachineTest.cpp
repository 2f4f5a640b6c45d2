// The channels on a running machine: a program's speaker loop heard in the mixed block,
// a played block read back through bit 5 of 0177716, and a slice at the highest speed.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "machine/Motherboard.h"
#include "sound/SliceSound.h"
#include "sound/SoundChannels.h"
#include "sound/SoundSinks.h"
#include "support/TestMachine.h"

namespace tervane {
namespace {

using test::kBareCode;
using test::LoadWords;

constexpr int32_t kSliceUnits = 2646;  // one slice at 50 a second
constexpr size_t kBlockLength = 882;

class SpeakerMachineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::PrepareBareMachine(m_board);
        m_board.AttachSpeaker(&m_speaker);
        m_board.AttachCovox(&m_covox);
        m_board.Cpu().SetTicks(0);
        m_speaker.SetInputSize(kSliceUnits);
    }

    void SetReg(int n, uint16_t value) { m_board.Cpu().SetReg(n, value); }

    void BeginSlice()
    {
        m_speaker.BeginSlice();
        m_covox.BeginSlice();
    }

    void RunSlice()
    {
        BeginSlice();
        m_board.Run();
        m_board.RunSlice(kSliceUnits);
    }

    CMotherboard m_board;
    CSpeaker m_speaker;
    CCovox m_covox;
};

// High for 20 units out of every 42: MOV R1,(R3) (108 ticks), MOV #20.,R4 (80) and 20 SOBs
// (68 each) take 1548 ticks; then the same with R2 and a BR (54), 3150 ticks a period.
TEST_F(SpeakerMachineTest, SpeakerLoopBecomesASquareWave)
{
    LoadWords(m_board, kBareCode,
              {010113, 012704, 024, 077401,            // MOV R1,(R3); MOV #20.,R4; SOB R4,.
               010213, 012704, 024, 077401, 000767});  // MOV R2,(R3); MOV #20.,R4; SOB R4,.; BR start
    SetReg(1, 0100);
    SetReg(2, 0);
    SetReg(3, 0177716);

    RunSlice();
    const auto level = [](uint64_t unit) -> uint8_t { return unit % 42 < 20 ? 255 : 0; };
    const auto samples = m_speaker.GetSamples();
    ASSERT_GT(samples.size(), 2500u);
    for (size_t unit = 0; unit < samples.size(); ++unit) ASSERT_EQ(samples[unit], level(unit)) << "unit " << unit;

    // Mixing closes the slice with the level of the last write up to the present unit.
    const uint64_t units = m_speaker.Ticks();
    ASSERT_GE(units, uint64_t{kSliceUnits});
    ASSERT_LE(samples.size(), units);
    std::vector<uint8_t> slice(samples.begin(), samples.end());
    slice.resize(units + 1, m_speaker.GetLevel());

    std::vector<uint8_t> block(kBlockLength, 0);
    m_speaker.MixInto(block.data(), block.size());
    // A high speaker over silence mixes to 128, a low one to 0.
    for (size_t i = 0; i < block.size(); ++i)
        ASSERT_EQ(block[i], slice[i * units / (kBlockLength - 1)] ? 128 : 0) << "sample " << i;
}

// A played block becomes the tape input of the next slice. The program stores what it reads
// of 0177716 every 202 ticks (MOV (R3),(R2)+ 148, BR 54); the block is high for its first
// 441 samples, which reach up to unit 1324 of the input.
TEST_F(SpeakerMachineTest, ProgramReadsThePlayedBlockOnTheTapeInputBit)
{
    CImmediateSoundSink sink(50, false);
    const TapeSignal tape{[](uint8_t* block, size_t length) {
                              for (size_t i = 0; i < length; ++i) block[i] = i < 441 ? 255 : 0;
                          },
                          {}};
    BeginSlice();
    std::vector<uint8_t> block;
    MixSliceSound(m_speaker, m_covox, tape, sink, block);

    LoadWords(m_board, kBareCode, {011322, 000776});  // MOV (R3),(R2)+; BR start
    SetReg(2, 010000);
    SetReg(3, 0177716);
    RunSlice();

    const int reads = (m_board.Cpu().GetReg(2) - 010000) / 2;
    ASSERT_GT(reads, 980);
    for (int k = 0; k < reads; ++k) {
        const bool high = m_board.PeekWord(static_cast<uint16_t>(010000 + 2 * k)) & CSpeaker::kTapeInputBit;
        ASSERT_EQ(high, k <= 491) << "read " << k << " at unit " << 202 * k / 75;
    }
}

// At 512 times normal speed a slice runs over 1.3 million units, more than the channels'
// buffers hold; both channels are written on every loop.
TEST_F(SpeakerMachineTest, SliceAtHighestSpeedStaysWithinTheBuffers)
{
    LoadWords(m_board, kBareCode, {010113, 010115, 005201, 000774});  // MOV R1,(R3); MOV R1,(R5); INC R1; BR
    SetReg(1, 0);
    SetReg(3, 0177716);
    SetReg(5, 0177714);
    m_board.SetSpeedFactor(CMotherboard::kMaxSpeed);

    RunSlice();
    EXPECT_GE(m_speaker.Ticks(), uint64_t{kSliceUnits} * 512);
    EXPECT_EQ(m_speaker.GetSamples().size(), CSoundChannel::kSampleCapacity);
    EXPECT_EQ(m_covox.GetSamples().size(), CSoundChannel::kSampleCapacity);

    CImmediateSoundSink sink(50, true);
    std::vector<uint8_t> block;
    MixSliceSound(m_speaker, m_covox, TapeSignal{}, sink, block);
    EXPECT_EQ(sink.GetSamples().size(), kBlockLength);
    EXPECT_TRUE(m_speaker.GetSamples().empty());
    EXPECT_TRUE(m_covox.GetSamples().empty());
}

}  // namespace
}  // namespace tervane
