#include "tape/TapeCompression.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace tervane {
namespace {

using Bytes = std::vector<uint8_t>;
using Codes = std::vector<uint16_t>;

constexpr uint16_t kLastCode = 64999;
// Pairs made before the dictionary is full: codes 257..64999.
constexpr size_t kPairsPerDictionary = kLastCode - 257 + 1;

Bytes RandomBytes(size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
    return bytes;
}

// Runs of one byte of random lengths: what packed silence and pilot tones look like.
Bytes RunBytes(size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    Bytes bytes;
    while (bytes.size() < size) {
        const uint8_t value = static_cast<uint8_t>(random());
        bytes.insert(bytes.end(), std::min<size_t>(random() % 300 + 1, size - bytes.size()), value);
    }
    return bytes;
}

// Few distinct bytes, so that long strings build up.
Bytes FewSymbolBytes(size_t size, uint32_t seed)
{
    static constexpr uint8_t kSymbols[] = {0x00, 0xFF, 0x55, 0xAA};
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (uint8_t& byte : bytes) byte = kSymbols[random() % 4];
    return bytes;
}

struct RoundTripCase {
    std::string name;
    std::function<Bytes(size_t, uint32_t)> make;
    size_t size;
    uint32_t seed;
    bool fillsDictionary;
};

void PrintTo(const RoundTripCase& param, std::ostream* out) { *out << param.name; }

class RoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTripTest, DecompressGivesTheBytesBack)
{
    const RoundTripCase& param = GetParam();
    const Bytes bytes = param.make(param.size, param.seed);
    const Codes codes = CompressTapeBytes(bytes);

    if (!bytes.empty()) {
        EXPECT_EQ(codes.back(), bytes.back()) << "the last byte ends the codes as a literal";
    }
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 256), 0);
    const uint16_t highest = codes.empty() ? 0 : *std::max_element(codes.begin(), codes.end());
    EXPECT_LE(highest, kLastCode);
    if (param.fillsDictionary) {
        // Every code but the last makes a pair or clears the dictionary.
        ASSERT_GT(codes.size(), kPairsPerDictionary + 1) << "the case must run past a clearing";
        const auto high = std::find_if(codes.begin(), codes.end(), [](uint16_t code) { return code > 60000; });
        EXPECT_TRUE(std::any_of(high, codes.end(), [](uint16_t code) { return code >= 257 && code < 1000; }))
            << "early pair codes come back after the clearing";
    }

    const auto decoded = DecompressTapeBytes(codes, bytes.size());
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(*decoded == bytes);
}

INSTANTIATE_TEST_SUITE_P(
    TapeCompression, RoundTripTest,
    ::testing::Values(RoundTripCase{"Empty", RandomBytes, 0, 1, false},
                      RoundTripCase{"OneByte", RandomBytes, 1, 2, false},
                      RoundTripCase{"TwoBytes", RandomBytes, 2, 3, false},
                      RoundTripCase{"RandomSmall", RandomBytes, 97, 4, false},
                      RoundTripCase{"RandomMedium", RandomBytes, 20000, 5, false},
                      RoundTripCase{"RunsSmall", RunBytes, 5000, 6, false},
                      RoundTripCase{"FewSymbols", FewSymbolBytes, 30000, 7, false},
                      RoundTripCase{"RandomPastOneClearing", RandomBytes, 150000, 8, true},
                      RoundTripCase{"RandomPastTwoClearings", RandomBytes, 300000, 9, true},
                      RoundTripCase{"FewSymbolsPastClearing", FewSymbolBytes, 600000, 10, true},
                      RoundTripCase{"LongRuns", RunBytes, 2000000, 11, false}),
    [](const auto& testCase) { return testCase.param.name; });

TEST(TapeCompressionTest, RepeatedByteBuildsPairsAndEndsWithALiteral)
{
    // "aaaa": a, then the pair aa (257) made on the way, then the last a on its own.
    EXPECT_EQ(CompressTapeBytes(Bytes{'a', 'a', 'a', 'a'}), (Codes{'a', 257, 'a'}));
    // "aaa": the last a could extend the pair but is written as a literal.
    EXPECT_EQ(CompressTapeBytes(Bytes{'a', 'a', 'a'}), (Codes{'a', 'a', 'a'}));
    EXPECT_EQ(CompressTapeBytes(Bytes{'x'}), (Codes{'x'}));
    EXPECT_TRUE(CompressTapeBytes(Bytes{}).empty());
}

TEST(TapeCompressionTest, CodeOfThePairBeingMadeRepeatsThePreviousString)
{
    // a, b (257 = ab), ab (258 = ba), then 259 before it is made: the previous string ab
    // plus its own first byte.
    const auto decoded = DecompressTapeBytes(Codes{'a', 'b', 257, 259}, 7);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), "abababa");
}

TEST(TapeCompressionTest, OutputStopsAtTheGivenSize)
{
    // The codes stand for "aaaaaa"; only the first four bytes are wanted.
    const auto decoded = DecompressTapeBytes(Codes{'a', 257, 258}, 4);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, (Bytes{'a', 'a', 'a', 'a'}));
    // Codes past the size are not even looked at.
    EXPECT_TRUE(DecompressTapeBytes(Codes{'a', 'b', 60000}, 2));
}

TEST(TapeCompressionTest, DamagedCodesAreRefused)
{
    struct Case {
        const char* what;
        Codes codes;
        size_t size;
    };
    const Case cases[] = {
        {"first code is a pair", {257}, 2},
        {"code 256", {'a', 256}, 2},
        {"pair not made yet", {'a', 'b', 259}, 4},
        {"beyond the highest code", {'a', 65000}, 3},
        {"codes run out", {'a', 'b'}, 3},
        {"no codes at all", {}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(DecompressTapeBytes(c.codes, c.size)) << c.what;
    }
}

TEST(TapeCompressionTest, DictionaryIsClearedWhenCode65000IsDue)
{
    // Literal codes only, so the decoder's dictionary fills without any help of the coder:
    // the codes after the first make pairs 257..64999, and the one after that clears it.
    const size_t literalsToFill = kPairsPerDictionary + 1;
    Codes full(literalsToFill, 0);
    full.push_back(kLastCode);  // still made: (0, 0)
    auto decoded = DecompressTapeBytes(full, literalsToFill + 2);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(std::all_of(decoded->begin(), decoded->end(), [](uint8_t b) { return b == 0; }));

    Codes stillThere(literalsToFill, 0);
    stillThere.push_back(300);
    EXPECT_TRUE(DecompressTapeBytes(stillThere, literalsToFill + 2));

    Codes cleared(literalsToFill + 1, 0);
    cleared.push_back(300);
    EXPECT_FALSE(DecompressTapeBytes(cleared, literalsToFill + 3)) << "300 was lost with the clearing";

    Codes madeAgain(literalsToFill + 1, 0);
    madeAgain.push_back(257);  // the first pair after the clearing, used as it is made
    EXPECT_TRUE(DecompressTapeBytes(madeAgain, literalsToFill + 3));
}

}  // namespace
}  // namespace tervane
