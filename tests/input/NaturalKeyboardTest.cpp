/*
 * Checks how natural-keyboard mode turns a PC key, the text the host layout produced and the
 * Control and Shift state into a BK keyboard code, an interrupt vector and an alphabet. A
 * parameterised table covers single strokes and keys that type nothing. Two end-to-end cases drive
 * CKeyboard against a CMotherboard and check that Rus and Lat codes are inserted by themselves.
 * Typed and pasted text both reach the machine one code per taken interrupt.
 */
#include "input/NaturalKeyboard.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "input/Keyboard.h"
#include "machine/Motherboard.h"

namespace tervane {
namespace {

// One row of the table. Both the physical key and the layout's text are given, because letters
// follow the text: the F key types А here, not F.
struct NaturalCase {
    const char* name;
    PcKey key;
    const char32_t* text;
    bool control;
    bool shift;
    // std::nullopt means NaturalKeyStroke yields no stroke at all for this key and text.
    std::optional<NaturalStroke> expected;
};

class NaturalKeyTest : public testing::TestWithParam<NaturalCase> {};

TEST_P(NaturalKeyTest, TypesWhatTheLayoutGives)
{
    const NaturalCase& c = GetParam();
    // The whole optional is compared, so the code, the vector and the alphabet must all match.
    EXPECT_EQ(NaturalKeyStroke(c.key, c.text, c.control, c.shift), c.expected);
}

constexpr BkAlphabet kLatin = BkAlphabet::Latin;
constexpr BkAlphabet kCyrillic = BkAlphabet::Cyrillic;
constexpr BkAlphabet kEither = BkAlphabet::Either;

// In each stroke the first number is the code: 0160 for 'p' and 0120 for 'P'. The second is 060
// for ordinary keys and 0274 for F2, F12 and Control+A. Cyrillic inverts the Latin pattern:
// capital А gives 0141 and small а gives 0101. Control+Shift+L gives the control code 014 on 060,
// while Control+A keeps the letter 0101 on 0274. The € sign has no BK code and yields nothing.
INSTANTIATE_TEST_SUITE_P(
    Keys, NaturalKeyTest,
    testing::Values(
        NaturalCase{"SmallLetter", PcKey::P, U"p", false, false, NaturalStroke{{0160, 060}, kLatin}},
        NaturalCase{"Capital", PcKey::P, U"P", false, true, NaturalStroke{{0120, 060}, kLatin}},
        NaturalCase{"Plus", PcKey::Equals, U"+", false, true, NaturalStroke{{053, 060}, kEither}},
        NaturalCase{"Equals", PcKey::Equals, U"=", false, false, NaturalStroke{{075, 060}, kEither}},
        NaturalCase{"DoubleQuote", PcKey::Quote, U"\"", false, true, NaturalStroke{{042, 060}, kEither}},
        NaturalCase{"CyrillicCapital", PcKey::F, U"А", false, true, NaturalStroke{{0141, 060}, kCyrillic}},
        NaturalCase{"CyrillicSmall", PcKey::F, U"а", false, false, NaturalStroke{{0101, 060}, kCyrillic}},
        NaturalCase{"KeypadDigitNumLockOn", PcKey::Keypad7, U"7", false, false, NaturalStroke{{067, 060}, kEither}},
        NaturalCase{"KeypadMultiply", PcKey::KeypadMultiply, U"*", false, false, NaturalStroke{{052, 060}, kEither}},
        NaturalCase{"Enter", PcKey::Enter, U"\r", false, false, NaturalStroke{{012, 060}, kEither}},
        NaturalCase{"BackspaceIsZab", PcKey::Backspace, U"\b", false, false, NaturalStroke{{030, 060}, kEither}},
        NaturalCase{"EscIsKt", PcKey::Escape, U"\x1b", false, false, NaturalStroke{{003, 060}, kEither}},
        NaturalCase{"DeleteDeletesACharacter", PcKey::Delete, U"\x7f", false, false, NaturalStroke{{026, 060}, kEither}},
        NaturalCase{"F2IsPovt", PcKey::F2, U"", false, false, NaturalStroke{{001, 0274}, kEither}},
        NaturalCase{"F12IsShag", PcKey::F12, U"", false, false, NaturalStroke{{020, 0274}, kEither}},
        NaturalCase{"ControlIsAr2", PcKey::A, U"\x01", true, false, NaturalStroke{{0101, 0274}, kLatin}},
        NaturalCase{"ControlShiftIsSu", PcKey::L, U"\x0c", true, true, NaturalStroke{{014, 060}, kEither}},
        NaturalCase{"CapsLockTypesNothing", PcKey::CapsLock, U"", false, false, std::nullopt},
        NaturalCase{"PageUpTypesNothing", PcKey::PageUp, U"", false, false, std::nullopt},
        NaturalCase{"SuperTypesNothing", PcKey::Super, U"", false, false, std::nullopt},
        NaturalCase{"MenuTypesNothing", PcKey::Menu, U"", false, false, std::nullopt},
        NaturalCase{"F5TypesNothing", PcKey::F5, U"", false, false, std::nullopt},
        NaturalCase{"UnknownCharacter", PcKey::Digit4, U"€", false, false, std::nullopt}),
    [](const testing::TestParamInfo<NaturalCase>& testCase) { return std::string(testCase.param.name); });

// The codes the machine takes, one per step, as the monitor would read them.
std::vector<uint16_t> TakeAll(CMotherboard& board, CKeyboard& keyboard)
{
    std::vector<uint16_t> codes;
    // Collects a code before each step, so a code delivered by the very last of the 40 steps is
    // left uncollected.
    for (int step = 0; step < 40; ++step) {
        if (board.PendingKeyboardVector() != 0) {
            codes.push_back(board.PeekWord(CMotherboard::kRegKeyboardData));
            // Clearing the pending vector and the status word is what the monitor's read would do.
            // It lets the keyboard deliver its next code.
            board.SetPendingKeyboardVector(0);
            board.PokeWord(CMotherboard::kRegKeyboardStatus, 0);
        }
        keyboard.Step(board);
    }
    return codes;
}

TEST(NaturalKeyboardTest, SwitchesBetweenRusAndLatByItself)
{
    CMotherboard board;
    CKeyboard keyboard;
    // Natural mode is switched on explicitly here, unlike the pasted-text case below, which uses
    // TypeText.
    keyboard.SetNaturalKeyboard(true);
    const struct {
        PcKey key;
        const char32_t* text;
    } typed[] = {{PcKey::Q, U"Й"}, {PcKey::W, U"ц"}, {PcKey::Digit1, U"1"}, {PcKey::A, U"a"}};
    for (const auto& key : typed) {
        keyboard.KeyDown(board, key.key, key.text);
        keyboard.KeyUp(board, key.key);
    }
    // Й needs Rus (016) before its 0152, and ц then goes as 0103 without a switch. The digit 1
    // (061) fits either alphabet, so no switch is sent. Latin a needs Lat (017) before 0141.
    EXPECT_EQ(TakeAll(board, keyboard), (std::vector<uint16_t>{016, 0152, 0103, 061, 017, 0141}));
}

TEST(NaturalKeyboardTest, PastedTextKeepsItsLinesAndSkipsWhatTheBkLacks)
{
    CMotherboard board;
    CKeyboard keyboard;
    keyboard.TypeText(U"?€\r\nД");
    // '?' gives 077, € is dropped, "\r\n" collapses to a single 012, and Д is preceded by Rus:
    // 016, then 0144.
    EXPECT_EQ(TakeAll(board, keyboard), (std::vector<uint16_t>{077, 012, 016, 0144}));
}

}  // namespace
}  // namespace tervane
