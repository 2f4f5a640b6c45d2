#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "desktop/BlockStream.h"
#include "desktop/StagingQueue.h"

namespace tervane {
namespace {

using namespace std::chrono_literals;
using Block = std::vector<uint8_t>;

constexpr size_t kBlockLength = 4;
// Before anything is played, silence is the middle level; afterwards the last sample held.
const Block kSilence(kBlockLength, CStagingQueue::kMiddle);
const Block kFirst{1, 2, 3, 4};
const Block kSecond{5, 6, 7, 8};
const Block kThird{9, 10, 11, 12};
constexpr std::chrono::milliseconds kNoWait = 0ms;
constexpr std::chrono::milliseconds kLongWait = std::chrono::minutes(1);

Block Take(CStagingQueue& queue)
{
    Block block(queue.BlockLength(), 0xAA);
    queue.Take(block.data());
    return block;
}

bool Stage(CStagingQueue& queue, const Block& block, std::chrono::milliseconds limit = kNoWait)
{
    return queue.Stage(block.data(), block.size(), limit);
}

TEST(StagingQueueTest, PlaysSilenceWhileNothingIsStaged)
{
    CStagingQueue queue(kBlockLength, 1);
    EXPECT_EQ(Take(queue), kSilence);
    ASSERT_TRUE(Stage(queue, kFirst));
    EXPECT_EQ(Take(queue), kFirst);
    EXPECT_EQ(Take(queue), Block(kBlockLength, kFirst.back()));
}

TEST(StagingQueueTest, StagingWaitsUntilTheBlockIsTaken)
{
    CStagingQueue queue(kBlockLength, 1);
    ASSERT_TRUE(Stage(queue, kFirst));
    EXPECT_FALSE(Stage(queue, kSecond));
    EXPECT_EQ(Take(queue), kFirst);
    EXPECT_TRUE(Stage(queue, kSecond));
    EXPECT_EQ(Take(queue), kSecond);
}

TEST(StagingQueueTest, SilenceTakenWhileNothingWasStagedGivesNoCredit)
{
    CStagingQueue queue(kBlockLength, 1);
    Take(queue);
    Take(queue);
    Take(queue);
    EXPECT_TRUE(Stage(queue, kFirst));
    EXPECT_FALSE(Stage(queue, kSecond));
}

TEST(StagingQueueTest, AShortBlockIsPaddedWithItsLastSample)
{
    CStagingQueue queue(kBlockLength, 1);
    ASSERT_TRUE(Stage(queue, Block{9, 8}));
    EXPECT_EQ(Take(queue), (Block{9, 8, 8, 8}));
}

TEST(StagingQueueTest, ADeeperQueueServesABurstOfTakesInOrder)
{
    CStagingQueue queue(kBlockLength, 2);
    ASSERT_TRUE(Stage(queue, kFirst));
    ASSERT_TRUE(Stage(queue, kSecond));
    EXPECT_FALSE(Stage(queue, kThird));
    EXPECT_EQ(Take(queue), kFirst);
    EXPECT_TRUE(Stage(queue, kThird));
    EXPECT_EQ(Take(queue), kSecond);
    EXPECT_EQ(Take(queue), kThird);
    EXPECT_EQ(Take(queue), Block(kBlockLength, kThird.back()));
}

TEST(StagingQueueTest, StagingReturnsOnceTheSoundThreadTakesABlock)
{
    CStagingQueue queue(kBlockLength, 1);
    ASSERT_TRUE(Stage(queue, kFirst));
    Block played;
    std::thread player([&queue, &played] { played = Take(queue); });
    EXPECT_TRUE(Stage(queue, kSecond, kLongWait));
    player.join();
    EXPECT_EQ(played, kFirst);
    EXPECT_EQ(Take(queue), kSecond);
}

TEST(StagingQueueTest, AnAbandonedQueueRefusesAtOnce)
{
    CStagingQueue queue(kBlockLength, 1);
    ASSERT_TRUE(Stage(queue, kFirst));
    queue.Abandon();
    EXPECT_FALSE(Stage(queue, kSecond, kLongWait));
}

// The end of the sound: waiting for the last blocks to be played.
TEST(StagingQueueTest, WaitingUntilTakenEndsWhenTheQueueIsEmpty)
{
    CStagingQueue queue(kBlockLength, 2);
    EXPECT_TRUE(queue.WaitUntilTaken(kNoWait));
    ASSERT_TRUE(Stage(queue, kFirst));
    ASSERT_TRUE(Stage(queue, kSecond));
    EXPECT_FALSE(queue.WaitUntilTaken(kNoWait));
    std::thread player([&queue] {
        Take(queue);
        Take(queue);
    });
    EXPECT_TRUE(queue.WaitUntilTaken(kLongWait));
    player.join();
    queue.Abandon();
    EXPECT_FALSE(queue.WaitUntilTaken(kNoWait));
}

// On demand: the emulation makes a block once a take waits for it, and that take plays it.
TEST(StagingQueueTest, ATakeWaitingForABlockPlaysTheBlockMadeForIt)
{
    CStagingQueue queue(kBlockLength, 1, kLongWait);
    EXPECT_FALSE(queue.WaitUntilWanted(kNoWait));
    Block played;
    std::thread player([&queue, &played] { played = Take(queue); });
    ASSERT_TRUE(queue.WaitUntilWanted(kLongWait));
    ASSERT_TRUE(Stage(queue, kFirst));
    player.join();
    EXPECT_EQ(played, kFirst);
    // The block was taken; the next is made only when the next take waits.
    EXPECT_FALSE(queue.WaitUntilWanted(kNoWait));
}

// A slice too late for its take: the take plays silence, and the late block is played by
// the next take without waiting.
TEST(StagingQueueTest, ATakeWaitsOnlySoLongForItsBlock)
{
    CStagingQueue queue(kBlockLength, 1, 1ms);
    EXPECT_EQ(Take(queue), kSilence);
    ASSERT_TRUE(Stage(queue, kFirst));
    EXPECT_FALSE(queue.WaitUntilWanted(kNoWait));
    EXPECT_EQ(Take(queue), kFirst);
}

TEST(StagingQueueTest, WaitingUntilWantedEndsWhenTheSoundThreadGoes)
{
    CStagingQueue queue(kBlockLength, 1, kLongWait);
    std::thread ender([&queue] { queue.Abandon(); });
    EXPECT_FALSE(queue.WaitUntilWanted(kLongWait));
    ender.join();
}

TEST(BlockStreamTest, ReadsCutAcrossBlocksTakeOneBlockEach)
{
    CStagingQueue queue(kBlockLength, 1);
    CBlockStream stream(queue);
    ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
    EXPECT_EQ(stream.read(4), QByteArray(4, '\x80'));  // nothing staged yet: silence

    ASSERT_TRUE(Stage(queue, kFirst));
    EXPECT_EQ(stream.read(3), QByteArray("\x01\x02\x03", 3));
    // The first block has been taken, though not all read: the next one may be staged.
    ASSERT_TRUE(Stage(queue, kSecond));
    EXPECT_EQ(stream.read(3), QByteArray("\x04\x05\x06", 3));
    EXPECT_EQ(stream.read(2), QByteArray("\x07\x08", 2));
    // A long read runs on through silence.
    EXPECT_EQ(stream.read(6), QByteArray(6, '\x08'));
}

}  // namespace
}  // namespace tervane
