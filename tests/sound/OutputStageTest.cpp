// The output stage: the mix's resting level becomes the middle, the speaker's square wave
// keeps its pitch and swings evenly about the middle, and every change of loudness fades.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "sound/OutputStage.h"

namespace tervane {
namespace {

using Samples = std::vector<uint8_t>;

constexpr uint32_t kRate = 44100;
// The speaker's step in the usual mix (speaker and covox on).
constexpr int kStep = 64;
// Long enough for any resting level to have faded from the filter.
constexpr size_t kSettled = kRate / 2;

Samples Constant(uint8_t level, size_t count) { return Samples(count, level); }

// The speaker toggling between two mix levels at a frequency.
Samples Square(uint8_t low, uint8_t high, int frequency, size_t count)
{
    Samples samples(count);
    for (size_t i = 0; i < count; ++i) samples[i] = (i * 2 * static_cast<size_t>(frequency) / kRate) % 2 ? high : low;
    return samples;
}

Samples Pass(COutputStage& stage, const Samples& in)
{
    Samples out(in.size());
    stage.Process(in.data(), out.data(), in.size());
    return out;
}

Samples Concat(Samples a, const Samples& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

int LargestStep(const Samples& samples, size_t from = 0, size_t to = SIZE_MAX)
{
    int largest = 0;
    for (size_t i = from + 1; i < std::min(to, samples.size()); ++i)
        largest = std::max(largest, std::abs(samples[i] - samples[i - 1]));
    return largest;
}

COutputStage Stage(int step = kStep)
{
    COutputStage stage(kRate);
    stage.SetSpeakerStep(step);
    return stage;
}

struct RestCase {
    uint8_t before;
    uint8_t after;
};

class OutputStageRestTest : public ::testing::TestWithParam<RestCase> {};

// Whatever the mix rests at, and whatever it rested at before, the output settles at the
// middle level, and it starts there.
TEST_P(OutputStageRestTest, ARestingMixIsSilenceAtTheMiddle)
{
    COutputStage stage = Stage();
    const Samples out = Pass(stage, Concat(Constant(GetParam().before, kRate / 10), Constant(GetParam().after, kSettled)));
    EXPECT_EQ(out.front(), COutputStage::kSilence);
    EXPECT_EQ(Samples(out.end() - 100, out.end()), Constant(COutputStage::kSilence, 100));
}

INSTANTIATE_TEST_SUITE_P(Levels, OutputStageRestTest,
                         ::testing::Values(RestCase{0, 0}, RestCase{255, 255}, RestCase{0, 64}, RestCase{64, 0},
                                           RestCase{128, 0}, RestCase{0, 255}));

class OutputStageSquareTest : public ::testing::TestWithParam<int> {};

// A square wave from a rest: as many rising crossings of the middle as periods, and once
// settled, peaks the same distance either side of it; no sample ever clips, not even at
// the first edge.
TEST_P(OutputStageSquareTest, KeepsItsPitchAndSwingsEvenlyAboutTheMiddle)
{
    const int frequency = GetParam();
    COutputStage stage = Stage();
    const Samples out = Pass(stage, Square(0, kStep, frequency, kSettled + kRate));
    EXPECT_GT(*std::ranges::min_element(out), 0);
    EXPECT_LE(*std::ranges::max_element(out), 255);
    const Samples second(out.begin() + kSettled, out.end());

    int rising = 0;
    for (size_t i = 1; i < second.size(); ++i) rising += second[i - 1] < 128 && second[i] >= 128;
    EXPECT_NEAR(rising, frequency, 1);
    const int high = *std::ranges::max_element(second) - 128;
    const int low = 128 - *std::ranges::min_element(second);
    EXPECT_NEAR(high, low, 2);
    EXPECT_GE(high, 60);
    EXPECT_LT(high, 127);
    long sum = 0;
    const size_t whole = kRate / static_cast<size_t>(frequency) * static_cast<size_t>(frequency);
    for (size_t i = 0; i < whole; ++i) sum += second[i];
    EXPECT_NEAR(static_cast<double>(sum) / static_cast<double>(whole), 128.0, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Frequencies, OutputStageSquareTest, ::testing::Values(110, 440, 1000, 3000));

// The covox switched off doubles the speaker's step in the mix; told so, the stage plays the
// speaker just as loud.
TEST(OutputStageTest, ScalesByTheSpeakersStepInTheMix)
{
    COutputStage usual = Stage(kStep);
    COutputStage wide = Stage(2 * kStep);
    const Samples a = Pass(usual, Square(0, kStep, 440, kSettled));
    const Samples b = Pass(wide, Square(0, 2 * kStep, 440, kSettled));
    EXPECT_NEAR(*std::ranges::max_element(a), *std::ranges::max_element(b), 1);
}

struct SwitchCase {
    uint8_t before;
    uint8_t after;
    int stepBefore;
    int stepAfter;
};

class OutputStageSwitchTest : public ::testing::TestWithParam<SwitchCase> {};

// A channel switched on or off moves the resting mix and may change the speaker's step:
// taken in by a rejoin, neither makes more than a tiny step in the output, even with the
// filter still carrying the swing of an earlier edge.
TEST_P(OutputStageSwitchTest, ASwitchedChannelMakesNoStep)
{
    const SwitchCase& c = GetParam();
    COutputStage stage = Stage(c.stepBefore);
    Samples out = Pass(stage, Concat(Constant(static_cast<uint8_t>(c.before ^ 32), 200), Constant(c.before, 300)));
    stage.SetSpeakerStep(c.stepAfter);
    stage.Rejoin();
    out = Concat(out, Pass(stage, Constant(c.after, kSettled)));
    EXPECT_LE(LargestStep(out, 300), 2);
    EXPECT_EQ(out.back(), COutputStage::kSilence);
}

INSTANTIATE_TEST_SUITE_P(Rests, OutputStageSwitchTest,
                         ::testing::Values(SwitchCase{64, 0, 64, 64}, SwitchCase{0, 64, 64, 64},
                                           SwitchCase{128, 0, 128, 64}, SwitchCase{0, 128, 64, 128},
                                           SwitchCase{64, 192, 64, 64}));

// The speaker's edges come in gradually after the start and after a rejoin.
TEST(OutputStageTest, ATonePlayingFromTheStartOrARejoinFadesIn)
{
    const Samples tone = Square(0, kStep, 1000, kRate / 10);
    COutputStage stage = Stage();
    const Samples first = Pass(stage, tone);
    const int settledEdge = LargestStep(first, first.size() / 2);
    EXPECT_LE(LargestStep(first, 0, 50), settledEdge / 8);

    stage.Rejoin();
    const Samples rejoined = Pass(stage, tone);
    EXPECT_LE(LargestStep(rejoined, 0, 50), settledEdge / 8);
    EXPECT_GE(LargestStep(rejoined, rejoined.size() / 2), settledEdge - 2);
}

// The end: from the loudest offset the filter can hold, the output glides to the middle
// within the fade and stays there.
TEST(OutputStageTest, FadesOutToTheMiddle)
{
    COutputStage stage = Stage();
    Samples out = Pass(stage, Concat(Constant(0, 1000), Constant(kStep, 100)));
    ASSERT_GT(out.back(), 200);  // near the top, and falling
    stage.FadeOut();
    const size_t fade = static_cast<size_t>(COutputStage::kFadeSeconds * kRate) + 1;
    Samples held(fade + 100);
    stage.ProcessHeld(held.data(), held.size());
    EXPECT_TRUE(stage.IsFadedOut());
    out = Concat(out, held);
    EXPECT_LE(LargestStep(out, 1100), 2);
    EXPECT_EQ(Samples(held.begin() + static_cast<long>(fade), held.end()), Constant(COutputStage::kSilence, 100));
}

struct VolumeCase {
    int percent;
    double share;  // of the full volume's swing
};

class OutputStageVolumeTest : public ::testing::TestWithParam<VolumeCase> {};

int SettledPeak(int percent)
{
    COutputStage stage = Stage();
    stage.SetVolume(percent);
    const Samples out = Pass(stage, Square(0, kStep, 440, kSettled));
    return *std::ranges::max_element(out.begin() + kSettled / 2, out.end()) - 128;
}

TEST_P(OutputStageVolumeTest, VolumeScalesTheSwing)
{
    EXPECT_NEAR(SettledPeak(GetParam().percent), GetParam().share * SettledPeak(100), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Percent, OutputStageVolumeTest,
                         ::testing::Values(VolumeCase{50, 0.5}, VolumeCase{10, 0.1}, VolumeCase{0, 0.0},
                                           VolumeCase{-5, 0.0}, VolumeCase{250, 1.0}));

// A new volume is reached by a fade, not at once.
TEST(OutputStageTest, AVolumeChangeFades)
{
    COutputStage stage = Stage();
    Samples out = Pass(stage, Concat(Constant(0, 1000), Constant(kStep, 100)));
    stage.SetVolume(0);
    out = Concat(out, Pass(stage, Constant(kStep, kRate / 10)));
    EXPECT_LE(LargestStep(out, 1100), 2);
    EXPECT_EQ(out.back(), COutputStage::kSilence);
}

}  // namespace
}  // namespace tervane
