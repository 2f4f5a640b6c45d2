// The sound stream's format, the output that takes blocks at once (and keeps them for a
// wave file), and the output paced at real time, run on a clock the test moves.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include "common/WaveFile.h"
#include "sound/SoundSinks.h"
#include "support/TestPaths.h"

namespace tervane {
namespace {

using namespace std::chrono_literals;
using TimePoint = IPacingClock::TimePoint;

struct FormatCase {
    int32_t blocksPerSecond;
    uint32_t rate;
    size_t blockLength;
};

class SoundFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(SoundFormatTest, RateIsTheFirstWholeNumberOfBlocksFrom44100)
{
    const FormatCase c = GetParam();
    EXPECT_EQ(SoundSampleRate(c.blocksPerSecond), c.rate);
    EXPECT_EQ(SoundBlockLength(c.blocksPerSecond), c.blockLength);
    EXPECT_EQ(CImmediateSoundSink(c.blocksPerSecond, false).GetBlockLength(), c.blockLength);
}

INSTANTIATE_TEST_SUITE_P(BlocksPerSecond, SoundFormatTest,
                         ::testing::Values(FormatCase{50, 44100, 882}, FormatCase{64, 44160, 690},
                                           FormatCase{100, 44100, 441}, FormatCase{75, 44100, 588},
                                           FormatCase{1, 44100, 44100}, FormatCase{0, 44100, 44100},
                                           FormatCase{-7, 44100, 44100}, FormatCase{30000, 60000, 2},
                                           FormatCase{50000, 50000, 1}));

TEST(ImmediateSoundSinkTest, KeepsEveryBlockInOrderWhenAsked)
{
    CImmediateSoundSink keeping(50, true);
    CImmediateSoundSink counting(50, false);
    const std::vector<uint8_t> first(882, 10);
    std::vector<uint8_t> second(882, 200);
    second[881] = 7;
    for (CImmediateSoundSink* sink : {&keeping, &counting}) {
        sink->Submit(first.data(), first.size());
        sink->Submit(second.data(), second.size());
        EXPECT_EQ(sink->GetBlockCount(), 2u);
    }
    std::vector<uint8_t> both(first.size() + second.size());
    std::copy(second.begin(), second.end(), std::copy(first.begin(), first.end(), both.begin()));
    EXPECT_EQ(keeping.GetSamples(), both);
    EXPECT_TRUE(counting.GetSamples().empty());
    EXPECT_EQ(keeping.GetSampleRate(), 44100u);
}

TEST(ImmediateSoundSinkTest, SavesTheRunAsAnEightBitMonoWave)
{
    CImmediateSoundSink sink(50, true);
    std::vector<uint8_t> block(882);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7);
    sink.Submit(block.data(), block.size());
    sink.Submit(block.data(), block.size());

    const std::filesystem::path dir = test::MakeTempDir("sound-wav");
    const std::string path = (dir / "run.wav").string();
    ASSERT_TRUE(sink.SaveWav(path));
    EXPECT_EQ(ReadWaveFile(path), sink.GetSamples());

    std::ifstream in(path, std::ios::binary);
    uint8_t head[36] = {};
    ASSERT_TRUE(in.read(reinterpret_cast<char*>(head), sizeof head));
    EXPECT_EQ(head[22] | head[23] << 8, 1) << "channels";
    EXPECT_EQ(head[24] | head[25] << 8 | head[26] << 16, 44100) << "samples a second";
    EXPECT_EQ(head[34] | head[35] << 8, 8) << "bits a sample";

    EXPECT_FALSE(sink.SaveWav((dir / "missing" / "run.wav").string()));
    std::filesystem::remove_all(dir);
}

// A clock that only moves when the sink sleeps or the test says so. It can be told to wake
// a sleeper early, as a real sleep may.
class CFakeClock : public IPacingClock {
public:
    TimePoint Now() override { return m_now; }
    void SleepUntil(TimePoint time) override
    {
        ++m_sleeps;
        if (m_earlyWakes > 0) {
            --m_earlyWakes;
            m_now = std::max(m_now, time - 3ms);
        } else {
            m_now = std::max(m_now, time);
        }
    }

    void Advance(std::chrono::nanoseconds by) { m_now += by; }
    void WakeEarly(int times) { m_earlyWakes = times; }
    int Sleeps() const { return m_sleeps; }
    TimePoint Start() const { return TimePoint{} + 1000h; }

private:
    TimePoint m_now = Start();
    int m_earlyWakes = 0;
    int m_sleeps = 0;
};

class PacedSoundSinkTest : public ::testing::Test {
protected:
    // Submits one block and returns when, after the start, it was taken.
    std::chrono::nanoseconds Submit(CPacedSoundSink& sink)
    {
        const std::vector<uint8_t> block(sink.GetBlockLength(), 128);
        sink.Submit(block.data(), block.size());
        return m_clock.Now() - m_clock.Start();
    }

    CFakeClock m_clock;
};

TEST_F(PacedSoundSinkTest, EachBlockWaitsForItsTime)
{
    CPacedSoundSink sink(50, m_clock);
    EXPECT_EQ(sink.GetBlockLength(), 882u);
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(Submit(sink), k * 20ms);
    EXPECT_EQ(m_clock.Sleeps(), 5);
}

// 48 blocks a second do not divide a second into whole nanoseconds; the grid still ends
// each second exactly, however long the run.
TEST_F(PacedSoundSinkTest, GridDoesNotDrift)
{
    CPacedSoundSink sink(48, m_clock);
    EXPECT_EQ(Submit(sink), 20833334ns);
    EXPECT_EQ(Submit(sink), 41666667ns);
    for (int k = 3; k < 48; ++k) Submit(sink);
    EXPECT_EQ(Submit(sink) - 1s, 0ns);
    for (int k = 0; k < 48 * 99 - 1; ++k) Submit(sink);
    EXPECT_EQ(Submit(sink), 100s);
}

// Like the sound card's signal, which counts once however many blocks it played alone.
TEST_F(PacedSoundSinkTest, LateBlockIsTakenAtOnceWithoutABurstAfterIt)
{
    CPacedSoundSink sink(50, m_clock);
    EXPECT_EQ(Submit(sink), 20ms);
    m_clock.Advance(75ms);  // a slow slice: three blocks' time
    EXPECT_EQ(Submit(sink), 95ms);
    EXPECT_EQ(Submit(sink), 100ms);
    EXPECT_EQ(Submit(sink), 120ms);
}

TEST_F(PacedSoundSinkTest, BlockOnTimeIsTakenAtOnce)
{
    CPacedSoundSink sink(50, m_clock);
    m_clock.Advance(20ms);
    EXPECT_EQ(Submit(sink), 20ms);
    EXPECT_EQ(m_clock.Sleeps(), 0);
    EXPECT_EQ(Submit(sink), 40ms);
}

TEST_F(PacedSoundSinkTest, EarlyWakeUpSleepsAgain)
{
    CPacedSoundSink sink(50, m_clock);
    m_clock.WakeEarly(2);
    EXPECT_EQ(Submit(sink), 20ms);
    EXPECT_EQ(m_clock.Sleeps(), 3);
    m_clock.Advance(1ms);
    EXPECT_EQ(Submit(sink), 40ms);
}

}  // namespace
}  // namespace tervane
