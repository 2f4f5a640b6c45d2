#include "input/Keyboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "input/VirtualKeys.h"
#include "machine/Motherboard.h"
#include "support/TestMachine.h"

namespace tervane {
namespace {

using test::Oct;

// --- Translation -----------------------------------------------------------------------

struct TranslationCase {
    const char* name;
    int virtualKey;
    bool shift;
    bool extended;
    int expected;
};

class TranslationTest : public testing::TestWithParam<TranslationCase> {};

TEST_P(TranslationTest, GivesTheBkCode)
{
    const TranslationCase& c = GetParam();
    EXPECT_EQ(TranslateVirtualKey(c.virtualKey, c.shift, c.extended), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TranslationTest,
    testing::Values(
        // Letters, digits and the shift rule.
        TranslationCase{"A", 'A', false, false, 0x41},
        TranslationCase{"ShiftA", 'A', true, false, 0x61},
        TranslationCase{"Digit1", '1', false, false, 0x31},
        TranslationCase{"ShiftDigit1", '1', true, false, 0x21},
        TranslationCase{"ShiftDigit0", '0', true, false, 0x20},
        TranslationCase{"ShiftDigit9", '9', true, false, 0x29},
        TranslationCase{"Space", vk::kSpace, false, false, 0x20},
        TranslationCase{"ShiftSpace", vk::kSpace, true, false, 0x40},
        TranslationCase{"F1", vk::kF1, false, false, 0x70},
        TranslationCase{"Tab", vk::kTab, false, false, 0x09},
        TranslationCase{"KeypadDigit5NumLockOn", vk::kNumpad0 + 5, false, false, 0x65},
        // Punctuation keys mapped to a character first.
        TranslationCase{"Comma", vk::kComma, false, false, 0x2C},
        TranslationCase{"ShiftComma", vk::kComma, true, false, 0x3C},
        TranslationCase{"ShiftMinus", vk::kMinus, true, false, 0x3D},
        TranslationCase{"Period", vk::kPeriod, false, false, 0x2E},
        TranslationCase{"ShiftSlash", vk::kSlash, true, false, 0x3F},
        TranslationCase{"LeftBracket", vk::kLeftBracket, false, false, 0x5B},
        TranslationCase{"ShiftLeftBracket", vk::kLeftBracket, true, false, 0x7B},
        TranslationCase{"Backslash", vk::kBackslash, false, false, 0x5C},
        TranslationCase{"RightBracket", vk::kRightBracket, false, false, 0x5D},
        TranslationCase{"Quote", vk::kQuote, false, false, 0x5E},
        TranslationCase{"ShiftQuote", vk::kQuote, true, false, 0x7E},
        // Fixed keys: shift ignored, or a fixed shifted code.
        TranslationCase{"Backspace", vk::kBack, true, false, 0x18},
        TranslationCase{"Enter", vk::kReturn, false, false, 0x0A},
        TranslationCase{"KeypadEnter", vk::kReturn, false, true, 0x0A},
        TranslationCase{"Esc", vk::kEscape, true, false, 0x03},
        TranslationCase{"Semicolon", vk::kSemicolon, false, false, 0x3B},
        TranslationCase{"ShiftSemicolon", vk::kSemicolon, true, false, 0x3A},
        TranslationCase{"ShiftSemicolonAscii", 0x3B, true, false, 0x3A},
        TranslationCase{"Equals", vk::kEquals, false, false, 0x2B},
        TranslationCase{"ShiftEquals", vk::kEquals, true, false, 0x2A},
        TranslationCase{"ShiftPlusAscii", 0x2B, true, false, 0x2A},
        // The cursor block, and the same keys of the keypad with Num Lock off.
        TranslationCase{"ExtendedLeft", vk::kLeft, false, true, 010},
        TranslationCase{"ExtendedUp", vk::kUp, false, true, 032},
        TranslationCase{"ExtendedRight", vk::kRight, true, true, 031},
        TranslationCase{"ExtendedDown", vk::kDown, false, true, 033},
        TranslationCase{"ExtendedEndIsRus", vk::kEnd, false, true, 016},
        TranslationCase{"ExtendedHomeIsLat", vk::kHome, false, true, 017},
        TranslationCase{"ExtendedInsert", vk::kInsert, false, true, 023},
        TranslationCase{"KeypadInsert", vk::kInsert, false, false, 027},
        TranslationCase{"ExtendedDelete", vk::kDelete, false, true, 014},
        TranslationCase{"KeypadDelete", vk::kDelete, false, false, 026},
        TranslationCase{"KeypadUp", vk::kUp, false, false, 046},
        TranslationCase{"ExtendedPageUpAsCharacter", vk::kPageUp, false, true, 0x21},
        // Keys of 0x80 and above outside the tables.
        TranslationCase{"BackQuote", vk::kBackQuote, false, false, 0x40},
        TranslationCase{"ShiftBackQuote", vk::kBackQuote, true, false, 0x60},
        TranslationCase{"NumLock", 0x90, false, false, 0x10},
        TranslationCase{"ShiftNumLock", 0x90, true, false, 0x30},
        TranslationCase{"LastBelow0xC0", 0x13F, false, false, 0xBF},
        TranslationCase{"First0xC0", 0x140, false, false, 0xE0},
        TranslationCase{"Last0x151", 0x1D1, false, false, 0x171},
        TranslationCase{"Above0x151", 0x1D2, false, false, 0x132},
        TranslationCase{"ShiftAbove0x151", 0x1B2, true, false, 0x132}),
    [](const testing::TestParamInfo<TranslationCase>& info) { return std::string(info.param.name); });

// --- Delivery to the machine -----------------------------------------------------------

// What the machine would take through its keyboard interrupt.
struct Delivered {
    uint16_t vector;
    uint16_t code;
    bool operator==(const Delivered&) const = default;
};

void PrintTo(const Delivered& d, std::ostream* os) { *os << "vector " << Oct(d.vector) << " code " << Oct(d.code); }

class KeyboardTest : public testing::Test {
protected:
    KeyboardTest()
    {
        board.SetPSW(0);
        board.PokeWord(CMotherboard::kRegSystem, 0100300);
    }

    bool KeyIsDown() const { return !(board.PeekWord(CMotherboard::kRegSystem) & CMotherboard::kSystemKeyUp); }

    // The interrupt the machine has pending, taken as the BK would take it: the keyboard
    // data read, the ready bit cleared.
    std::optional<Delivered> Take()
    {
        const uint16_t vector = board.PendingKeyboardVector();
        if (vector == 0) return std::nullopt;
        EXPECT_TRUE(board.PeekWord(CMotherboard::kRegKeyboardStatus) & CMotherboard::kKeyReady);
        board.SetPendingKeyboardVector(0);
        board.PokeWord(CMotherboard::kRegKeyboardStatus, 0);
        return Delivered{vector, board.PeekWord(CMotherboard::kRegKeyboardData)};
    }

    void Press(int virtualKey, bool extended = false) { keyboard.KeyDown(board, virtualKey, extended); }
    void Release(int virtualKey, bool extended = false) { keyboard.KeyUp(board, virtualKey, extended); }

    CMotherboard board;
    CKeyboard keyboard;
};

TEST_F(KeyboardTest, KeyPressDeliversTheCodeThroughVector060AndHoldsTheKeyDown)
{
    Press('A');
    EXPECT_TRUE(KeyIsDown());
    EXPECT_EQ(Take(), (Delivered{060, 0101}));
    EXPECT_EQ(board.PeekWord(CMotherboard::kRegSystem) & ~CMotherboard::kSystemKeyUp, 0100200)
        << "only the key-down bit of 0177716 changes";

    Release('A');
    EXPECT_FALSE(KeyIsDown());
    EXPECT_EQ(Take(), std::nullopt);
}

TEST_F(KeyboardTest, OnlyTheLowSevenBitsOfTheCodeReachTheMachine)
{
    keyboard.SetEmulateBkKeyboard(false);
    board.PokeWord(CMotherboard::kRegKeyboardData, 0177777);
    Press(0x140);  // code 0xE0
    EXPECT_EQ(Take(), (Delivered{060, 0140}));
}

TEST_F(KeyboardTest, ShiftHeldChangesTheCode)
{
    Press(vk::kShift);
    Press('1');
    EXPECT_EQ(Take(), (Delivered{060, 041}));
    Release('1');
    Release(vk::kShift);
    Press('1');
    EXPECT_EQ(Take(), (Delivered{060, 061}));
}

struct RepeatCase {
    const char* name;
    bool emulateBkKeyboard;
    int expectedCodes;  // of three key-down messages of one held key
};

class KeyRepeatTest : public KeyboardTest, public testing::WithParamInterface<RepeatCase> {};

TEST_P(KeyRepeatTest, AutoRepeatOfAHeldKey)
{
    keyboard.SetEmulateBkKeyboard(GetParam().emulateBkKeyboard);
    int codes = 0;
    for (int i = 0; i < 3; ++i) {
        Press('A');
        if (const auto delivered = Take()) {
            EXPECT_EQ(*delivered, (Delivered{060, 0101}));
            ++codes;
        }
        EXPECT_TRUE(KeyIsDown());
    }
    EXPECT_EQ(codes, GetParam().expectedCodes);

    Release('A');
    EXPECT_FALSE(KeyIsDown());
    Press('A');
    EXPECT_EQ(Take(), (Delivered{060, 0101})) << "a released key types again";
}

INSTANTIATE_TEST_SUITE_P(Options, KeyRepeatTest,
                         testing::Values(RepeatCase{"EmulateBkKeyboard", true, 1}, RepeatCase{"PcAutoRepeat", false, 3}),
                         [](const testing::TestParamInfo<RepeatCase>& info) { return std::string(info.param.name); });

TEST_F(KeyboardTest, HeldKeyBlocksOtherKeysUntilReleased)
{
    Press('A');
    Take();
    Press('B');
    EXPECT_EQ(Take(), std::nullopt);
    Release('A');
    Press('B');
    EXPECT_EQ(Take(), (Delivered{060, 0102}));
}

TEST_F(KeyboardTest, ReleasingAnyKeyMarksNoKeyDownWhileAnotherIsStillHeld)
{
    keyboard.SetEmulateBkKeyboard(false);
    Press('A');
    Press('B');
    Release('A');
    EXPECT_FALSE(KeyIsDown());
}

TEST_F(KeyboardTest, SwitchingEmulationOffKeepsAHeldKeyUntilItsRelease)
{
    Press('A');
    Take();
    keyboard.SetEmulateBkKeyboard(false);
    Press('A');
    EXPECT_EQ(Take(), std::nullopt);
    Release('A');
    Press('A');
    Take();
    Press('A');
    EXPECT_EQ(Take(), (Delivered{060, 0101})) << "no key held once the option is off";
}

TEST_F(KeyboardTest, ControlSelectsVector0274WithoutChangingTheCode)
{
    Press(vk::kControl);
    EXPECT_TRUE(keyboard.IsControlHeld());
    Press('A');
    EXPECT_EQ(Take(), (Delivered{0274, 0101}));
    Release('A');
    Release(vk::kControl);
    EXPECT_FALSE(keyboard.IsControlHeld());
    Press('A');
    EXPECT_EQ(Take(), (Delivered{060, 0101}));
}

TEST_F(KeyboardTest, ShiftAndControlAloneChangeNothingInTheMachine)
{
    Press('A');
    Take();
    const uint16_t before[] = {board.PeekWord(CMotherboard::kRegKeyboardStatus), board.PeekWord(CMotherboard::kRegKeyboardData),
                               board.PeekWord(CMotherboard::kRegSystem), board.PeekWord(CMotherboard::kRegParallelPort)};
    for (int key : {vk::kShift, vk::kControl}) {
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

TEST_F(KeyboardTest, PauseIsTheStopKeyAndNeverDeliversACode)
{
    Press('A');
    Take();
    Press(vk::kPause);
    EXPECT_TRUE(board.Cpu().IsHaltTrapRequested());
    Release(vk::kPause);
    EXPECT_EQ(Take(), std::nullopt);
    EXPECT_TRUE(KeyIsDown()) << "releasing Pause does not release the held key";

    Release('A');
    keyboard.SetEmulateBkKeyboard(false);
    board.Cpu().SetHaltTrapRequest(false);
    Press(vk::kPause, true);
    EXPECT_TRUE(board.Cpu().IsHaltTrapRequested());
    EXPECT_EQ(Take(), std::nullopt);
    EXPECT_FALSE(KeyIsDown());
}

// --- Joystick --------------------------------------------------------------------------

struct JoystickCase {
    const char* name;
    int virtualKey;
    uint16_t bit;
    int extendedCode;  // of the cursor-block key with the same virtual key
};

class JoystickTest : public KeyboardTest, public testing::WithParamInterface<JoystickCase> {};

TEST_P(JoystickTest, KeypadKeyHoldsItsBitAndTypesNothing)
{
    board.PokeWord(CMotherboard::kRegParallelPort, 0100000);
    Press(GetParam().virtualKey);
    EXPECT_EQ(board.PeekWord(CMotherboard::kRegParallelPort), 0100000 | GetParam().bit);
    EXPECT_EQ(Take(), std::nullopt);
    EXPECT_FALSE(KeyIsDown());
    Release(GetParam().virtualKey);
    EXPECT_EQ(board.PeekWord(CMotherboard::kRegParallelPort), 0100000);
}

TEST_P(JoystickTest, CursorBlockKeyTypesWithTheJoystickOn)
{
    Press(GetParam().virtualKey, true);
    EXPECT_EQ(board.PeekWord(CMotherboard::kRegParallelPort), 0);
    EXPECT_EQ(Take(), (Delivered{060, static_cast<uint16_t>(GetParam().extendedCode)}));
}

TEST_P(JoystickTest, KeypadKeyTypesWithTheJoystickOff)
{
    keyboard.SetJoystickEnabled(false);
    Press(GetParam().virtualKey);
    EXPECT_EQ(board.PeekWord(CMotherboard::kRegParallelPort), 0);
    EXPECT_EQ(Take(), (Delivered{060, static_cast<uint16_t>(GetParam().virtualKey)}))
        << "a non-extended key of the keypad is its own character";
}

INSTANTIATE_TEST_SUITE_P(Keypad, JoystickTest,
                         testing::Values(JoystickCase{"Home7", vk::kHome, 01, 017},
                                         JoystickCase{"End1", vk::kEnd, 02, 016},
                                         JoystickCase{"PageUp9", vk::kPageUp, 04, 0x21},
                                         JoystickCase{"PageDown3", vk::kPageDown, 010, 0x22},
                                         JoystickCase{"Right6", vk::kRight, 020, 031},
                                         JoystickCase{"Clear5", vk::kClear, 040, 0x0C},
                                         JoystickCase{"Left4", vk::kLeft, 01000, 010},
                                         JoystickCase{"Up8", vk::kUp, 02000, 032}),
                         [](const testing::TestParamInfo<JoystickCase>& info) { return std::string(info.param.name); });

TEST_F(KeyboardTest, KeypadUpWithTheJoystickOffTypes046AndTheArrowTypes032)
{
    keyboard.SetJoystickEnabled(false);
    Press(vk::kUp);
    EXPECT_EQ(Take(), (Delivered{060, 046}));
    Release(vk::kUp);
    Press(vk::kUp, true);
    EXPECT_EQ(Take(), (Delivered{060, 032}));
}

TEST_F(KeyboardTest, JoystickDirectionsCombineAndReleaseSeparately)
{
    Press(vk::kUp);
    Press(vk::kLeft);
    EXPECT_EQ(board.PeekWord(CMotherboard::kRegParallelPort), 03000);
    Release(vk::kUp);
    EXPECT_EQ(board.PeekWord(CMotherboard::kRegParallelPort), 01000);
}

TEST_F(KeyboardTest, KeypadDownIsNoJoystickKey)
{
    Press(vk::kDown);
    EXPECT_EQ(board.PeekWord(CMotherboard::kRegParallelPort), 0);
    EXPECT_EQ(Take(), (Delivered{060, 050}));
}

TEST_F(KeyboardTest, JoystickKeysDoNotReleaseAHeldKey)
{
    Press('A');
    Take();
    Press(vk::kUp);
    Release(vk::kUp);
    EXPECT_TRUE(KeyIsDown());
    EXPECT_TRUE(keyboard.IsKeyHeld());
}

}  // namespace
}  // namespace tervane
