// The sound steps at the end of a slice: tape playback, the speaker's tape input, the
// speaker, tape recording, the covox and the hand-over, in that order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/SliceSound.h"
#include "sound/SoundChannels.h"
#include "sound/SoundSink.h"

namespace tervane {
namespace {

using Samples = std::vector<uint8_t>;

class CBlockSink : public ISoundSink {
public:
    explicit CBlockSink(std::vector<std::string>& log) : m_log(log) {}
    size_t GetBlockLength() const override { return 10; }
    void Submit(const uint8_t* samples, size_t count) override
    {
        m_log.push_back("submit");
        blocks.emplace_back(samples, samples + count);
    }

    std::vector<Samples> blocks;

private:
    std::vector<std::string>& m_log;
};

class SliceSoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_speaker.SetInputSize(30);
        m_speaker.BeginSlice();
        m_covox.BeginSlice();
    }

    // Moves both channels on by the given units, as the machine does.
    void Run(int units)
    {
        for (int i = 0; i < units; ++i) {
            m_speaker.Tick();
            m_covox.Tick();
        }
    }

    bool TapeInputBit()
    {
        uint16_t word = 0;
        m_speaker.ReadWord(CSpeaker::kSystemRegister, word);
        return word & CSpeaker::kTapeInputBit;
    }

    TapeSignal Tape(uint8_t played)
    {
        return {[this, played](uint8_t* block, size_t length) {
                    m_log.push_back("play");
                    std::fill(block, block + length, played);
                },
                [this](const uint8_t* block, size_t length) {
                    m_log.push_back("record");
                    m_recorded.emplace_back(block, block + length);
                }};
    }

    CSpeaker m_speaker;
    CCovox m_covox;
    std::vector<std::string> m_log;
    std::vector<Samples> m_recorded;
    CBlockSink m_sink{m_log};
    Samples m_block = Samples(3, 99);
};

// Played 200; the speaker, high, makes it (255 + 200 - 256) / 2 + 128 = 227, which the
// tape records; the covox at 64 then makes it (64 + 227 - 256) / 2 + 128 = 145.
TEST_F(SliceSoundTest, TapeHearsTheSpeakerButNotTheCovox)
{
    m_speaker.WriteWord(CSpeaker::kSystemRegister, 0100);
    m_covox.WriteWord(CCovox::kParallelPort, 64);
    Run(30);
    MixSliceSound(m_speaker, m_covox, Tape(200), m_sink, m_block);

    EXPECT_EQ(m_log, (std::vector<std::string>{"play", "record", "submit"}));
    EXPECT_EQ(m_recorded, std::vector<Samples>{Samples(10, 227)});
    EXPECT_EQ(m_sink.blocks, std::vector<Samples>{Samples(10, 145)});
    EXPECT_EQ(m_block.size(), 10u);
    EXPECT_TRUE(m_speaker.GetSamples().empty());
    EXPECT_TRUE(m_covox.GetSamples().empty());
}

// The speaker takes the played block before mixing itself in: a low speaker would bring
// 200 below the threshold, yet the next slice reads the tape as high.
TEST_F(SliceSoundTest, SpeakerTakesThePlayedBlockAsItsInput)
{
    m_covox.SetEnabled(false);
    Run(30);
    MixSliceSound(m_speaker, m_covox, Tape(200), m_sink, m_block);
    EXPECT_EQ(m_sink.blocks.back(), Samples(10, 100));

    m_speaker.BeginSlice();
    Run(29);
    EXPECT_TRUE(TapeInputBit());

    MixSliceSound(m_speaker, m_covox, Tape(100), m_sink, m_block);
    m_speaker.BeginSlice();
    EXPECT_FALSE(TapeInputBit());
}

TEST_F(SliceSoundTest, WithoutATapeTheBlockStartsSilent)
{
    m_speaker.WriteWord(CSpeaker::kSystemRegister, 0100);
    m_covox.SetEnabled(false);
    Run(30);
    MixSliceSound(m_speaker, m_covox, TapeSignal{}, m_sink, m_block);
    EXPECT_EQ(m_sink.blocks, std::vector<Samples>{Samples(10, 128)});

    m_speaker.BeginSlice();
    EXPECT_FALSE(TapeInputBit());
}

// The speaker low and high, without a tape, are as far apart in the mixed block as the
// output stage is told they are.
TEST_F(SliceSoundTest, SpeakerStepInMixIsWhatTheSpeakerMovesTheMix)
{
    for (const bool covoxOn : {true, false}) {
        m_covox.SetEnabled(covoxOn);
        Samples levels;
        for (const uint16_t bit : {uint16_t{0}, uint16_t{0100}}) {
            m_speaker.BeginSlice();
            m_covox.BeginSlice();
            m_speaker.WriteWord(CSpeaker::kSystemRegister, bit);
            Run(30);
            MixSliceSound(m_speaker, m_covox, TapeSignal{}, m_sink, m_block);
            levels.push_back(m_sink.blocks.back().back());
        }
        EXPECT_EQ(levels[1] - levels[0], SpeakerStepInMix(covoxOn)) << "covox " << covoxOn;
    }
}

}  // namespace
}  // namespace tervane
