/*
 * Tests the tape checksum, the decoder's building blocks, the encoder and whole-record encoding
 * and decoding. The building blocks are period measurement, rounding periods to units, pilot
 * search, sync search and bit and byte reading. Test waves are built sample by sample with
 * CWaveBuilder, and expected positions are counted in units and multiplied by 17 samples. Record
 * positions follow the layout summed in RecordCodingTest: pilot, syncs, header bytes, third pilot,
 * data, checksum, end pulse and end tone. The last test decodes a simulated recording with another
 * unit, off-rail levels and jittered periods.
 */
#include "tape/TapeCoding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tape/TapeRecord.h"

namespace tervane {
namespace {

using Bytes = std::vector<uint8_t>;

// Samples per unit that the encoder writes (9 high, 8 low) and that a fresh decoder starts with;
// each expected position is units times this.
constexpr int kUnit = 17;

// The name is padded with spaces, and it must be no longer than header.name because the copy is
// not bounded.
TapeHeader MakeHeader(uint16_t address, uint16_t length, const std::string& name)
{
    TapeHeader header;
    header.address = address;
    header.length = length;
    header.name.fill(' ');
    std::copy(name.begin(), name.end(), header.name.begin());
    return header;
}

// Units a byte takes on tape: each bit is its pulse (1 or 2 units) and a 1-unit separator.
int ByteUnits(uint8_t byte)
{
    int units = 0;
    // For example 0x00 takes 8 × 2 = 16 units, 0x80 takes 17 and 0xFF takes 8 × 3 = 24.
    for (int bit = 0; bit < 8; ++bit) units += ((byte >> bit & 1) ? 2 : 1) + 1;
    return units;
}

int BytesUnits(const Bytes& bytes)
{
    // Used to find where header, data and checksum bytes start and end, in units.
    return std::accumulate(bytes.begin(), bytes.end(), 0, [](int sum, uint8_t b) { return sum + ByteUnits(b); });
}

Bytes HeaderBytes(const TapeHeader& header)
{
    // Copies the serialized header into a vector so it can be summed, cut and fed to the simulated
    // recorder like data.
    const auto bytes = header.ToBytes();
    return Bytes(bytes.begin(), bytes.end());
}

Bytes ChecksumBytes(const Bytes& data)
{
    const uint16_t checksum = TapeChecksum(data);
    // Low byte first, then high; the simulated recording writes the checksum in this order and
    // still decodes with the expected checksum.
    return {static_cast<uint8_t>(checksum), static_cast<uint8_t>(checksum >> 8)};
}

// A wave of periods, each given as its high and its low samples.
class CWaveBuilder {
public:
    // High samples come first, then low; a period is measured from one high run to the next, so a
    // final period needs a trailing High to be measurable.
    CWaveBuilder& Period(int high, int low, uint8_t highLevel = 255, uint8_t lowLevel = 0)
    {
        m_wave.insert(m_wave.end(), high, highLevel);
        m_wave.insert(m_wave.end(), low, lowLevel);
        return *this;
    }
    // Uses the full levels 255 and 0.
    CWaveBuilder& Periods(int count, int high, int low)
    {
        for (int i = 0; i < count; ++i) Period(high, low);
        return *this;
    }
    CWaveBuilder& Low(int samples)
    {
        m_wave.insert(m_wave.end(), samples, 0);
        return *this;
    }
    CWaveBuilder& High(int samples)
    {
        m_wave.insert(m_wave.end(), samples, 255);
        return *this;
    }
    const Bytes& Wave() const { return m_wave; }

private:
    Bytes m_wave;
};

TEST(TapeChecksumTest, SumsWithEndAroundCarry)
{
    struct Case {
        Bytes data;
        uint16_t checksum;
    };
    // 'a' + 'b' + 'c' = 97 + 98 + 99 = 294 = 0x0126, and 65535 bytes of 0xFF, a multiple of
    // 0xFFFF, also fold to 0xFFFF and not 0.
    const Case cases[] = {
        {{}, 0},
        {{'a', 'b', 'c'}, 0x0126},
        {Bytes(257, 0xFF), 0xFFFF},  // exactly 0xFFFF: no carry yet
        {Bytes(258, 0xFF), 0x00FF},  // 0x100FE: the carry comes back as 1
        {Bytes(65535, 0xFF), 0xFFFF},
    };
    for (const Case& c : cases) EXPECT_EQ(TapeChecksum(c.data), c.checksum) << c.data.size() << " bytes";
}

TEST(TapeDecoderTest, PeriodClassesRoundToTheNearestUnit)
{
    const Bytes none;
    // No pilot has been measured, so the unit is still the starting value 17.
    const CTapeDecoder decoder(none);
    ASSERT_EQ(decoder.Unit(), kUnit);
    // Boundaries lie at half units: 8 is below 8.5 and gives 0, 25 is 1.47 units and gives 1, 26
    // is 1.53 and gives 2, and 204 is exactly 12 units.
    const std::pair<int, int> cases[] = {{8, 0}, {9, 1}, {25, 1}, {26, 2}, {42, 2}, {43, 3}, {204, 12}};
    for (const auto& [period, units] : cases) EXPECT_EQ(decoder.ClassOf(period), units) << period;
}

TEST(TapeDecoderTest, MeasurePeriodSkipsLeadingLowAndNeedsAFollowingHigh)
{
    // 128 is high, 127 low.
    const Bytes wave = {0, 127, 0, 128, 255, 200, 255, 127, 1, 0, 0, 100, 128, 0, 0};
    // Trace: indices 0 to 2 are low and skipped, the high run is 3 to 6, the low run 7 to 11, and
    // the high at 12 gives 12 − 3 = 9, leaving the position there.
    CTapeDecoder decoder(wave);
    EXPECT_EQ(decoder.MeasurePeriod(), 9);
    EXPECT_EQ(decoder.Position(), 12u);
    EXPECT_EQ(decoder.MeasurePeriod(), -1) << "the last period has no high sample after it";
    // The failed measurement still moves the position to the end, 15.
    EXPECT_EQ(decoder.Position(), wave.size());
    EXPECT_EQ(decoder.MeasurePeriod(), -1);

    const Bytes empty;
    // With no samples there is no period to measure.
    EXPECT_EQ(CTapeDecoder(empty).MeasurePeriod(), -1);
}

TEST(TapeDecoderTest, FindPilotReportsARunThatADifferentPeriodEnds)
{
    // Twenty periods of 17 samples, one of 51 (3 units) that breaks the run, and a high sample so
    // that the 51 can be measured.
    const Bytes wave = CWaveBuilder().Periods(20, 9, 8).Period(27, 24).High(1).Wave();
    CTapeDecoder decoder(wave);
    // The argument is the fewest periods a run must hold, and 19 clear 10.
    const auto pilot = decoder.FindPilot(10);
    ASSERT_TRUE(pilot);
    // The first period differs from the previous one (none yet), so the run starts after it.
    EXPECT_EQ(pilot->start, 17u);
    // That is 19 periods, the 20 minus the first, which only serves as the one the next is
    // compared with.
    EXPECT_EQ(pilot->length, 19u * 17);
    EXPECT_EQ(decoder.Position(), 20u * 17) << "left on the period that ends the run";
    // The unit is learned from the run's periods, here all exactly 17.
    EXPECT_EQ(decoder.Unit(), 17);
}

TEST(TapeDecoderTest, PilotAtTheVeryEndIsNotFound)
{
    // Every period but the last is followed by a high sample; nothing breaks the run.
    const Bytes wave = CWaveBuilder().Periods(2000, 9, 8).High(3).Wave();
    CTapeDecoder decoder(wave);
    // The 2000th period is followed by three high samples and no low, so measuring past it fails
    // and the run is never closed.
    EXPECT_FALSE(decoder.FindPilot(1024));
    EXPECT_EQ(decoder.Position(), 2000u * 17) << "back where the failed measurement began";
}

TEST(TapeDecoderTest, FindPilotSkipsRunsThatAreTooShortAndLearnsTheRoundedMeanUnit)
{
    CWaveBuilder builder;
    // Only four periods of 17 follow the first, fewer than 8, so the 80 ends a run that is
    // dropped.
    builder.Periods(5, 9, 8).Period(40, 40);  // too short a run for 8
    // Periods of 20 and 21 alternate and are taken as one run.
    for (int i = 0; i < 10; ++i) builder.Period(10, 10).Period(10, 11);
    builder.Period(60, 60).High(1);
    const Bytes& wave = builder.Wave();
    CTapeDecoder decoder(wave);
    const auto pilot = decoder.FindPilot(8);
    ASSERT_TRUE(pilot);
    // The first 20 differs from the 80 before it, so the run starts after it: 5 · 17 + 80 + 20 =
    // 185.
    EXPECT_EQ(pilot->start, 5u * 17 + 80 + 20) << "after the first period of the second run";
    // Nine periods of 20 and ten of 21: the mean 390 / 19 rounds to 21.
    EXPECT_EQ(decoder.Unit(), 21);
}

TEST(TapeDecoderTest, FindSyncSkipsToALongThenATwoThenAOneUnitPeriod)
{
    // pilot, 3 units, 1 unit (skipped), 2 units, 3 units (skipped), 1 unit, then more
    const Bytes wave =
        CWaveBuilder().Periods(4, 9, 8).Period(27, 24).Period(9, 8).Period(18, 16).Period(27, 24).Period(9, 8).High(1).Wave();
    CTapeDecoder decoder(wave);
    // FindSync needs a 3-unit period, then a 2, then a 1; the 1 right after the first 3 and the 3
    // after the 2 are passed over, and success leaves the position on the final high sample.
    ASSERT_TRUE(decoder.FindSync());
    EXPECT_EQ(decoder.Position(), wave.size() - 1);

    // A 3 and a 2 with no 1-unit period after them fail.
    const Bytes noOne = CWaveBuilder().Period(27, 24).Period(18, 16).High(1).Wave();
    CTapeDecoder cut(noOne);
    EXPECT_FALSE(cut.FindSync());
}

TEST(TapeDecoderTest, ReadTapeBitTellsBitsByTheirFirstPeriod)
{
    struct Case {
        Bytes wave;
        int bit;
    };
    // Only the first period's class decides the bit: 1 unit gives 0, 2 units give 1 and 3 units
    // give -1; the separator must be measurable, but its length is not checked.
    const Case cases[] = {
        {CWaveBuilder().Period(9, 8).Period(9, 8).High(1).Wave(), 0},
        {CWaveBuilder().Period(18, 16).Period(9, 8).High(1).Wave(), 1},
        {CWaveBuilder().Period(18, 16).Period(27, 24).High(1).Wave(), 1},  // the separator is not judged
        {CWaveBuilder().Period(27, 24).Period(9, 8).High(1).Wave(), -1},
        {CWaveBuilder().Period(9, 8).Period(9, 8).Wave(), -1},  // separator cut off
    };
    for (const Case& c : cases) {
        CTapeDecoder decoder(c.wave);
        EXPECT_EQ(decoder.ReadTapeBit(), c.bit) << c.wave.size() << " samples";
    }

    // 0xA5, least significant bit first.
    CWaveBuilder byte;
    // Each bit is its pulse and a 1-unit separator; 0xA5 read from bit 0 up is 1, 0, 1, 0, 0, 1,
    // 0, 1.
    for (int bit = 0; bit < 8; ++bit) ((0xA5 >> bit & 1) ? byte.Period(18, 16) : byte.Period(9, 8)).Period(9, 8);
    byte.High(1);
    CTapeDecoder decoder(byte.Wave());
    EXPECT_EQ(decoder.ReadTapeByte(), 0xA5);
    // No periods are left, so the next byte fails with -1.
    EXPECT_EQ(decoder.ReadTapeByte(), -1);
}

TEST(TapeEncoderTest, WithoutABufferOnlyCounts)
{
    CTapeEncoder counter;
    // Three units advance the position by 3 × 17 = 51 samples, and nothing is written.
    counter.WritePulse(3);
    EXPECT_EQ(counter.Position(), 3u * 17);

    Bytes wave;
    CTapeEncoder encoder(&wave);
    // A 2-unit pulse is 2 × 9 = 18 high and 2 × 8 = 16 low samples.
    encoder.WritePulse(2);
    EXPECT_EQ(wave, CWaveBuilder().Period(18, 16).Wave()) << "the high half is one sample longer per unit";
}

class RecordCodingTest : public ::testing::Test {
protected:
    const Bytes m_data = {0x01, 0x80, 0xFF};
    const TapeHeader m_header = MakeHeader(01000, 3, "ABC");
    const Bytes m_wave = EncodeTapeRecord(m_header, m_data);

    // Layout in units: a pilot of 1-unit periods, a 3 + 2 sync, a second pilot, a 3 + 2 + 1 sync,
    // the header, a third pilot, the same sync, data and checksum, a 12-unit end pulse and 256
    // units of end tone.
    static constexpr int kPilotUnits = 4096;
    static constexpr int kFirstSyncUnits = 5;
    static constexpr int kSecondPilotUnits = 9;
    static constexpr int kSyncUnits = 6;
    static constexpr int kThirdPilotUnits = 8;
    static constexpr int kEndUnits = 12 + 256;

    // 4096 + 5 + 9 + 6 = 4116 units before the first header bit.
    int HeaderStartUnits() const { return kPilotUnits + kFirstSyncUnits + kSecondPilotUnits + kSyncUnits; }
    int Pilot3StartUnits() const { return HeaderStartUnits() + BytesUnits(HeaderBytes(m_header)); }
    int DataStartUnits() const { return Pilot3StartUnits() + kThirdPilotUnits + kSyncUnits; }
    // The data end lies after the two checksum bytes.
    int DataEndUnits() const { return DataStartUnits() + BytesUnits(m_data) + BytesUnits(ChecksumBytes(m_data)); }

    bool Decode(const Bytes& wave, TapeRecordInfo& info, bool headerOnly = false)
    {
        // Each call uses a fresh decoder over the given wave, and the decoded bytes land in
        // m_decoded, which all calls in one test share.
        CTapeDecoder decoder(wave);
        return decoder.DecodeRecord(info, headerOnly, m_decoded);
    }

    std::optional<Bytes> m_decoded;
};

TEST_F(RecordCodingTest, WaveLengthIsSeventeenSamplesPerUnit)
{
    // The wave stops right after the end tone, with no padding.
    EXPECT_EQ(m_wave.size(), static_cast<size_t>(kUnit) * (DataEndUnits() + kEndUnits));
}

TEST_F(RecordCodingTest, DecodesHeaderDataAndChecksumWithTheirPositions)
{
    TapeRecordInfo info;
    ASSERT_TRUE(Decode(m_wave, info));
    EXPECT_EQ(info.header, m_header);
    ASSERT_TRUE(m_decoded);
    EXPECT_EQ(*m_decoded, m_data);
    EXPECT_EQ(info.checksum, TapeChecksum(m_data));

    EXPECT_EQ(info.pilotStart, kUnit) << "the first period has nothing to compare with";
    // The pilot ends where the first sync's 3-unit period begins.
    EXPECT_EQ(info.pilotEnd, kUnit * kPilotUnits);
    // The first sync ends on the first period of the second pilot.
    EXPECT_EQ(info.pilot2Start, kUnit * (kPilotUnits + kFirstSyncUnits + 1));
    EXPECT_EQ(info.pilot2End, kUnit * (kPilotUnits + kFirstSyncUnits + kSecondPilotUnits));
    // The header begins right after the 3 + 2 + 1 sync.
    EXPECT_EQ(info.headerStart, kUnit * HeaderStartUnits());
    EXPECT_EQ(info.pilot3Start, kUnit * Pilot3StartUnits());
    EXPECT_EQ(info.pilot3End, kUnit * (Pilot3StartUnits() + kThirdPilotUnits));
    EXPECT_EQ(info.dataStart, kUnit * DataStartUnits());
    EXPECT_EQ(info.dataEnd, kUnit * DataEndUnits());
    // The end tone runs to the end of the wave, so nothing breaks it.
    EXPECT_EQ(info.trailerStart, -1);
    EXPECT_EQ(info.trailerEnd, -1);
}

TEST_F(RecordCodingTest, EndToneRunningIntoTheNextRecordEndsAtItsSync)
{
    Bytes twoRecords = m_wave;
    // A second record right after the first, so its pilot continues the first record's end tone.
    const Bytes second = EncodeTapeRecord(MakeHeader(02000, 1, "NEXT"), Bytes{7});
    twoRecords.insert(twoRecords.end(), second.begin(), second.end());

    TapeRecordInfo info;
    ASSERT_TRUE(Decode(twoRecords, info));
    EXPECT_EQ(info.header, m_header) << "only the first record is decoded";
    // The trailer begins after the 12-unit end pulse.
    EXPECT_EQ(info.trailerStart, kUnit * (DataEndUnits() + 12));
    // End tone and pilot are both 1-unit periods, so the run ends only at the second record's
    // first sync, 4096 units into it.
    EXPECT_EQ(info.trailerEnd, static_cast<int32_t>(m_wave.size()) + kUnit * kPilotUnits);
}

TEST_F(RecordCodingTest, CutWaveKeepsThePositionsReachedSoFar)
{
    struct Case {
        const char* where;
        int cutUnits;
        bool headerOnlyDecodes;
        bool decodes;
        bool headerRead;
        bool dataEndReached;
    };
    // Cuts are in units from the wave's start; a header-only decode fails when cut in the third
    // pilot but succeeds when cut in the data, and a full decode needs the end tone.
    const Case cases[] = {
        {"in the pilot", 1000, false, false, false, false},
        {"in the header", HeaderStartUnits() + 40, false, false, false, false},
        {"in the third pilot", Pilot3StartUnits() + 4, false, false, true, false},
        {"in the data", DataStartUnits() + 10, true, false, true, false},
        {"in the end pulse", DataEndUnits() + 1, true, false, true, true},
        {"in the end tone", DataEndUnits() + 14, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // Cuts fall on a unit boundary, 17 samples per unit.
        const Bytes cut(m_wave.begin(), m_wave.begin() + kUnit * c.cutUnits);
        TapeRecordInfo info;
        // Both decodes write the same info, so the fields checked below are those the full decode
        // left.
        EXPECT_EQ(Decode(cut, info, true), c.headerOnlyDecodes);
        EXPECT_EQ(Decode(cut, info), c.decodes);
        EXPECT_EQ(info.pilot3End != -1, c.headerRead) << "set once the header has been read";
        EXPECT_EQ(info.header == m_header, c.headerRead);
        EXPECT_EQ(info.dataEnd != -1, c.dataEndReached);
        // Before the header is complete the later positions stay at -1.
        if (!c.headerRead) {
            EXPECT_EQ(info.pilot3Start, -1);
            EXPECT_EQ(info.dataStart, -1);
        }
    }
}

TEST_F(RecordCodingTest, HeaderCutAfterFourBytesKeepsAddressAndLength)
{
    const Bytes header = HeaderBytes(m_header);
    // The first four header bytes hold address and length, and three more units end inside the
    // fifth byte.
    const int cutUnits = HeaderStartUnits() + BytesUnits(Bytes(header.begin(), header.begin() + 4)) + 3;
    const Bytes cut(m_wave.begin(), m_wave.begin() + kUnit * cutUnits);
    TapeRecordInfo info;
    EXPECT_FALSE(Decode(cut, info));
    EXPECT_EQ(info.header.address, 01000);
    EXPECT_EQ(info.header.length, 3);
    EXPECT_EQ(info.header.name, TapeRecordInfo::FilledName(0xFF)) << "name bytes not reached stay 0xFF";
    // The header is incomplete, so pilot3End stays at -1.
    EXPECT_EQ(info.pilot3End, -1);
}

TEST(TapeRecordInfoTest, FreshInfoReadsAsAllBytesFF)
{
    // A fresh info starts with positions at -1 and the header fields and checksum read as 0xFF
    // bytes, which is how the cut tests tell reached fields from the rest.
    const TapeRecordInfo info;
    EXPECT_EQ(info.pilotStart, -1);
    EXPECT_EQ(info.trailerEnd, -1);
    EXPECT_EQ(info.header.address, 0xFFFF);
    EXPECT_EQ(info.header.length, 0xFFFF);
    EXPECT_EQ(info.header.name, TapeRecordInfo::FilledName(0xFF));
    EXPECT_EQ(info.checksum, 0xFFFF);
}

// A recording as a real recorder gives it: another unit, levels that do not reach the
// rails, and periods that wander by a sample.
Bytes RecordLikeARealRecorder(const TapeHeader& header, const Bytes& data, int unit, uint32_t seed)
{
    // Seeded with the unit, so each unit always gives the same wave.
    std::mt19937 random(seed);
    CWaveBuilder builder;
    const auto pulse = [&](int units) {
        // Jitter is -1, 0 or 1, drawn once per pulse and added only to the low half.
        const int jitter = static_cast<int>(random() % 3) - 1;
        // For unit 21 a 1-unit pulse is 11 high and 10 ± 1 low samples, at levels 190 and 70.
        builder.Period(units * (unit / 2 + 1), units * (unit / 2) + jitter, 190, 70);
    };
    const auto byte = [&](uint8_t value) {
        for (int bit = 0; bit < 8; ++bit) {
            pulse((value >> bit & 1) ? 2 : 1);
            pulse(1);
        }
    };
    // 500 low samples before and after the record.
    builder.Low(500);
    // 3000 pilot periods, fewer than the 4096 the encoder writes.
    for (int i = 0; i < 3000; ++i) pulse(1);
    const auto sync = [&](std::initializer_list<int> units) {
        for (const int n : units) pulse(n);
    };
    sync({3, 2});
    for (int i = 0; i < 9; ++i) pulse(1);
    sync({3, 2, 1});
    for (const uint8_t b : HeaderBytes(header)) byte(b);
    for (int i = 0; i < 8; ++i) pulse(1);
    sync({3, 2, 1});
    for (const uint8_t b : data) byte(b);
    for (const uint8_t b : ChecksumBytes(data)) byte(b);
    // A 12-unit end pulse, then 200 periods of end tone.
    pulse(12);
    for (int i = 0; i < 200; ++i) pulse(1);
    builder.Low(500);
    return builder.Wave();
}

TEST(TapeDecoderTest, ReadsARecordingWithAnotherUnitAndWanderingPeriods)
{
    std::mt19937 random(42);
    Bytes data(300);
    for (uint8_t& b : data) b = static_cast<uint8_t>(random());
    const TapeHeader header = MakeHeader(040000, 300, "REAL TAPE");
    // Units 14, 21 and 26 give periods of 15, 21 and 27 samples, below, at and above the starting
    // 17.
    for (const int unit : {14, 21, 26}) {
        SCOPED_TRACE(unit);
        const Bytes wave = RecordLikeARealRecorder(header, data, unit, static_cast<uint32_t>(unit));
        CTapeDecoder decoder(wave);
        TapeRecordInfo info;
        std::optional<Bytes> decoded;
        ASSERT_TRUE(decoder.DecodeRecord(info, false, decoded));
        EXPECT_EQ(info.header, header);
        EXPECT_EQ(decoded, data);
        EXPECT_EQ(info.checksum, TapeChecksum(data));
        // A unit is unit / 2 + 1 samples high and unit / 2 low.
        EXPECT_NEAR(static_cast<double>(decoder.Unit()), unit / 2 * 2 + 1, 1.0);
    }
}

}  // namespace
}  // namespace tervane
