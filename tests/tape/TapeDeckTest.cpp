/*
 * Tests CTape's playback, recording and automatic start and end of recording against hand-built
 * sample blocks. PlayBlock copies the wave into each block from the play position, writing zeros
 * when nothing plays or past the end, where playback stops. RecordBlock collects blocks while
 * recording, and the collected samples replace the wave only at StopRecording or an automatic end.
 * Auto start drops blocks until one holds 30 matching periods in a row, and auto end stops at a
 * silent block and drops it. The last test plays an encoded record into a recorder with both
 * automatic modes on and decodes what was recorded.
 */
#include "tape/Tape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "tape/TapeCoding.h"

namespace tervane {
namespace {

using Bytes = std::vector<uint8_t>;

// One block of the sound output at 50 blocks a second.
constexpr size_t kBlock = 882;

// Copies the current wave so it can be compared with byte vectors.
Bytes WaveOf(const CTape& tape) { return Bytes(tape.GetWave().begin(), tape.GetWave().end()); }

// Periods of 17 samples: 9 high, 8 low.
Bytes Periods(int count, Bytes wave = {})
{
    // Appends to the given wave, taken by value, so runs can be built on top of each other.
    for (int i = 0; i < count; ++i) {
        wave.insert(wave.end(), 9, 255);
        wave.insert(wave.end(), 8, 0);
    }
    return wave;
}

// A block that ends a run of periods with a high sample and is silent after them.
Bytes Block(Bytes periods)
{
    // The high sample ends the last period so it can be measured; periods must be shorter than
    // kBlock, or the resize cuts them.
    periods.push_back(255);
    periods.resize(kBlock, 0);
    return periods;
}

// A block that starts with count whole periods.
Bytes ToneBlock(int count) { return Block(Periods(count)); }

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    // Joins the parts in order.
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(TapePlaybackTest, NothingPlayingGivesSilence)
{
    CTape tape;
    tape.SetWave({200, 200});
    Bytes block(5, 0xAA);
    // Not playing, the block is overwritten with zeros and the position stays at 0.
    tape.PlayBlock(block.data(), block.size());
    EXPECT_EQ(block, Bytes(5, 0)) << "zeros, not the middle level";
    EXPECT_EQ(tape.GetPlayPosition(), 0u);
}

TEST(TapePlaybackTest, PlaysToTheEndThenStops)
{
    CTape tape;
    tape.SetWave({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    tape.StartPlayback();
    Bytes block(4, 0xAA);
    tape.PlayBlock(block.data(), block.size());
    EXPECT_EQ(block, (Bytes{1, 2, 3, 4}));
    tape.PlayBlock(block.data(), block.size());
    EXPECT_EQ(block, (Bytes{5, 6, 7, 8}));
    EXPECT_TRUE(tape.IsPlaying());
    tape.PlayBlock(block.data(), block.size());
    // Two samples are left, so the rest of the block is zeros, and reaching the end stops playback
    // with the position at the wave's length, 10.
    EXPECT_EQ(block, (Bytes{9, 10, 0, 0}));
    EXPECT_FALSE(tape.IsPlaying());
    EXPECT_EQ(tape.GetPlayPosition(), 10u);
    tape.PlayBlock(block.data(), block.size());
    EXPECT_EQ(block, Bytes(4, 0));

    // Rewind goes back to sample 0, and StopPlayback later leaves the position where it stopped,
    // 4.
    tape.Rewind();
    tape.StartPlayback();
    tape.PlayBlock(block.data(), block.size());
    EXPECT_EQ(block, (Bytes{1, 2, 3, 4}));
    tape.StopPlayback();
    tape.PlayBlock(block.data(), block.size());
    EXPECT_EQ(block, Bytes(4, 0));
    EXPECT_EQ(tape.GetPlayPosition(), 4u);
}

TEST(TapePlaybackTest, EmptyWaveStopsAtOnce)
{
    CTape tape;
    tape.StartPlayback();
    Bytes block(3, 0xAA);
    // With nothing to play, the first block is all zeros and playback stops.
    tape.PlayBlock(block.data(), block.size());
    EXPECT_EQ(block, Bytes(3, 0));
    EXPECT_FALSE(tape.IsPlaying());
}

TEST(TapeRecordingTest, BlocksBecomeTheWaveWhenRecordingStops)
{
    CTape tape;
    tape.SetWave({42});
    tape.RecordBlock(ToneBlock(3).data(), kBlock);  // not recording: ignored
    tape.StopRecording();                           // nothing to stop
    EXPECT_EQ(WaveOf(tape), Bytes{42});

    // Neither automatic start nor automatic end.
    tape.StartRecording(false, false);
    EXPECT_TRUE(tape.IsRecording());
    const Bytes first(kBlock, 0);
    const Bytes second = ToneBlock(5);
    tape.RecordBlock(first.data(), first.size());
    tape.RecordBlock(second.data(), second.size());
    EXPECT_EQ(WaveOf(tape), Bytes{42}) << "the wave changes only when the recording stops";
    tape.StopRecording();
    EXPECT_FALSE(tape.IsRecording());
    // Recorded blocks are joined in the order received.
    EXPECT_EQ(WaveOf(tape), Concat({first, second}));
}

TEST(TapeRecordingTest, StartingAgainDiscardsTheRecordingSoFar)
{
    CTape tape;
    tape.StartRecording(false, false);
    const Bytes old(10, 1);
    tape.RecordBlock(old.data(), old.size());
    // The second start drops the ten samples recorded so far.
    tape.StartRecording(false, false);
    const Bytes fresh(7, 2);
    tape.RecordBlock(fresh.data(), fresh.size());
    tape.StopRecording();
    EXPECT_EQ(WaveOf(tape), fresh);
}

TEST(TapeRecordingTest, RecordingGrowsPastItsFirstCapacity)
{
    CTape tape;
    tape.StartRecording(false, false);
    // Enough samples to outgrow the first capacity and one growth step.
    const size_t total = CTape::kRecordingCapacity + CTape::kRecordingGrowth + 5 * kBlock;
    Bytes block(kBlock);
    for (size_t done = 0; done < total; done += kBlock) {
        // Values run modulo 251; since 882 mod 251 = 129, a block stored at a wrong offset would
        // not match.
        for (size_t i = 0; i < kBlock; ++i) block[i] = static_cast<uint8_t>((done + i) % 251);
        tape.RecordBlock(block.data(), block.size());
    }
    tape.StopRecording();
    const auto wave = tape.GetWave();
    // Only whole blocks are recorded, so the length rounds up to a multiple of 882.
    ASSERT_EQ(wave.size(), (total + kBlock - 1) / kBlock * kBlock);
    for (size_t i = 0; i < wave.size(); ++i) {
        if (wave[i] != i % 251) FAIL() << "sample " << i;
    }
}

TEST(TapeRecordingTest, AutoStartDropsBlocksUntilThirtySteadyPeriods)
{
    CTape tape;
    tape.StartRecording(true, false);
    const Bytes silence(kBlock, 0);
    // The first period has nothing before it to match, so 30 steady ones need 31 periods.
    const Bytes tooShort = ToneBlock(30);
    const Bytes enough = ToneBlock(31);
    tape.RecordBlock(silence.data(), kBlock);
    tape.RecordBlock(tooShort.data(), kBlock);
    tape.RecordBlock(enough.data(), kBlock);
    tape.RecordBlock(silence.data(), kBlock);  // kept: the recording has started
    tape.StopRecording();
    // The block in which the count is reached is kept whole from its first sample, and the blocks
    // before it are dropped.
    EXPECT_EQ(WaveOf(tape), Concat({enough, silence}));
}

TEST(TapeRecordingTest, AutoStartNeedsThePeriodsInARow)
{
    // 20 periods of 17, one of 40, then 20 of 17 again: never 30 in a row.
    Bytes longer(20, 255);
    longer.insert(longer.end(), 20, 0);
    // Twenty periods of 17, one of 40, twenty of 17 again and the closing high sample.
    const Bytes broken = Block(Periods(20, Concat({Periods(20), longer})));

    CTape tape;
    tape.StartRecording(true, false);
    tape.RecordBlock(broken.data(), kBlock);
    tape.StopRecording();
    // Recording never started, so nothing is kept.
    EXPECT_EQ(tape.GetWaveLength(), 0u);
}

TEST(TapeRecordingTest, AutoEndStopsAtABlockOfFiveHundredEqualSteps)
{
    const Bytes tone = ToneBlock(40);
    Bytes almost(kBlock);
    // Its leading run of 499 zeros is one short of the 500.
    for (size_t i = 0; i < kBlock; ++i) almost[i] = i < 499 ? 0 : (i % 2 ? 255 : 0);
    Bytes lateSilence(1500, 0);
    // Within the first 1000 samples the zero run is only 400 long; the 500 zeros after sample 1000
    // are not counted.
    for (size_t i = 0; i < 600; ++i) lateSilence[i] = i % 2 ? 255 : 0;
    const Bytes middle(kBlock, 128);  // a high speaker with nothing playing

    CTape tape;
    tape.StartRecording(false, true);
    tape.RecordBlock(tone.data(), tone.size());
    tape.RecordBlock(almost.data(), almost.size());
    tape.RecordBlock(lateSilence.data(), lateSilence.size());  // only the first 1000 count
    EXPECT_TRUE(tape.IsRecording());
    // A constant block of 882 samples ends the recording and is dropped.
    tape.RecordBlock(middle.data(), middle.size());
    EXPECT_FALSE(tape.IsRecording());
    EXPECT_EQ(WaveOf(tape), Concat({tone, almost, lateSilence})) << "the silent block is not kept";

    // Once ended, it stays ended.
    tape.RecordBlock(tone.data(), tone.size());
    // The tone after the end is ignored, so the length is the three kept blocks.
    EXPECT_EQ(tape.GetWaveLength(), tone.size() + almost.size() + lateSilence.size());
}

TEST(TapeRecordingTest, AutoEndWaitsForThePendingStart)
{
    const Bytes silence(kBlock, 0);
    const Bytes tone = ToneBlock(40);
    CTape tape;
    tape.StartRecording(true, true);
    tape.RecordBlock(silence.data(), kBlock);
    EXPECT_TRUE(tape.IsRecording()) << "silence before the start does not end it";
    // Forty periods start the recording, so both tone blocks are kept.
    tape.RecordBlock(tone.data(), kBlock);
    tape.RecordBlock(tone.data(), kBlock);
    // Silence after the start ends the recording and is not kept.
    tape.RecordBlock(silence.data(), kBlock);
    EXPECT_FALSE(tape.IsRecording());
    EXPECT_EQ(WaveOf(tape), Concat({tone, tone}));
}

TEST(TapeRecordingTest, WithoutAutoEndSilenceIsKept)
{
    const Bytes silence(kBlock, 0);
    CTape tape;
    tape.StartRecording(false, false);
    tape.RecordBlock(silence.data(), kBlock);
    EXPECT_TRUE(tape.IsRecording());
    tape.StopRecording();
    EXPECT_EQ(WaveOf(tape), silence);
}

TEST(TapeRecordingTest, PlayedRecordRecordedWithAutoStartAndEndStillDecodes)
{
    CTape source;
    const Bytes data = {0x10, 0x20, 0x30, 0x40, 0x50};
    TapeHeader header{01000, 5, {}};
    header.name.fill(' ');
    // Encodes the record into the source's wave.
    source.EncodeRecord(header, data);
    source.StartPlayback();

    CTape recorder;
    recorder.StartRecording(true, true);
    const Bytes silence(kBlock, 0);
    // Three silent blocks come before the tone, and auto start drops them.
    for (int i = 0; i < 3; ++i) recorder.RecordBlock(silence.data(), kBlock);
    Bytes block(kBlock);
    // The loop ends only by auto end: past its wave's end the source plays zeros, a silent block.
    while (recorder.IsRecording()) {
        source.PlayBlock(block.data(), block.size());
        recorder.RecordBlock(block.data(), block.size());
    }
    // Recording ended only after the whole record had been played.
    EXPECT_FALSE(source.IsPlaying());

    TapeRecordInfo info;
    ASSERT_TRUE(recorder.DecodeRecord(info, false));
    EXPECT_EQ(info.header, header);
    EXPECT_EQ(recorder.GetDecodedData(), data);
    EXPECT_TRUE(recorder.VerifyChecksum(info));
}

}  // namespace
}  // namespace tervane
