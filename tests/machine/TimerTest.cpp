// The programmable timer at 0177706..0177712: prescaler, run and stop bits, reload,
// wrap-around, the expiry flag and one-shot runs.

#include <gtest/gtest.h>

#include <cstdint>

#include "machine/Motherboard.h"
#include "support/TestMachine.h"

namespace tervane {
namespace {

using test::Oct;

// Each test gets a freshly reset board. The prescaler is put back to 64 because it is shared
// process-wide and carries over between tests.
constexpr uint16_t kControl = CMotherboard::kRegTimerControl;
constexpr uint16_t kCounter = CMotherboard::kRegTimerCounter;
constexpr uint16_t kReload = CMotherboard::kRegTimerReload;

class TimerTest : public ::testing::Test {
protected:
    TimerTest()
    {
        m_board.Reset();
        // The prescaler belongs to the process, not to the machine: start every test alike.
        CMotherboard::SetTimerPrescaler(64);
    }

    // Writes control first, then counter, then reload. All three are set before any TimerTick, so
    // a test that turns on the run bit sees the counter and reload it asked for.
    void SetTimer(uint16_t control, uint16_t counter, uint16_t reload)
    {
        m_board.PokeWord(kControl, control);
        m_board.PokeWord(kCounter, counter);
        m_board.PokeWord(kReload, reload);
    }

    // Calls TimerTick once per step. A count of zero or less ticks nothing.
    void Ticks(int count)
    {
        for (int n = 0; n < count; ++n) m_board.TimerTick();
    }

    // Returns octal strings so that a failed EXPECT_EQ prints the register in the same octal the
    // tests are written in.
    std::string Control() const { return Oct(m_board.PeekWord(kControl)); }
    std::string Counter() const { return Oct(m_board.PeekWord(kCounter)); }

    CMotherboard m_board;
};

// Bits 5 and 6 choose how many timer ticks make one count.
struct PrescalerCase {
    // The control word written, which always has bit 4 (run) set in the table.
    uint16_t control;
    // Expected timer ticks per count. The prescaler starts at 64 and drops by 64 / ticksPerCount
    // on each tick.
    int ticksPerCount;
};

class TimerPrescalerTest : public TimerTest, public ::testing::WithParamInterface<PrescalerCase> {};

// Traced for control 060 (16 ticks per count, step 4): after 15 ticks the prescaler is 64 - 4*15 =
// 4 and the counter still reads 01000. The 16th tick decrements the counter to 0777 and refills
// the prescaler to 64. Another 16 ticks give 0776. For 020 (step 64) the first Ticks call ticks
// zero times and the prescaler stays 64.
TEST_P(TimerPrescalerTest, CountsOnceEveryPrescalerPeriod)
{
    const PrescalerCase& c = GetParam();
    const int step = 64 / c.ticksPerCount;
    SetTimer(c.control, 01000, 01000);

    Ticks(c.ticksPerCount - 1);
    EXPECT_EQ(Counter(), Oct(01000));
    EXPECT_EQ(CMotherboard::TimerPrescaler(), 64 - step * (c.ticksPerCount - 1));

    Ticks(1);
    EXPECT_EQ(Counter(), Oct(0777));
    EXPECT_EQ(CMotherboard::TimerPrescaler(), 64);

    Ticks(c.ticksPerCount);
    EXPECT_EQ(Counter(), Oct(0776));
}

// The four rows cover bits 5 and 6 in all combinations: 020 counts every tick, 060 every 16, 0120
// every 4, 0160 every 64.
INSTANTIATE_TEST_SUITE_P(Table, TimerPrescalerTest,
                         ::testing::Values(PrescalerCase{020, 1}, PrescalerCase{060, 16}, PrescalerCase{0120, 4},
                                           PrescalerCase{0160, 64}),
                         [](const ::testing::TestParamInfo<PrescalerCase>& testCase) {
                             return "Control" + Oct(testCase.param.control);
                         });

// While stopped (bit 0) or not running (bit 4 clear) nothing moves, the prescaler included.
class TimerIdleTest : public TimerTest, public ::testing::WithParamInterface<uint16_t> {};

TEST_P(TimerIdleTest, DoesNotCount)
{
    // Counter 1 and reload 5 make any count show up at once, as a reload to 5. Setting the
    // prescaler to 3 afterwards shows it is not refilled or drained while idle.
    SetTimer(GetParam(), 1, 5);
    CMotherboard::SetTimerPrescaler(3);

    Ticks(200);

    EXPECT_EQ(Counter(), Oct(1));
    EXPECT_EQ(Control(), Oct(GetParam()));
    EXPECT_EQ(CMotherboard::TimerPrescaler(), 3);
}

// 021 has run set but stop set. 0 has nothing. 0177757 sets every bit except run. 0177440 leaves
// bits 0 and 4 clear while setting bit 5 and the high byte.
INSTANTIATE_TEST_SUITE_P(Table, TimerIdleTest, ::testing::Values(021, 0, 0177757, 0177440),
                         [](const ::testing::TestParamInfo<uint16_t>& testCase) { return "Control" + Oct(testCase.param); });

TEST_F(TimerTest, ReachingZeroReloadsTheCounter)
{
    // Control 020 counts on every tick. The counter goes 1 to 0 and is reloaded on that same tick,
    // so 3 is read, never 0. Control is untouched because bit 2 (expiry enable) is clear.
    SetTimer(020, 1, 3);

    Ticks(1);

    EXPECT_EQ(Counter(), Oct(3));
    EXPECT_EQ(Control(), Oct(020));
}

TEST_F(TimerTest, WrapKeepsCountingThroughZero)
{
    // Bit 1 (022) makes the counter pass through 0 and on to 0177777 and 0177776 without a reload.
    SetTimer(022, 1, 3);

    Ticks(1);
    EXPECT_EQ(Counter(), Oct(0));
    Ticks(1);
    EXPECT_EQ(Counter(), Oct(0177777));
    Ticks(1);
    EXPECT_EQ(Counter(), Oct(0177776));
    EXPECT_EQ(Control(), Oct(022));
}

TEST_F(TimerTest, CounterAtZeroGoesOnToAllOnes)
{
    // Reload happens only on the step from 1 to 0. A counter that already reads 0 simply
    // decrements to 0177777.
    SetTimer(020, 0, 3);

    Ticks(1);

    EXPECT_EQ(Counter(), Oct(0177777));
}

TEST_F(TimerTest, ExpirySetsTheFlagWhenEnabled)
{
    // With bit 2 enabled (024), expiry reloads to 7 and sets bit 7: 024 | 0200 = 0224.
    SetTimer(024, 1, 7);

    Ticks(1);

    EXPECT_EQ(Counter(), Oct(7));
    EXPECT_EQ(Control(), Oct(0224));
}

TEST_F(TimerTest, WrapPassesZeroWithoutExpiry)
{
    // With wrap and expiry enable together (026), reaching 0 neither reloads nor sets the flag.
    SetTimer(026, 1, 7);

    Ticks(1);

    EXPECT_EQ(Counter(), Oct(0));
    EXPECT_EQ(Control(), Oct(026));
}

// A one-shot run ends at zero: the counter stays there and the run bit is cleared; an
// enabled expiry flag survives.
struct OneShotCase {
    // Control written with bit 3 (one-shot) set.
    uint16_t control;
    // Expected control once the run has stopped: bit 4 cleared, bit 7 set if expiry was enabled or
    // already set.
    uint16_t after;
};

class TimerOneShotTest : public TimerTest, public ::testing::WithParamInterface<OneShotCase> {};

// Counter 2 reaches 0 after two ticks. The ten further ticks show that the cleared run bit halts
// counting, and that the counter is not reloaded from 5.
TEST_P(TimerOneShotTest, StopsAtZero)
{
    SetTimer(GetParam().control, 2, 5);

    Ticks(2);
    EXPECT_EQ(Counter(), Oct(0));
    EXPECT_EQ(Control(), Oct(GetParam().after));

    Ticks(10);
    EXPECT_EQ(Counter(), Oct(0));
    EXPECT_EQ(Control(), Oct(GetParam().after));
}

// 030 ends as 010. 034 ends as 0214, which is 014 plus the new flag 0200. 0230 starts with the
// flag already set and keeps it: 0210.
INSTANTIATE_TEST_SUITE_P(Table, TimerOneShotTest,
                         ::testing::Values(OneShotCase{030, 010}, OneShotCase{034, 0214}, OneShotCase{0230, 0210}),
                         [](const ::testing::TestParamInfo<OneShotCase>& testCase) {
                             return "Control" + Oct(testCase.param.control);
                         });

TEST_F(TimerTest, OneShotWithWrapKeepsRunning)
{
    // 032 sets wrap and one-shot together. Wrap wins: 1 goes to 0, then to 0177777, and the run
    // bit stays set.
    SetTimer(032, 1, 5);

    Ticks(2);

    EXPECT_EQ(Counter(), Oct(0177777));
    EXPECT_EQ(Control(), Oct(032));
}

TEST_F(TimerTest, PrescalerIsSharedByAllMachines)
{
    // The value 37 is only a marker. A second machine's constructor and Reset must leave it alone.
    CMotherboard::SetTimerPrescaler(37);
    CMotherboard other;
    other.Reset();
    EXPECT_EQ(CMotherboard::TimerPrescaler(), 37) << "a new machine reset the prescaler";
    // Refilled to 64 so the shared-drain trace below starts from a full period.
    CMotherboard::SetTimerPrescaler(64);

    // Two machines at step 16 (÷4): each tick of either one takes 16 from the same prescaler.
    SetTimer(0120, 01000, 01000);
    other.PokeWord(kControl, 0120);
    other.PokeWord(kCounter, 01000);
    // Control 0120 takes 16 per tick. The ticks alternate, so the prescaler goes 64 to 48
    // (m_board), 32 (other), 16 (m_board), 0 (other). Only the machine whose tick empties it
    // counts: other goes to 0777, and m_board stays at 01000.
    for (int n = 0; n < 2; ++n) {
        m_board.TimerTick();
        other.TimerTick();
    }

    EXPECT_EQ(Counter(), Oct(01000));
    EXPECT_EQ(Oct(other.PeekWord(kCounter)), Oct(0777));
}

}  // namespace
}  // namespace tervane
