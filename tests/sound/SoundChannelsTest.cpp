// The speaker and covox channels on their own: level recording per sound unit, mixing
// into a block, the enabled flag, the buffer's limit and the speaker's tape input.

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "sound/SoundChannels.h"

namespace tervane {
namespace {

using Samples = std::vector<uint8_t>;

constexpr uint16_t kSystem = CSpeaker::kSystemRegister;
constexpr uint16_t kPort = CCovox::kParallelPort;

void TickTo(CDevice& channel, uint64_t unit)
{
    while (channel.Ticks() < unit) channel.Tick();
}

Samples SamplesOf(const CSoundChannel& channel)
{
    const auto samples = channel.GetSamples();
    return Samples(samples.begin(), samples.end());
}

// level × count, then the next runs.
Samples Runs(std::initializer_list<std::pair<uint8_t, size_t>> runs)
{
    Samples out;
    for (const auto& [level, count] : runs) out.insert(out.end(), count, level);
    return out;
}

Samples Mix(CSoundChannel& channel, Samples block)
{
    channel.MixInto(block.data(), block.size());
    return block;
}

TEST(SoundChannelTest, LevelsBetweenTwoWritesFillTheUnitsBetween)
{
    CSpeaker speaker;
    speaker.BeginSlice();
    TickTo(speaker, 5);
    speaker.WriteWord(kSystem, 0100);
    TickTo(speaker, 15);
    speaker.WriteWord(kSystem, 0177677);  // everything but bit 6
    EXPECT_EQ(SamplesOf(speaker), Runs({{0, 4}, {255, 1}, {255, 9}, {0, 1}}));
    EXPECT_EQ(speaker.GetLevel(), 0);
}

TEST(SoundChannelTest, WritesWithinOneUnitEachTakeASample)
{
    CCovox covox;
    covox.BeginSlice();
    covox.WriteWord(kPort, 7);  // at unit 0: no units before it
    TickTo(covox, 3);
    covox.WriteWord(kPort, 10);
    covox.WriteWord(kPort, 20);
    covox.WriteWord(kPort, 30);
    EXPECT_EQ(SamplesOf(covox), (Samples{7, 7, 7, 10, 20, 30}));
}

TEST(SoundChannelTest, LevelOutlivesTheSliceAndNothingElseDoes)
{
    CSpeaker speaker;
    speaker.BeginSlice();
    TickTo(speaker, 2);
    speaker.WriteWord(kSystem, 0100);
    TickTo(speaker, 9);

    speaker.BeginSlice();
    EXPECT_EQ(speaker.Ticks(), 0u);
    EXPECT_TRUE(speaker.GetSamples().empty());
    TickTo(speaker, 10);
    // A slice with no writes is one constant level: the last one written.
    EXPECT_EQ(Mix(speaker, Samples(8, 0)), Samples(8, 128));
    EXPECT_EQ(speaker.GetLevel(), 255);
}

TEST(SoundChannelTest, PutPadsUpToThePresentUnit)
{
    CCovox covox;
    covox.BeginSlice();
    TickTo(covox, 4);
    covox.WriteWord(kPort, 40);
    TickTo(covox, 6);
    covox.Put(covox.GetLevel());
    // Units 1..3 of the old level, the write, one padded unit, then the present level.
    EXPECT_EQ(SamplesOf(covox), (Samples{0, 0, 0, 40, 40, 40}));
}

struct MixCase {
    uint8_t level;
    uint8_t block;
    uint8_t mixed;
};

class MixArithmeticTest : public ::testing::TestWithParam<MixCase> {};

// The mean of two signals around 128, halved toward zero.
TEST_P(MixArithmeticTest, AveragesWithTheBlock)
{
    const MixCase c = GetParam();
    CCovox covox;
    covox.BeginSlice();
    covox.WriteWord(kPort, c.level);
    TickTo(covox, 30);
    EXPECT_EQ(Mix(covox, Samples(5, c.block)), Samples(5, c.mixed));
}

INSTANTIATE_TEST_SUITE_P(Levels, MixArithmeticTest,
                         ::testing::Values(MixCase{255, 0, 128}, MixCase{0, 0, 0}, MixCase{255, 255, 255},
                                           MixCase{0, 255, 128}, MixCase{0, 1, 1}, MixCase{1, 0, 1},
                                           MixCase{0, 128, 64}, MixCase{255, 128, 191},
                                           MixCase{128, 128, 128}, MixCase{64, 227, 145}));

struct StretchCase {
    size_t length;
    Samples mixed;
};

class MixStretchTest : public ::testing::TestWithParam<StretchCase> {};

// Levels 0, 2, 4, 6, 8 at units 0..4 and the closing sample of level 8 give six samples;
// over a silent block each mixes to half its level, so the block shows which sample
// each of its entries took.
TEST_P(MixStretchTest, SpreadsTheSamplesOverTheBlockByIndex)
{
    CCovox covox;
    covox.BeginSlice();
    for (uint8_t k = 0; k < 5; ++k) {
        TickTo(covox, k);
        covox.WriteWord(kPort, static_cast<uint16_t>(2 * k));
    }
    const StretchCase c = GetParam();
    EXPECT_EQ(Mix(covox, Samples(c.length, 0)), c.mixed);
}

INSTANTIATE_TEST_SUITE_P(Lengths, MixStretchTest,
                         ::testing::Values(StretchCase{1, {0}}, StretchCase{2, {0, 4}},
                                           StretchCase{3, {0, 2, 4}}, StretchCase{6, {0, 1, 2, 3, 4, 4}},
                                           StretchCase{11, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4}}));

TEST(SoundChannelTest, MixingWithNoLengthOnlyEndsTheSlice)
{
    CCovox covox;
    covox.BeginSlice();
    covox.WriteWord(kPort, 50);
    covox.MixInto(nullptr, 0);
    EXPECT_TRUE(covox.GetSamples().empty());
}

// Index × (samples − 1) exceeds 32 bits here.
TEST(SoundChannelTest, StretchingAFullSliceDoesNotOverflowTheIndex)
{
    CCovox covox;
    covox.BeginSlice();
    covox.WriteWord(kPort, 0);  // at unit 0, so sample n is unit n
    const uint64_t change = 1'000'000;
    TickTo(covox, change);
    covox.WriteWord(kPort, 200);
    TickTo(covox, CSoundChannel::kSampleCapacity - 1);

    const size_t length = 44100;
    const Samples mixed = Mix(covox, Samples(length, 0));
    // The block switches from 0 to 100 at the first entry that reaches sample `change`.
    const uint64_t last = CSoundChannel::kSampleCapacity - 1;
    const size_t first = static_cast<size_t>((change * (length - 1) + last - 1) / last);
    ASSERT_GT(first, 0u);
    EXPECT_EQ(mixed[first - 1], 0);
    EXPECT_EQ(mixed[first], 100);
    EXPECT_EQ(mixed[length - 1], 100);
}

TEST(SoundChannelTest, DisabledChannelLeavesTheBlockButEndsTheSlice)
{
    CSpeaker speaker;
    speaker.SetEnabled(false);
    EXPECT_FALSE(speaker.IsEnabled());
    speaker.BeginSlice();
    TickTo(speaker, 3);
    speaker.WriteWord(kSystem, 0100);
    TickTo(speaker, 10);
    const Samples block{9, 8, 7, 6, 5};
    EXPECT_EQ(Mix(speaker, block), block);
    EXPECT_TRUE(speaker.GetSamples().empty());

    // Enabled again, the next mix sees only what came after: the high level throughout.
    speaker.SetEnabled(true);
    TickTo(speaker, 20);
    EXPECT_EQ(Mix(speaker, Samples(4, 0)), Samples(4, 128));
}

TEST(SoundChannelTest, SliceLongerThanTheBufferKeepsItsFirstSamples)
{
    CCovox covox;
    covox.BeginSlice();
    covox.WriteWord(kPort, 10);
    TickTo(covox, CSoundChannel::kSampleCapacity + 5000);
    covox.WriteWord(kPort, 90);
    for (int i = 0; i < 1000; ++i) covox.WriteWord(kPort, 20);  // many writes in one unit
    EXPECT_EQ(covox.GetSamples().size(), CSoundChannel::kSampleCapacity);
    EXPECT_EQ(covox.GetSamples().back(), 10);
    EXPECT_EQ(covox.GetLevel(), 20);

    EXPECT_EQ(Mix(covox, Samples(882, 0)), Samples(882, 5));
    covox.BeginSlice();
    TickTo(covox, 100);
    EXPECT_EQ(Mix(covox, Samples(3, 0)), Samples(3, 10));
}

TEST(SoundChannelTest, ChannelsListenOnlyToTheirOwnRegisterWords)
{
    CSpeaker speaker;
    CCovox covox;
    speaker.BeginSlice();
    covox.BeginSlice();
    speaker.WriteWord(kPort, 0100);
    speaker.WriteByte(kSystem, 0100);
    covox.WriteWord(kSystem, 0123);
    covox.WriteByte(kPort, 0123);
    EXPECT_TRUE(speaker.GetSamples().empty());
    EXPECT_TRUE(covox.GetSamples().empty());

    covox.WriteWord(kPort, 0123456);  // the low byte is the level
    EXPECT_EQ(covox.GetLevel(), 0056);

    uint8_t byte = 0377;
    speaker.ReadByte(kSystem, byte);
    EXPECT_EQ(byte, 0);
    uint16_t word = 0177777;
    covox.ReadWord(kPort, word);
    EXPECT_EQ(word, 0177777);
}

class TapeInputTest : public ::testing::Test {
protected:
    // Bit 5 of 0177716 as the speaker presents it over the given word.
    uint16_t Read(uint16_t word = 0100300)
    {
        m_speaker.ReadWord(kSystem, word);
        return word;
    }
    bool ReadBit() { return Read() & CSpeaker::kTapeInputBit; }

    CSpeaker m_speaker;
};

TEST_F(TapeInputTest, BlockIsResampledOntoTheInputByNearestIndex)
{
    Samples block(11);
    std::iota(block.begin(), block.end(), uint8_t{100});
    m_speaker.SetInputSize(6);
    m_speaker.SetInput(block.data(), block.size());
    EXPECT_EQ(Samples(m_speaker.GetInput().begin(), m_speaker.GetInput().end()),
              (Samples{100, 102, 104, 106, 108, 110}));

    m_speaker.SetInputSize(5);
    m_speaker.SetInput(block.data(), 3);
    EXPECT_EQ(Samples(m_speaker.GetInput().begin(), m_speaker.GetInput().end()), (Samples{100, 100, 101, 101, 102}));

    m_speaker.SetInputSize(1);
    m_speaker.SetInput(block.data(), 11);
    EXPECT_EQ(m_speaker.GetInput()[0], 100);
}

TEST_F(TapeInputTest, EmptyBlockSilencesTheInput)
{
    const Samples block(4, 255);
    m_speaker.SetInputSize(4);
    m_speaker.SetInput(block.data(), block.size());
    m_speaker.SetInput(nullptr, 0);
    EXPECT_EQ(Samples(m_speaker.GetInput().begin(), m_speaker.GetInput().end()), Samples(4, 0));
}

TEST_F(TapeInputTest, BitFollowsTheInputUnitByUnit)
{
    const Samples block{0, 127, 128, 255, 40, 200, 10, 130};
    m_speaker.SetInputSize(block.size());
    m_speaker.SetInput(block.data(), block.size());
    m_speaker.BeginSlice();
    for (size_t unit = 0; unit < block.size(); ++unit) {
        TickTo(m_speaker, unit);
        EXPECT_EQ(ReadBit(), block[unit] >= 128) << "unit " << unit;
    }
    TickTo(m_speaker, block.size());
    EXPECT_FALSE(ReadBit()) << "past the end of the input";
}

TEST_F(TapeInputTest, BitChangesNothingElseInTheWord)
{
    const Samples block{255, 0};
    m_speaker.SetInputSize(2);
    m_speaker.SetInput(block.data(), block.size());
    m_speaker.BeginSlice();
    EXPECT_EQ(Read(0100300), 0100340);
    EXPECT_EQ(Read(0177737), 0177777);
    m_speaker.Tick();
    EXPECT_EQ(Read(0177777), 0177737);
    EXPECT_EQ(Read(0100300), 0100300);

    uint16_t word = 0;
    m_speaker.ReadWord(kPort, word);
    EXPECT_EQ(word, 0) << "only 0177716 carries the tape input";
}

// After a speaker write the input is read from its start again, counted from the write.
TEST_F(TapeInputTest, BitIsCountedFromTheLastSpeakerWrite)
{
    Samples block(20, 0);
    block[2] = 255;
    block[5] = 255;
    m_speaker.SetInputSize(block.size());
    m_speaker.SetInput(block.data(), block.size());
    m_speaker.BeginSlice();
    TickTo(m_speaker, 2);
    EXPECT_TRUE(ReadBit());
    TickTo(m_speaker, 3);
    EXPECT_FALSE(ReadBit());
    TickTo(m_speaker, 10);
    m_speaker.WriteWord(kSystem, 0100);
    TickTo(m_speaker, 12);
    EXPECT_TRUE(ReadBit());
    TickTo(m_speaker, 13);
    EXPECT_FALSE(ReadBit());
    TickTo(m_speaker, 15);
    EXPECT_TRUE(ReadBit());
}

TEST_F(TapeInputTest, WithoutAnInputTheBitIsClear)
{
    m_speaker.BeginSlice();
    EXPECT_EQ(Read(0177777), 0177737);
    const Samples block(3, 255);
    m_speaker.SetInput(block.data(), block.size());
    EXPECT_EQ(Read(0177777), 0177737);
}

}  // namespace
}  // namespace tervane
