/*
 * Checks three steps of the desktop keyboard path with parameterised cases. PcKeyFromQt turns a Qt
 * key, its modifiers and a scan code into a PcKey. TranslateKey turns that PcKey and the Shift
 * state into the code the machine receives. IsWindowCommandKey decides which key and modifier
 * pairs the window takes. The second suite chains the first two steps, so its cases fail if either
 * one changes, and every suite names its tests after the case names.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "desktop/KeyMapping.h"
#include "input/Keyboard.h"

namespace tervane {

// Declared in tervane, the namespace of PcKey, so argument-dependent lookup finds it and failures
// print the key's number instead of raw bytes.
void PrintTo(PcKey key, std::ostream* os) { *os << "PC key " << static_cast<int>(key); }

namespace {

// Short names for the modifier sets used in the case tables.
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kControl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kKeypad = Qt::KeypadModifier;

struct KeyCase {
    const char* name;
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    // 0 where the key must be recognised from the Qt key alone; the Cyrillic, Alt and AltGr cases
    // give a real scan code.
    quint32 scanCode;
    // std::nullopt where PcKeyFromQt must report no PC key.
    std::optional<PcKey> expected;
};

// Prints only the case name in failure messages.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class PcKeyFromQtTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(PcKeyFromQtTest, GivesThePcKey)
{
    const KeyCase& c = GetParam();
    // The comparison is between optionals, so a case expecting nullopt fails if a key comes back,
    // and the reverse.
    EXPECT_EQ(PcKeyFromQt(c.qtKey, c.modifiers, c.scanCode), c.expected);
}

// The table pins down these rules. A shifted symbol maps to the key that carries it, so Key_Exclam
// with Shift gives Digit1, and Backtab gives Tab. The keypad modifier separates keypad keys from
// the main and cursor blocks, with Num Lock on and off. Ctrl turns Pause and Scroll Lock into
// Break. A Cyrillic letter is found by the scan code of its place and gives nullopt without one.
// Alt and AltGr give nullopt even with a scan code.
INSTANTIATE_TEST_SUITE_P(
    Keys, PcKeyFromQtTest,
    ::testing::Values(
        KeyCase{"LetterA", Qt::Key_A, kNone, 0, PcKey::A},
        KeyCase{"ShiftedLetterIsTheSameKey", Qt::Key_A, kShift, 0, PcKey::A},
        KeyCase{"LetterZ", Qt::Key_Z, kNone, 0, PcKey::Z},
        KeyCase{"Digit0", Qt::Key_0, kNone, 0, PcKey::Digit0},
        KeyCase{"Digit9", Qt::Key_9, kNone, 0, PcKey::Digit9},
        KeyCase{"ShiftedDigit1", Qt::Key_Exclam, kShift, 0, PcKey::Digit1},
        KeyCase{"ShiftedDigit2", Qt::Key_At, kShift, 0, PcKey::Digit2},
        KeyCase{"ShiftedDigit8", Qt::Key_Asterisk, kShift, 0, PcKey::Digit8},
        KeyCase{"ShiftedDigit0", Qt::Key_ParenRight, kShift, 0, PcKey::Digit0},
        KeyCase{"Semicolon", Qt::Key_Semicolon, kNone, 0, PcKey::Semicolon},
        KeyCase{"Colon", Qt::Key_Colon, kShift, 0, PcKey::Semicolon},
        KeyCase{"Equals", Qt::Key_Equal, kNone, 0, PcKey::Equals},
        KeyCase{"ShiftedEquals", Qt::Key_Plus, kShift, 0, PcKey::Equals},
        KeyCase{"Comma", Qt::Key_Comma, kNone, 0, PcKey::Comma},
        KeyCase{"Less", Qt::Key_Less, kShift, 0, PcKey::Comma},
        KeyCase{"Minus", Qt::Key_Minus, kNone, 0, PcKey::Minus},
        KeyCase{"Underscore", Qt::Key_Underscore, kShift, 0, PcKey::Minus},
        KeyCase{"Period", Qt::Key_Period, kNone, 0, PcKey::Period},
        KeyCase{"Question", Qt::Key_Question, kShift, 0, PcKey::Slash},
        KeyCase{"BackQuote", Qt::Key_QuoteLeft, kNone, 0, PcKey::BackQuote},
        KeyCase{"Tilde", Qt::Key_AsciiTilde, kShift, 0, PcKey::BackQuote},
        KeyCase{"LeftBracket", Qt::Key_BracketLeft, kNone, 0, PcKey::LeftBracket},
        KeyCase{"Bar", Qt::Key_Bar, kShift, 0, PcKey::Backslash},
        KeyCase{"RightBrace", Qt::Key_BraceRight, kShift, 0, PcKey::RightBracket},
        KeyCase{"Quote", Qt::Key_Apostrophe, kNone, 0, PcKey::Quote},
        KeyCase{"DoubleQuote", Qt::Key_QuoteDbl, kShift, 0, PcKey::Quote},
        // The numeric keypad with Num Lock on: its own keys, '/' and Enter included.
        KeyCase{"Keypad8", Qt::Key_8, kKeypad, 0, PcKey::Keypad8},
        KeyCase{"Keypad0", Qt::Key_0, kKeypad, 0, PcKey::Keypad0},
        KeyCase{"KeypadPoint", Qt::Key_Period, kKeypad, 0, PcKey::KeypadDecimal},
        KeyCase{"KeypadMultiply", Qt::Key_Asterisk, kKeypad, 0, PcKey::KeypadMultiply},
        KeyCase{"KeypadPlus", Qt::Key_Plus, kKeypad, 0, PcKey::KeypadAdd},
        KeyCase{"KeypadMinus", Qt::Key_Minus, kKeypad, 0, PcKey::KeypadSubtract},
        KeyCase{"KeypadDivide", Qt::Key_Slash, kKeypad, 0, PcKey::KeypadDivide},
        KeyCase{"KeypadEnter", Qt::Key_Enter, kKeypad, 0, PcKey::KeypadEnter},
        // The keypad with Num Lock off: its cursor keys, not those of the cursor block.
        KeyCase{"Keypad8NumLockOff", Qt::Key_Up, kKeypad, 0, PcKey::KeypadUp},
        KeyCase{"Keypad7NumLockOff", Qt::Key_Home, kKeypad, 0, PcKey::KeypadHome},
        KeyCase{"Keypad9NumLockOff", Qt::Key_PageUp, kKeypad, 0, PcKey::KeypadPageUp},
        KeyCase{"Keypad5NumLockOff", Qt::Key_Clear, kKeypad, 0, PcKey::KeypadClear},
        KeyCase{"Keypad0NumLockOff", Qt::Key_Insert, kKeypad, 0, PcKey::KeypadInsert},
        KeyCase{"KeypadPointNumLockOff", Qt::Key_Delete, kKeypad, 0, PcKey::KeypadDelete},
        // The cursor block and the main block's keys.
        KeyCase{"Up", Qt::Key_Up, kNone, 0, PcKey::Up},
        KeyCase{"Down", Qt::Key_Down, kNone, 0, PcKey::Down},
        KeyCase{"Left", Qt::Key_Left, kNone, 0, PcKey::Left},
        KeyCase{"Right", Qt::Key_Right, kNone, 0, PcKey::Right},
        KeyCase{"Home", Qt::Key_Home, kNone, 0, PcKey::Home},
        KeyCase{"End", Qt::Key_End, kNone, 0, PcKey::End},
        KeyCase{"PageDown", Qt::Key_PageDown, kNone, 0, PcKey::PageDown},
        KeyCase{"Insert", Qt::Key_Insert, kNone, 0, PcKey::Insert},
        KeyCase{"Delete", Qt::Key_Delete, kNone, 0, PcKey::Delete},
        KeyCase{"Return", Qt::Key_Return, kNone, 0, PcKey::Enter},
        KeyCase{"Backspace", Qt::Key_Backspace, kNone, 0, PcKey::Backspace},
        KeyCase{"Tab", Qt::Key_Tab, kNone, 0, PcKey::Tab},
        KeyCase{"ShiftTab", Qt::Key_Backtab, kShift, 0, PcKey::Tab},
        KeyCase{"Escape", Qt::Key_Escape, kNone, 0, PcKey::Escape},
        KeyCase{"Space", Qt::Key_Space, kNone, 0, PcKey::Space},
        KeyCase{"F1", Qt::Key_F1, kNone, 0, PcKey::F1},
        KeyCase{"F12", Qt::Key_F12, kNone, 0, PcKey::F12},
        KeyCase{"F24", Qt::Key_F24, kNone, 0, PcKey::F24},
        KeyCase{"Shift", Qt::Key_Shift, kShift, 0, PcKey::Shift},
        KeyCase{"Control", Qt::Key_Control, kControl, 0, PcKey::Control},
        KeyCase{"Pause", Qt::Key_Pause, kNone, 0, PcKey::Pause},
        KeyCase{"ScrollLock", Qt::Key_ScrollLock, kNone, 0, PcKey::ScrollLock},
        // With Ctrl, Pause and Scroll Lock are Break.
        KeyCase{"ControlPause", Qt::Key_Pause, kControl, 0, PcKey::Break},
        KeyCase{"ControlScrollLock", Qt::Key_ScrollLock, kControl, 0, PcKey::Break},
        // A Cyrillic letter: the Latin key at its place (the key F of a Russian layout).
        KeyCase{"CyrillicByPlace", 0x0424, kNone, 41, PcKey::F},
        KeyCase{"CyrillicPunctuationByPlace", 0x0416, kNone, 47, PcKey::Semicolon},
        KeyCase{"CyrillicWithoutScanCode", 0x0424, kNone, 0, std::nullopt},
        KeyCase{"Alt", Qt::Key_Alt, Qt::AltModifier, 64, std::nullopt},
        KeyCase{"AltGr", Qt::Key_AltGr, kNone, 108, std::nullopt}),
    [](const ::testing::TestParamInfo<KeyCase>& testCase) { return std::string(testCase.param.name); });

// Through the BK's translation: the codes the machine receives for some telling keys.
struct BkCodeCase {
    const char* name;
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    // The expected code after masking to seven bits, written in octal or as a character.
    int code;
};

void PrintTo(const BkCodeCase& c, std::ostream* os) { *os << c.name; }

class BkCodeTest : public ::testing::TestWithParam<BkCodeCase> {};

TEST_P(BkCodeTest, ReachesTheMachineAsTheBkCode)
{
    const BkCodeCase& c = GetParam();
    // Called without a scan code, so every case here must be recognised from the Qt key and
    // modifiers alone.
    const std::optional<PcKey> key = PcKeyFromQt(c.qtKey, c.modifiers);
    // Asserting first keeps the next line from dereferencing an empty optional.
    ASSERT_TRUE(key);
    // The Shift state comes from the case's modifiers. The 0177 mask keeps the low seven bits, so
    // higher bits TranslateKey may set are left out of the comparison.
    EXPECT_EQ(TranslateKey(*key, c.modifiers.testFlag(Qt::ShiftModifier)) & 0177, c.code);
}

// Shift changes a letter's code, and a shifted digit or punctuation key gives its shifted
// character, except Shift with 0, which gives a space. The keypad's cursor keys with Num Lock off
// give codes other than the cursor block's, while Return and keypad Enter give the same code.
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
    [](const ::testing::TestParamInfo<BkCodeCase>& testCase) { return std::string(testCase.param.name); });

struct CommandKeyCase {
    const char* name;
    // Given directly as a PcKey, so these cases do not depend on PcKeyFromQt.
    PcKey key;
    Qt::KeyboardModifiers modifiers;
    // The expected result of IsWindowCommandKey for this key and these modifiers.
    bool taken;
};

void PrintTo(const CommandKeyCase& c, std::ostream* os) { *os << c.name; }

class WindowCommandKeyTest : public ::testing::TestWithParam<CommandKeyCase> {};

TEST_P(WindowCommandKeyTest, TakesTheAcceleratorKeys)
{
    const CommandKeyCase& c = GetParam();
    EXPECT_EQ(IsWindowCommandKey(c.key, c.modifiers), c.taken);
}

// Modifiers count as much as the key. F5 is taken but not with Shift, and F9 but not with Ctrl,
// while F6, F10 and F11 stay taken with a modifier; F1 is taken and F12 is not. Ctrl with C, V, X
// or Z is taken, but plain C, Ctrl+A and Ctrl+Shift+C are not. The keypad's plus and minus are
// taken, but the main block's plus is not. Shift or Ctrl with keypad Insert, Shift with either
// Delete, and Alt with a letter or Return are taken; plain Insert, Delete and keypad Delete are
// not.
INSTANTIATE_TEST_SUITE_P(
    Keys, WindowCommandKeyTest,
    ::testing::Values(
        CommandKeyCase{"F5", PcKey::F5, kNone, true}, CommandKeyCase{"ShiftF5", PcKey::F5, kShift, false},
        CommandKeyCase{"F6", PcKey::F6, kNone, true}, CommandKeyCase{"ShiftF6", PcKey::F6, kShift, true},
        CommandKeyCase{"F7", PcKey::F7, kNone, true}, CommandKeyCase{"F8", PcKey::F8, kNone, true},
        CommandKeyCase{"F9", PcKey::F9, kNone, true}, CommandKeyCase{"ControlF9", PcKey::F9, kControl, false},
        CommandKeyCase{"F10", PcKey::F10, kNone, true}, CommandKeyCase{"ControlF10", PcKey::F10, kControl, true},
        CommandKeyCase{"F11", PcKey::F11, kNone, true}, CommandKeyCase{"ShiftF11", PcKey::F11, kShift, true},
        CommandKeyCase{"F1", PcKey::F1, kNone, true}, CommandKeyCase{"F12", PcKey::F12, kNone, false},
        CommandKeyCase{"KeypadPlus", PcKey::KeypadAdd, kKeypad, true},
        CommandKeyCase{"KeypadMinus", PcKey::KeypadSubtract, kKeypad, true},
        CommandKeyCase{"MainPlus", PcKey::Equals, kShift, false},
        CommandKeyCase{"KeypadMultiply", PcKey::KeypadMultiply, kKeypad, false},
        CommandKeyCase{"ScrollLock", PcKey::ScrollLock, kNone, true},
        CommandKeyCase{"ControlBreak", PcKey::Break, kControl, true},
        CommandKeyCase{"ControlC", PcKey::C, kControl, true}, CommandKeyCase{"C", PcKey::C, kNone, false},
        CommandKeyCase{"ControlShiftC", PcKey::C, kControl | kShift, false},
        CommandKeyCase{"ControlV", PcKey::V, kControl, true},
        CommandKeyCase{"ControlX", PcKey::X, kControl, true},
        CommandKeyCase{"ControlZ", PcKey::Z, kControl, true},
        CommandKeyCase{"ControlA", PcKey::A, kControl, false},
        CommandKeyCase{"ControlInsert", PcKey::Insert, kControl, true},
        CommandKeyCase{"ShiftInsertOnKeypad", PcKey::KeypadInsert, kShift | kKeypad, true},
        CommandKeyCase{"ControlInsertOnKeypad", PcKey::KeypadInsert, kControl | kKeypad, true},
        CommandKeyCase{"ShiftDeleteOnKeypad", PcKey::KeypadDelete, kShift | kKeypad, true},
        CommandKeyCase{"KeypadDelete", PcKey::KeypadDelete, kKeypad, false},
        CommandKeyCase{"Insert", PcKey::Insert, kNone, false},
        CommandKeyCase{"ShiftDelete", PcKey::Delete, kShift, true},
        CommandKeyCase{"Delete", PcKey::Delete, kNone, false}, CommandKeyCase{"Pause", PcKey::Pause, kNone, false},
        CommandKeyCase{"AltLetter", PcKey::A, Qt::AltModifier, true},
        CommandKeyCase{"AltReturn", PcKey::Enter, Qt::AltModifier, true}),
    [](const ::testing::TestParamInfo<CommandKeyCase>& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace tervane
