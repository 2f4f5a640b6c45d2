#include <gtest/gtest.h>

#include "runner/TypedText.h"

namespace tervane {
namespace {

struct TypedCase {
    const char* name;
    const char* argument;
    const char* typed;  // null: refused
};

class TypedTextTest : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedTextTest, DecodesEscapesAndCyrillic)
{
    const std::optional<std::string> typed = DecodeTypedText(GetParam().argument);
    // A null expectation means the decoder must return no value at all, not an empty string.
    if (!GetParam().typed) {
        EXPECT_FALSE(typed.has_value());
    } else {
        // ASSERT rather than EXPECT, so an empty result ends the case before it is dereferenced.
        ASSERT_TRUE(typed.has_value());
        EXPECT_EQ(*typed, GetParam().typed);
    }
}

// Each instance is named after its case's name field. In OctalStopsAtThreeDigits, \1011 reads 101
// as one octal byte, 'A', and the fourth digit stays plain text.
INSTANTIATE_TEST_SUITE_P(Cases, TypedTextTest,
                         ::testing::Values(TypedCase{"Plain", "PRINT 1", "PRINT 1"},
                                           TypedCase{"NewLine", "V\\n", "V\n"},
                                           TypedCase{"Tab", "A\\tB", "A\tB"},
                                           TypedCase{"Backslash", "A\\\\B", "A\\B"},
                                           TypedCase{"Octal", "\\101\\0162", "A\0162"},
                                           TypedCase{"OctalStopsAtThreeDigits", "\\1011", "A1"},
                                           TypedCase{"OctalHighByteKeptAsCodePageByte", "\\344", "\xE4"},
                                           TypedCase{"CyrillicYes", "\xD0\xB4\xD0\xB0", "\xE4\xE0"},
                                           TypedCase{"CapitalYo", "\xD0\x81", "\xA8"},
                                           TypedCase{"OutsideTheCodePage", "\xE2\x82\xAC", "?"},
                                           TypedCase{"BrokenUtf8KeptAsBytes", "\xD0", "\xD0"},
                                           TypedCase{"UnknownEscape", "\\x41", nullptr},
                                           TypedCase{"TrailingBackslash", "A\\", nullptr},
                                           TypedCase{"OctalBeyondAByte", "\\777", nullptr}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace tervane
