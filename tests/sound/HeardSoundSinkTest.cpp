// The heard sound: the mix through the output stage on its way to the output, with the
// channels' switches taken in without a pop.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "sound/HeardSoundSink.h"
#include "sound/OutputStage.h"
#include "sound/SliceSound.h"
#include "sound/SoundChannels.h"
#include "sound/SoundSinks.h"

namespace tervane {
namespace {

constexpr int32_t kBlocksPerSecond = 50;
constexpr int kUnitsPerBlock = 2646;

class HeardSoundSinkTest : public ::testing::Test {
protected:
    void SetUp() override { m_speaker.SetInputSize(kUnitsPerBlock); }

    // One slice in which the speaker toggles every `period` units (never, for 0).
    void Slice(int period = 0)
    {
        m_speaker.BeginSlice();
        m_covox.BeginSlice();
        for (int unit = 0; unit < kUnitsPerBlock; ++unit) {
            if (period && unit % period == 0) m_speaker.WriteWord(CSpeaker::kSystemRegister, m_high ? 0 : 0100);
            if (period && unit % period == 0) m_high = !m_high;
            m_speaker.Tick();
            m_covox.Tick();
        }
        MixSliceSound(m_speaker, m_covox, TapeSignal{}, m_heard, m_block);
    }

    int LargestStep(size_t from) const
    {
        const std::vector<uint8_t>& out = m_output.GetSamples();
        int largest = 0;
        for (size_t i = from + 1; i < out.size(); ++i) largest = std::max(largest, std::abs(out[i] - out[i - 1]));
        return largest;
    }

    CSpeaker m_speaker;
    CCovox m_covox;
    bool m_high = false;
    CImmediateSoundSink m_output{kBlocksPerSecond, true};
    CHeardSoundSink m_heard{m_output, SoundSampleRate(kBlocksPerSecond), m_speaker, m_covox};
    std::vector<uint8_t> m_block;
};

// "Enable Sound" and "Enable Covox" switched back and forth with the speaker resting high,
// which moves the mix's resting level each time: the output never jumps.
TEST_F(HeardSoundSinkTest, SwitchingChannelsMakesNoPop)
{
    m_speaker.WriteWord(CSpeaker::kSystemRegister, 0100);
    for (int i = 0; i < 25; ++i) Slice();
    const size_t before = m_output.GetSamples().size();
    for (CSoundChannel* channel : {static_cast<CSoundChannel*>(&m_speaker), static_cast<CSoundChannel*>(&m_covox)}) {
        for (int i = 0; i < 4; ++i) {
            channel->SetEnabled(!channel->IsEnabled());
            Slice();
        }
    }
    EXPECT_LE(LargestStep(before - 1), 2);
}

// A tone, then the end: the last block handed to the output ends at the middle level.
TEST_F(HeardSoundSinkTest, TheEndFadesToTheMiddle)
{
    for (int i = 0; i < 10; ++i) Slice(50);
    const size_t before = m_output.GetSamples().size();
    m_heard.FadeOut();
    EXPECT_GT(m_output.GetSamples().size(), before);
    EXPECT_EQ(m_output.GetSamples().back(), COutputStage::kSilence);
    EXPECT_LE(LargestStep(before), 2);
}

// A tone is heard as a swing about the middle; the heard sound goes to the output block by
// block.
TEST_F(HeardSoundSinkTest, TheToneSwingsAboutTheMiddle)
{
    for (int i = 0; i < 25; ++i) Slice(50);
    const std::vector<uint8_t>& out = m_output.GetSamples();
    ASSERT_EQ(out.size(), 25 * m_heard.GetBlockLength());
    const auto [low, high] = std::minmax_element(out.end() - 882, out.end());
    EXPECT_NEAR(*high - 128, 128 - *low, 2);
    EXPECT_GT(*high, 128 + 60);
}

}  // namespace
}  // namespace tervane
