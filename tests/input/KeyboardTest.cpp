/*
 * Tests TranslateKey's mapping of PC keys to BK codes from a table of cases, then a CKeyboard
 * feeding a CMotherboard that is handed to it at every press and release. The fixture's Take
 * stands in for the BK's keyboard interrupt: it reads the pending vector, expects the ready bit,
 * and clears vector and status before returning vector and data. The machine-side tests cover the
 * key-down bit of the system register, the emulate-BK option that limits repeats and blocks a
 * second key, and Control's vector 0274. They also cover Pause as a halt-trap request and keypad
 * keys acting as joystick bits in the parallel-port register while the joystick is on.
 */
#include "input/Keyboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "machine/Motherboard.h"
#include "support/TestMachine.h"

namespace tervane {
namespace {

using test::Oct;

// --- Translation -----------------------------------------------------------------------

struct TranslationCase {
    const char* name;
    PcKey key;
    bool shift;
    // The code TranslateKey returns, or -1 for none. It may exceed 0177: shifted F16 gives 0x9F,
    // and only the low seven bits are delivered.
    int expected;
};

class TranslationTest : public testing::TestWithParam<TranslationCase> {};

TEST_P(TranslationTest, GivesTheBkCode)
{
    const TranslationCase& c = GetParam();
    EXPECT_EQ(TranslateKey(c.key, c.shift), c.expected);
}

// Shift follows no single rule: letters move by 0x20 (0x41 to 0x61), digits by 0x10 (0x31 to
// 0x21), and Semicolon and Equals drop by one. The keypad's Insert and Delete give other codes
// than the main block's (027 and 026 against 023 and 014).
INSTANTIATE_TEST_SUITE_P(
    Keys, TranslationTest,
    testing::Values(
        // Letters, digits and the shift rule.
        TranslationCase{"A", PcKey::A, false, 0x41},
        TranslationCase{"ShiftA", PcKey::A, true, 0x61},
        TranslationCase{"Digit1", PcKey::Digit1, false, 0x31},
        TranslationCase{"ShiftDigit1", PcKey::Digit1, true, 0x21},
        TranslationCase{"ShiftDigit0", PcKey::Digit0, true, 0x20},
        TranslationCase{"ShiftDigit9", PcKey::Digit9, true, 0x29},
        TranslationCase{"Space", PcKey::Space, false, 0x20},
        TranslationCase{"ShiftSpace", PcKey::Space, true, 0x40},
        TranslationCase{"F1", PcKey::F1, false, 0x70},
        TranslationCase{"Tab", PcKey::Tab, false, 0x09},
        TranslationCase{"KeypadDigit5NumLockOn", PcKey::Keypad5, false, 0x65},
        // Punctuation keys mapped to a character first.
        TranslationCase{"Comma", PcKey::Comma, false, 0x2C},
        TranslationCase{"ShiftComma", PcKey::Comma, true, 0x3C},
        TranslationCase{"ShiftMinus", PcKey::Minus, true, 0x3D},
        TranslationCase{"Period", PcKey::Period, false, 0x2E},
        TranslationCase{"ShiftSlash", PcKey::Slash, true, 0x3F},
        TranslationCase{"LeftBracket", PcKey::LeftBracket, false, 0x5B},
        TranslationCase{"ShiftLeftBracket", PcKey::LeftBracket, true, 0x7B},
        TranslationCase{"Backslash", PcKey::Backslash, false, 0x5C},
        TranslationCase{"RightBracket", PcKey::RightBracket, false, 0x5D},
        TranslationCase{"Quote", PcKey::Quote, false, 0x5E},
        TranslationCase{"ShiftQuote", PcKey::Quote, true, 0x7E},
        // Fixed keys: shift ignored, or a fixed shifted code.
        TranslationCase{"Backspace", PcKey::Backspace, true, 0x18},
        TranslationCase{"Enter", PcKey::Enter, false, 0x0A},
        TranslationCase{"KeypadEnter", PcKey::KeypadEnter, false, 0x0A},
        TranslationCase{"ShiftKeypadEnter", PcKey::KeypadEnter, true, 0x0A},
        TranslationCase{"Esc", PcKey::Escape, true, 0x03},
        TranslationCase{"Semicolon", PcKey::Semicolon, false, 0x3B},
        TranslationCase{"ShiftSemicolon", PcKey::Semicolon, true, 0x3A},
        TranslationCase{"Equals", PcKey::Equals, false, 0x2B},
        TranslationCase{"ShiftEquals", PcKey::Equals, true, 0x2A},
        // The cursor block, and the same keys of the keypad with Num Lock off.
        TranslationCase{"Left", PcKey::Left, false, 010},
        TranslationCase{"Up", PcKey::Up, false, 032},
        TranslationCase{"ShiftRight", PcKey::Right, true, 031},
        TranslationCase{"Down", PcKey::Down, false, 033},
        TranslationCase{"EndIsRus", PcKey::End, false, 016},
        TranslationCase{"HomeIsLat", PcKey::Home, false, 017},
        TranslationCase{"Insert", PcKey::Insert, false, 023},
        TranslationCase{"KeypadInsert", PcKey::KeypadInsert, false, 027},
        TranslationCase{"Delete", PcKey::Delete, false, 014},
        TranslationCase{"KeypadDelete", PcKey::KeypadDelete, false, 026},
        TranslationCase{"KeypadUp", PcKey::KeypadUp, false, 046},
        TranslationCase{"PageUpAsCharacter", PcKey::PageUp, false, 0x21},
        TranslationCase{"KeypadPageUpAsCharacter", PcKey::KeypadPageUp, false, 0x21},
        // Keys beyond the BK's: the function keys past F16, Num Lock, the 102nd key.
        TranslationCase{"BackQuote", PcKey::BackQuote, false, 0x40},
        TranslationCase{"ShiftBackQuote", PcKey::BackQuote, true, 0x60},
        TranslationCase{"NumLock", PcKey::NumLock, false, 0x10},
        TranslationCase{"ShiftNumLock", PcKey::NumLock, true, 0x30},
        TranslationCase{"F16", PcKey::F16, false, 0x7F},
        TranslationCase{"ShiftF16", PcKey::F16, true, 0x9F},
        TranslationCase{"F17", PcKey::F17, false, 0x00},
        TranslationCase{"ShiftF24", PcKey::F24, true, 0x27},
        TranslationCase{"Key102", PcKey::Key102, false, 0x62},
        TranslationCase{"ShiftKey102", PcKey::Key102, true, 0x82}),
    [](const testing::TestParamInfo<TranslationCase>& testCase) { return std::string(testCase.param.name); });

// --- Delivery to the machine -----------------------------------------------------------

// What the machine would take through its keyboard interrupt.
struct Delivered {
    uint16_t vector;
    uint16_t code;
    // The defaulted comparison lets EXPECT_EQ compare a whole optional Delivered.
    bool operator==(const Delivered&) const = default;
};

// Prints both values in octal, the base the tests use.
void PrintTo(const Delivered& d, std::ostream* os) { *os << "vector " << Oct(d.vector) << " code " << Oct(d.code); }

class KeyboardTest : public testing::Test {
protected:
    KeyboardTest()
    {
        // System register 0100300 is the value whose other bits the first test expects to see
        // unchanged, as 0100200, once the key-up bit is masked off after a press.
        board.SetPSW(0);
        board.PokeWord(CMotherboard::kRegSystem, 0100300);
    }

    // The key counts as down when the key-up bit is clear.
    bool KeyIsDown() const { return !(board.PeekWord(CMotherboard::kRegSystem) & CMotherboard::kSystemKeyUp); }

    // The interrupt the machine has pending, taken as the BK would take it: the keyboard
    // data read, the ready bit cleared.
    std::optional<Delivered> Take()
    {
        const uint16_t vector = board.PendingKeyboardVector();
        // Vector 0 means no interrupt is pending.
        if (vector == 0) return std::nullopt;
        EXPECT_TRUE(board.PeekWord(CMotherboard::kRegKeyboardStatus) & CMotherboard::kKeyReady);
        // Clearing the vector and the ready status makes a later Take report only a new delivery,
        // not this one again.
        board.SetPendingKeyboardVector(0);
        board.PokeWord(CMotherboard::kRegKeyboardStatus, 0);
        return Delivered{vector, board.PeekWord(CMotherboard::kRegKeyboardData)};
    }

    void Press(PcKey key) { keyboard.KeyDown(board, key); }
    void Release(PcKey key) { keyboard.KeyUp(board, key); }

    CMotherboard board;
    // The keyboard keeps its own held-key and modifier state; the board is passed at each call.
    CKeyboard keyboard;
};

TEST_F(KeyboardTest, KeyPressDeliversTheCodeThroughVector060AndHoldsTheKeyDown)
{
    Press(PcKey::A);
    EXPECT_TRUE(KeyIsDown());
    // 0101 is 'A' arriving through vector 060. The release then sets the key-up bit but raises no
    // second interrupt.
    EXPECT_EQ(Take(), (Delivered{060, 0101}));
    EXPECT_EQ(board.PeekWord(CMotherboard::kRegSystem) & ~CMotherboard::kSystemKeyUp, 0100200)
        << "only the key-down bit of 0177716 changes";

    Release(PcKey::A);
    EXPECT_FALSE(KeyIsDown());
    EXPECT_EQ(Take(), std::nullopt);
}

TEST_F(KeyboardTest, OnlyTheLowSevenBitsOfTheCodeReachTheMachine)
{
    keyboard.SetEmulateBkKeyboard(false);
    // The data register starts at 0177777 so leftover high bits would show. Shifted F16 translates
    // to 0237, and only 037 reaches the register.
    board.PokeWord(CMotherboard::kRegKeyboardData, 0177777);
    Press(PcKey::Shift);
    Press(PcKey::F16);  // code 0237
    EXPECT_EQ(Take(), (Delivered{060, 037}));
}

TEST_F(KeyboardTest, ShiftHeldChangesTheCode)
{
    Press(PcKey::Shift);
    Press(PcKey::Digit1);
    EXPECT_EQ(Take(), (Delivered{060, 041}));
    Release(PcKey::Digit1);
    Release(PcKey::Shift);
    Press(PcKey::Digit1);
    EXPECT_EQ(Take(), (Delivered{060, 061}));
}

struct RepeatCase {
    const char* name;
    bool emulateBkKeyboard;
    int expectedCodes;  // of three key-down messages of one held key
};

class KeyRepeatTest : public KeyboardTest, public testing::WithParamInterface<RepeatCase> {};

// Three presses without a release stand for a PC's auto-repeat. With emulation on only the first
// gives a code; with it off all three do. In both cases the key stays down.
TEST_P(KeyRepeatTest, AutoRepeatOfAHeldKey)
{
    keyboard.SetEmulateBkKeyboard(GetParam().emulateBkKeyboard);
    int codes = 0;
    for (int i = 0; i < 3; ++i) {
        Press(PcKey::A);
        if (const auto delivered = Take()) {
            EXPECT_EQ(*delivered, (Delivered{060, 0101}));
            ++codes;
        }
        EXPECT_TRUE(KeyIsDown());
    }
    EXPECT_EQ(codes, GetParam().expectedCodes);

    Release(PcKey::A);
    EXPECT_FALSE(KeyIsDown());
    Press(PcKey::A);
    EXPECT_EQ(Take(), (Delivered{060, 0101})) << "a released key types again";
}

INSTANTIATE_TEST_SUITE_P(Options, KeyRepeatTest,
                         testing::Values(RepeatCase{"EmulateBkKeyboard", true, 1}, RepeatCase{"PcAutoRepeat", false, 3}),
                         [](const testing::TestParamInfo<RepeatCase>& testCase) { return std::string(testCase.param.name); });

// With emulation on, the default, a second key is ignored while the first is held.
TEST_F(KeyboardTest, HeldKeyBlocksOtherKeysUntilReleased)
{
    Press(PcKey::A);
    Take();
    Press(PcKey::B);
    EXPECT_EQ(Take(), std::nullopt);
    Release(PcKey::A);
    Press(PcKey::B);
    EXPECT_EQ(Take(), (Delivered{060, 0102}));
}

// With emulation off, releasing any key sets the key-up bit, even while B is still held.
TEST_F(KeyboardTest, ReleasingAnyKeyMarksNoKeyDownWhileAnotherIsStillHeld)
{
    keyboard.SetEmulateBkKeyboard(false);
    Press(PcKey::A);
    Press(PcKey::B);
    Release(PcKey::A);
    EXPECT_FALSE(KeyIsDown());
}

// Turning emulation off does not drop A's held state: a repeat is still blocked until A is
// released, and after that repeats pass.
TEST_F(KeyboardTest, SwitchingEmulationOffKeepsAHeldKeyUntilItsRelease)
{
    Press(PcKey::A);
    Take();
    keyboard.SetEmulateBkKeyboard(false);
    Press(PcKey::A);
    EXPECT_EQ(Take(), std::nullopt);
    Release(PcKey::A);
    Press(PcKey::A);
    Take();
    Press(PcKey::A);
    EXPECT_EQ(Take(), (Delivered{060, 0101})) << "no key held once the option is off";
}

// Control changes only the vector, from 060 to 0274; the code stays 0101.
TEST_F(KeyboardTest, ControlSelectsVector0274WithoutChangingTheCode)
{
    Press(PcKey::Control);
    EXPECT_TRUE(keyboard.IsControlHeld());
    Press(PcKey::A);
    EXPECT_EQ(Take(), (Delivered{0274, 0101}));
    Release(PcKey::A);
    Release(PcKey::Control);
    EXPECT_FALSE(keyboard.IsControlHeld());
    Press(PcKey::A);
    EXPECT_EQ(Take(), (Delivered{060, 0101}));
}

// Four registers are compared before and after Shift and Control are pressed and released while A
// is held.
TEST_F(KeyboardTest, ShiftAndControlAloneChangeNothingInTheMachine)
{
    Press(PcKey::A);
    Take();
    const uint16_t before[] = {board.PeekWord(CMotherboard::kRegKeyboardStatus), board.PeekWord(CMotherboard::kRegKeyboardData),
                               board.PeekWord(CMotherboard::kRegSystem), board.PeekWord(CMotherboard::kRegParallelPort)};
    for (PcKey key : {PcKey::Shift, PcKey::Control}) {
        Press(key);
        Release(key);
    }
    const uint16_t after[] = {board.PeekWord(CMotherboard::kRegKeyboardStatus), board.PeekWord(CMotherboard::kRegKeyboardData),
                              board.PeekWord(CMotherboard::kRegSystem), board.PeekWord(CMotherboard::kRegParallelPort)};
    EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(after)));
    EXPECT_EQ(Take(), std::nullopt);
    EXPECT_TRUE(KeyIsDown()) << "releasing Shift or Ctrl does not release the held key";
    EXPECT_TRUE(keyboard.IsKeyHeld());
}

// Pause asks the CPU for a halt trap and gives no code. It leaves a held key down, and with
// emulation off and nothing held it leaves the key-up bit set.
TEST_F(KeyboardTest, PauseIsTheStopKeyAndNeverDeliversACode)
{
    Press(PcKey::A);
    Take();
    Press(PcKey::Pause);
    EXPECT_TRUE(board.Cpu().IsHaltTrapRequested());
    Release(PcKey::Pause);
    EXPECT_EQ(Take(), std::nullopt);
    EXPECT_TRUE(KeyIsDown()) << "releasing Pause does not release the held key";

    Release(PcKey::A);
    keyboard.SetEmulateBkKeyboard(false);
    board.Cpu().SetHaltTrapRequest(false);
    Press(PcKey::Pause);
    EXPECT_TRUE(board.Cpu().IsHaltTrapRequested());
    EXPECT_EQ(Take(), std::nullopt);
    EXPECT_FALSE(KeyIsDown());
}

TEST_F(KeyboardTest, AValueOutsidePcKeyTypesNothing)
{
    // kPcKeyCount is one past the last PcKey. TranslateKey gives -1 for it, and the keyboard
    // changes nothing.
    const auto unknown = static_cast<PcKey>(kPcKeyCount);
    EXPECT_EQ(TranslateKey(unknown, false), -1);
    Press(unknown);
    EXPECT_EQ(Take(), std::nullopt);
    EXPECT_FALSE(KeyIsDown());
    EXPECT_FALSE(keyboard.IsKeyHeld());
}

// --- Joystick --------------------------------------------------------------------------

struct JoystickCase {
    const char* name;
    PcKey key;
    // The parallel-port bit the key holds while the joystick is on.
    uint16_t bit;
    // The code the key types when the joystick is off.
    int code;  // with the joystick off
};

class JoystickTest : public KeyboardTest, public testing::WithParamInterface<JoystickCase> {};

TEST_P(JoystickTest, KeypadKeyHoldsItsBitAndTypesNothing)
{
    // The port starts at 0100000 so the test sees the key's bit ORed in and, on release, cleared
    // alone. The joystick is on by default.
    board.PokeWord(CMotherboard::kRegParallelPort, 0100000);
    Press(GetParam().key);
    EXPECT_EQ(board.PeekWord(CMotherboard::kRegParallelPort), 0100000 | GetParam().bit);
    EXPECT_EQ(Take(), std::nullopt);
    EXPECT_FALSE(KeyIsDown());
    Release(GetParam().key);
    EXPECT_EQ(board.PeekWord(CMotherboard::kRegParallelPort), 0100000);
}

TEST_P(JoystickTest, KeypadKeyTypesWithTheJoystickOff)
{
    // With the joystick off, the port bit stays clear and the key types its keypad code instead.
    keyboard.SetJoystickEnabled(false);
    Press(GetParam().key);
    EXPECT_EQ(board.PeekWord(CMotherboard::kRegParallelPort), 0);
    EXPECT_EQ(Take(), (Delivered{060, static_cast<uint16_t>(GetParam().code)}));
}

INSTANTIATE_TEST_SUITE_P(Keypad, JoystickTest,
                         testing::Values(JoystickCase{"Home7", PcKey::KeypadHome, 01, 0x24},
                                         JoystickCase{"End1", PcKey::KeypadEnd, 02, 0x23},
                                         JoystickCase{"PageUp9", PcKey::KeypadPageUp, 04, 0x21},
                                         JoystickCase{"PageDown3", PcKey::KeypadPageDown, 010, 0x22},
                                         JoystickCase{"Right6", PcKey::KeypadRight, 020, 0x27},
                                         JoystickCase{"Clear5", PcKey::KeypadClear, 040, 0x0C},
                                         JoystickCase{"Left4", PcKey::KeypadLeft, 01000, 0x25},
                                         JoystickCase{"Up8", PcKey::KeypadUp, 02000, 0x26}),
                         [](const testing::TestParamInfo<JoystickCase>& testCase) { return std::string(testCase.param.name); });

struct CursorBlockCase {
    const char* name;
    PcKey key;
    int code;
};

class CursorBlockTest : public KeyboardTest, public testing::WithParamInterface<CursorBlockCase> {};

TEST_P(CursorBlockTest, CursorBlockKeyTypesWithTheJoystickOn)
{
    // Cursor-block keys type even with the joystick on and never touch the port.
    Press(GetParam().key);
    EXPECT_EQ(board.PeekWord(CMotherboard::kRegParallelPort), 0);
    EXPECT_EQ(Take(), (Delivered{060, static_cast<uint16_t>(GetParam().code)}));
}

INSTANTIATE_TEST_SUITE_P(Keys, CursorBlockTest,
                         testing::Values(CursorBlockCase{"Home", PcKey::Home, 017}, CursorBlockCase{"End", PcKey::End, 016},
                                         CursorBlockCase{"PageUp", PcKey::PageUp, 0x21},
                                         CursorBlockCase{"PageDown", PcKey::PageDown, 0x22},
                                         CursorBlockCase{"Right", PcKey::Right, 031}, CursorBlockCase{"Left", PcKey::Left, 010},
                                         CursorBlockCase{"Up", PcKey::Up, 032}, CursorBlockCase{"Down", PcKey::Down, 033},
                                         CursorBlockCase{"Insert", PcKey::Insert, 023},
                                         CursorBlockCase{"Delete", PcKey::Delete, 014}),
                         [](const testing::TestParamInfo<CursorBlockCase>& testCase) { return std::string(testCase.param.name); });

TEST_F(KeyboardTest, KeypadUpWithTheJoystickOffTypes046AndTheArrowTypes032)
{
    keyboard.SetJoystickEnabled(false);
    // KeypadUp without the joystick gives 046; the cursor block's arrow gives 032.
    Press(PcKey::KeypadUp);
    EXPECT_EQ(Take(), (Delivered{060, 046}));
    Release(PcKey::KeypadUp);
    Press(PcKey::Up);
    EXPECT_EQ(Take(), (Delivered{060, 032}));
}

TEST_F(KeyboardTest, JoystickDirectionsCombineAndReleaseSeparately)
{
    Press(PcKey::KeypadUp);
    Press(PcKey::KeypadLeft);
    // Up (02000) and Left (01000) combine to 03000, and releasing Up clears only its bit.
    EXPECT_EQ(board.PeekWord(CMotherboard::kRegParallelPort), 03000);
    Release(PcKey::KeypadUp);
    EXPECT_EQ(board.PeekWord(CMotherboard::kRegParallelPort), 01000);
}

TEST_F(KeyboardTest, KeypadDownIsNoJoystickKey)
{
    // KeypadDown has no joystick bit and types 050 even with the joystick on.
    Press(PcKey::KeypadDown);
    EXPECT_EQ(board.PeekWord(CMotherboard::kRegParallelPort), 0);
    EXPECT_EQ(Take(), (Delivered{060, 050}));
}

TEST_F(KeyboardTest, JoystickKeysDoNotReleaseAHeldKey)
{
    Press(PcKey::A);
    Take();
    // Joystick keys neither send a code nor release the held A.
    Press(PcKey::KeypadUp);
    Release(PcKey::KeypadUp);
    EXPECT_TRUE(KeyIsDown());
    EXPECT_TRUE(keyboard.IsKeyHeld());
}

}  // namespace
}  // namespace tervane
