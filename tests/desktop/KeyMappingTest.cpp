#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "input/Keyboard.h"
#include "desktop/KeyMapping.h"

namespace tervane {

void PrintTo(const PcKey& key, std::ostream* os)
{
    *os << "virtual key 0x" << std::hex << key.virtualKey << std::dec << (key.extended ? ", extended" : "");
}

namespace {

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kControl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kKeypad = Qt::KeypadModifier;

struct KeyCase {
    const char* name;
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    quint32 scanCode;
    std::optional<PcKey> expected;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class PcKeyFromQtTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(PcKeyFromQtTest, GivesTheVirtualKeyAndExtendedFlag)
{
    const KeyCase& c = GetParam();
    EXPECT_EQ(PcKeyFromQt(c.qtKey, c.modifiers, c.scanCode), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PcKeyFromQtTest,
    ::testing::Values(
        KeyCase{"LetterA", Qt::Key_A, kNone, 0, PcKey{'A', false}},
        KeyCase{"ShiftedLetterIsTheSameKey", Qt::Key_A, kShift, 0, PcKey{'A', false}},
        KeyCase{"LetterZ", Qt::Key_Z, kNone, 0, PcKey{'Z', false}},
        KeyCase{"Digit0", Qt::Key_0, kNone, 0, PcKey{'0', false}},
        KeyCase{"Digit9", Qt::Key_9, kNone, 0, PcKey{'9', false}},
        KeyCase{"ShiftedDigit1", Qt::Key_Exclam, kShift, 0, PcKey{'1', false}},
        KeyCase{"ShiftedDigit2", Qt::Key_At, kShift, 0, PcKey{'2', false}},
        KeyCase{"ShiftedDigit8", Qt::Key_Asterisk, kShift, 0, PcKey{'8', false}},
        KeyCase{"ShiftedDigit0", Qt::Key_ParenRight, kShift, 0, PcKey{'0', false}},
        KeyCase{"Semicolon", Qt::Key_Semicolon, kNone, 0, PcKey{0xBA, false}},
        KeyCase{"Colon", Qt::Key_Colon, kShift, 0, PcKey{0xBA, false}},
        KeyCase{"Equals", Qt::Key_Equal, kNone, 0, PcKey{0xBB, false}},
        KeyCase{"ShiftedEquals", Qt::Key_Plus, kShift, 0, PcKey{0xBB, false}},
        KeyCase{"Comma", Qt::Key_Comma, kNone, 0, PcKey{0xBC, false}},
        KeyCase{"Less", Qt::Key_Less, kShift, 0, PcKey{0xBC, false}},
        KeyCase{"Minus", Qt::Key_Minus, kNone, 0, PcKey{0xBD, false}},
        KeyCase{"Underscore", Qt::Key_Underscore, kShift, 0, PcKey{0xBD, false}},
        KeyCase{"Period", Qt::Key_Period, kNone, 0, PcKey{0xBE, false}},
        KeyCase{"Question", Qt::Key_Question, kShift, 0, PcKey{0xBF, false}},
        KeyCase{"BackQuote", Qt::Key_QuoteLeft, kNone, 0, PcKey{0xC0, false}},
        KeyCase{"Tilde", Qt::Key_AsciiTilde, kShift, 0, PcKey{0xC0, false}},
        KeyCase{"LeftBracket", Qt::Key_BracketLeft, kNone, 0, PcKey{0xDB, false}},
        KeyCase{"Bar", Qt::Key_Bar, kShift, 0, PcKey{0xDC, false}},
        KeyCase{"RightBrace", Qt::Key_BraceRight, kShift, 0, PcKey{0xDD, false}},
        KeyCase{"Quote", Qt::Key_Apostrophe, kNone, 0, PcKey{0xDE, false}},
        KeyCase{"DoubleQuote", Qt::Key_QuoteDbl, kShift, 0, PcKey{0xDE, false}},
        // The numeric keypad with Num Lock on: its own keys, not extended but for '/' and Enter.
        KeyCase{"Keypad8", Qt::Key_8, kKeypad, 0, PcKey{0x68, false}},
        KeyCase{"Keypad0", Qt::Key_0, kKeypad, 0, PcKey{0x60, false}},
        KeyCase{"KeypadPoint", Qt::Key_Period, kKeypad, 0, PcKey{0x6E, false}},
        KeyCase{"KeypadMultiply", Qt::Key_Asterisk, kKeypad, 0, PcKey{0x6A, false}},
        KeyCase{"KeypadPlus", Qt::Key_Plus, kKeypad, 0, PcKey{0x6B, false}},
        KeyCase{"KeypadMinus", Qt::Key_Minus, kKeypad, 0, PcKey{0x6D, false}},
        KeyCase{"KeypadDivide", Qt::Key_Slash, kKeypad, 0, PcKey{0x6F, true}},
        KeyCase{"KeypadEnter", Qt::Key_Enter, kKeypad, 0, PcKey{0x0D, true}},
        // The keypad with Num Lock off: cursor keys that are not extended.
        KeyCase{"Keypad8NumLockOff", Qt::Key_Up, kKeypad, 0, PcKey{0x26, false}},
        KeyCase{"Keypad7NumLockOff", Qt::Key_Home, kKeypad, 0, PcKey{0x24, false}},
        KeyCase{"Keypad9NumLockOff", Qt::Key_PageUp, kKeypad, 0, PcKey{0x21, false}},
        KeyCase{"Keypad5NumLockOff", Qt::Key_Clear, kKeypad, 0, PcKey{0x0C, false}},
        KeyCase{"Keypad0NumLockOff", Qt::Key_Insert, kKeypad, 0, PcKey{0x2D, false}},
        KeyCase{"KeypadPointNumLockOff", Qt::Key_Delete, kKeypad, 0, PcKey{0x2E, false}},
        // The cursor block: extended.
        KeyCase{"Up", Qt::Key_Up, kNone, 0, PcKey{0x26, true}},
        KeyCase{"Down", Qt::Key_Down, kNone, 0, PcKey{0x28, true}},
        KeyCase{"Left", Qt::Key_Left, kNone, 0, PcKey{0x25, true}},
        KeyCase{"Right", Qt::Key_Right, kNone, 0, PcKey{0x27, true}},
        KeyCase{"Home", Qt::Key_Home, kNone, 0, PcKey{0x24, true}},
        KeyCase{"End", Qt::Key_End, kNone, 0, PcKey{0x23, true}},
        KeyCase{"PageDown", Qt::Key_PageDown, kNone, 0, PcKey{0x22, true}},
        KeyCase{"Insert", Qt::Key_Insert, kNone, 0, PcKey{0x2D, true}},
        KeyCase{"Delete", Qt::Key_Delete, kNone, 0, PcKey{0x2E, true}},
        KeyCase{"Return", Qt::Key_Return, kNone, 0, PcKey{0x0D, false}},
        KeyCase{"Backspace", Qt::Key_Backspace, kNone, 0, PcKey{0x08, false}},
        KeyCase{"Tab", Qt::Key_Tab, kNone, 0, PcKey{0x09, false}},
        KeyCase{"ShiftTab", Qt::Key_Backtab, kShift, 0, PcKey{0x09, false}},
        KeyCase{"Escape", Qt::Key_Escape, kNone, 0, PcKey{0x1B, false}},
        KeyCase{"Space", Qt::Key_Space, kNone, 0, PcKey{0x20, false}},
        KeyCase{"F1", Qt::Key_F1, kNone, 0, PcKey{0x70, false}},
        KeyCase{"F12", Qt::Key_F12, kNone, 0, PcKey{0x7B, false}},
        KeyCase{"F24", Qt::Key_F24, kNone, 0, PcKey{0x87, false}},
        KeyCase{"Shift", Qt::Key_Shift, kShift, 0, PcKey{0x10, false}},
        KeyCase{"Control", Qt::Key_Control, kControl, 0, PcKey{0x11, false}},
        KeyCase{"Pause", Qt::Key_Pause, kNone, 0, PcKey{0x13, false}},
        KeyCase{"ScrollLock", Qt::Key_ScrollLock, kNone, 0, PcKey{0x91, false}},
        // With Ctrl, Pause and Scroll Lock are Break.
        KeyCase{"ControlPause", Qt::Key_Pause, kControl, 0, PcKey{0x03, true}},
        KeyCase{"ControlScrollLock", Qt::Key_ScrollLock, kControl, 0, PcKey{0x03, true}},
        // A Cyrillic letter: the Latin key at its place (the key F of a Russian layout).
        KeyCase{"CyrillicByPlace", 0x0424, kNone, 41, PcKey{'F', false}},
        KeyCase{"CyrillicPunctuationByPlace", 0x0416, kNone, 47, PcKey{0xBA, false}},
        KeyCase{"CyrillicWithoutScanCode", 0x0424, kNone, 0, std::nullopt},
        KeyCase{"Alt", Qt::Key_Alt, Qt::AltModifier, 64, std::nullopt},
        KeyCase{"AltGr", Qt::Key_AltGr, kNone, 108, std::nullopt}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// Through the BK's translation: the codes the machine receives for some telling keys.
struct BkCodeCase {
    const char* name;
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    int code;
};

void PrintTo(const BkCodeCase& c, std::ostream* os) { *os << c.name; }

class BkCodeTest : public ::testing::TestWithParam<BkCodeCase> {};

TEST_P(BkCodeTest, ReachesTheMachineAsTheBkCode)
{
    const BkCodeCase& c = GetParam();
    const std::optional<PcKey> key = PcKeyFromQt(c.qtKey, c.modifiers);
    ASSERT_TRUE(key);
    EXPECT_EQ(TranslateVirtualKey(key->virtualKey, c.modifiers.testFlag(Qt::ShiftModifier), key->extended) & 0177,
              c.code);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, BkCodeTest,
    ::testing::Values(BkCodeCase{"A", Qt::Key_A, kNone, 0101}, BkCodeCase{"ShiftA", Qt::Key_A, kShift, 0141},
                      BkCodeCase{"ShiftOne", Qt::Key_Exclam, kShift, '!'},
                      BkCodeCase{"ShiftZero", Qt::Key_ParenRight, kShift, ' '},
                      BkCodeCase{"ShiftSemicolon", Qt::Key_Colon, kShift, ':'},
                      BkCodeCase{"ShiftComma", Qt::Key_Less, kShift, '<'},
                      BkCodeCase{"UpArrow", Qt::Key_Up, kNone, 032},
                      BkCodeCase{"Keypad8NumLockOff", Qt::Key_Up, kKeypad, 046},
                      BkCodeCase{"Home", Qt::Key_Home, kNone, 017}, BkCodeCase{"End", Qt::Key_End, kNone, 016},
                      BkCodeCase{"Insert", Qt::Key_Insert, kNone, 023},
                      BkCodeCase{"Keypad0NumLockOff", Qt::Key_Insert, kKeypad, 027},
                      BkCodeCase{"Return", Qt::Key_Return, kNone, 012},
                      BkCodeCase{"KeypadEnter", Qt::Key_Enter, kKeypad, 012}),
    [](const ::testing::TestParamInfo<BkCodeCase>& info) { return std::string(info.param.name); });

struct CommandKeyCase {
    const char* name;
    PcKey key;
    Qt::KeyboardModifiers modifiers;
    bool taken;
};

void PrintTo(const CommandKeyCase& c, std::ostream* os) { *os << c.name; }

class WindowCommandKeyTest : public ::testing::TestWithParam<CommandKeyCase> {};

TEST_P(WindowCommandKeyTest, TakesTheAcceleratorKeys)
{
    const CommandKeyCase& c = GetParam();
    EXPECT_EQ(IsWindowCommandKey(c.key, c.modifiers), c.taken);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, WindowCommandKeyTest,
    ::testing::Values(
        CommandKeyCase{"F5", {0x74, false}, kNone, true}, CommandKeyCase{"ShiftF5", {0x74, false}, kShift, false},
        CommandKeyCase{"F6", {0x75, false}, kNone, true}, CommandKeyCase{"ShiftF6", {0x75, false}, kShift, true},
        CommandKeyCase{"F7", {0x76, false}, kNone, true}, CommandKeyCase{"F8", {0x77, false}, kNone, true},
        CommandKeyCase{"F9", {0x78, false}, kNone, true}, CommandKeyCase{"ControlF9", {0x78, false}, kControl, false},
        CommandKeyCase{"F10", {0x79, false}, kNone, true}, CommandKeyCase{"ControlF10", {0x79, false}, kControl, true},
        CommandKeyCase{"F11", {0x7A, false}, kNone, true}, CommandKeyCase{"ShiftF11", {0x7A, false}, kShift, true},
        CommandKeyCase{"F1", {0x70, false}, kNone, false}, CommandKeyCase{"F12", {0x7B, false}, kNone, false},
        CommandKeyCase{"KeypadPlus", {0x6B, false}, kKeypad, true},
        CommandKeyCase{"KeypadMinus", {0x6D, false}, kKeypad, true},
        CommandKeyCase{"MainPlus", {0xBB, false}, kShift, false},
        CommandKeyCase{"KeypadMultiply", {0x6A, false}, kKeypad, false},
        CommandKeyCase{"ScrollLock", {0x91, false}, kNone, true},
        CommandKeyCase{"ControlBreak", {0x03, true}, kControl, true},
        CommandKeyCase{"ControlC", {'C', false}, kControl, true}, CommandKeyCase{"C", {'C', false}, kNone, false},
        CommandKeyCase{"ControlShiftC", {'C', false}, kControl | kShift, false},
        CommandKeyCase{"ControlV", {'V', false}, kControl, true},
        CommandKeyCase{"ControlX", {'X', false}, kControl, true},
        CommandKeyCase{"ControlZ", {'Z', false}, kControl, true},
        CommandKeyCase{"ControlA", {'A', false}, kControl, false},
        CommandKeyCase{"ControlInsert", {0x2D, true}, kControl, true},
        CommandKeyCase{"ShiftInsertOnKeypad", {0x2D, false}, kShift | kKeypad, true},
        CommandKeyCase{"Insert", {0x2D, true}, kNone, false},
        CommandKeyCase{"ShiftDelete", {0x2E, true}, kShift, true},
        CommandKeyCase{"Delete", {0x2E, true}, kNone, false}, CommandKeyCase{"Pause", {0x13, false}, kNone, false},
        CommandKeyCase{"AltLetter", {'A', false}, Qt::AltModifier, true},
        CommandKeyCase{"AltReturn", {0x0D, false}, Qt::AltModifier, true}),
    [](const ::testing::TestParamInfo<CommandKeyCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tervane
