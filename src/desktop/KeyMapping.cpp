#include "desktop/KeyMapping.h"

#include <utility>

#include "input/VirtualKeys.h"

namespace tervane {

namespace {

// Virtual keys that the BK keyboard translation has no name for.
constexpr int kCancel = 0x03;  // Break: Ctrl+Pause, Ctrl+Scroll Lock
constexpr int kCapital = 0x14;
constexpr int kSnapshot = 0x2C;
constexpr int kHelp = 0x2F;
constexpr int kLeftWindows = 0x5B;
constexpr int kApplications = 0x5D;
constexpr int kMultiply = 0x6A;
constexpr int kAdd = 0x6B;
constexpr int kSubtract = 0x6D;
constexpr int kDecimal = 0x6E;
constexpr int kDivide = 0x6F;
constexpr int kNumLock = 0x90;
constexpr int kScrollLock = 0x91;
constexpr int kOem102 = 0xE2;  // the key between left Shift and Z on a 102-key keyboard

constexpr int kF5 = vk::kF1 + 4;
constexpr int kF6 = vk::kF1 + 5;
constexpr int kF7 = vk::kF1 + 6;
constexpr int kF8 = vk::kF1 + 7;
constexpr int kF9 = vk::kF1 + 8;
constexpr int kF10 = vk::kF1 + 9;
constexpr int kF11 = vk::kF1 + 10;

// Keys of the cursor block: extended there, not extended on the keypad (Num Lock off).
std::optional<int> NavigationKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_PageUp: return vk::kPageUp;
    case Qt::Key_PageDown: return vk::kPageDown;
    case Qt::Key_End: return vk::kEnd;
    case Qt::Key_Home: return vk::kHome;
    case Qt::Key_Left: return vk::kLeft;
    case Qt::Key_Up: return vk::kUp;
    case Qt::Key_Right: return vk::kRight;
    case Qt::Key_Down: return vk::kDown;
    case Qt::Key_Insert: return vk::kInsert;
    case Qt::Key_Delete: return vk::kDelete;
    default: return std::nullopt;
    }
}

// Keys of the numeric keypad other than the cursor keys, Enter and Clear.
std::optional<PcKey> KeypadKey(int qtKey)
{
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return PcKey{vk::kNumpad0 + (qtKey - Qt::Key_0), false};
    switch (qtKey) {
    case Qt::Key_Asterisk: return PcKey{kMultiply, false};
    case Qt::Key_Plus: return PcKey{kAdd, false};
    case Qt::Key_Minus: return PcKey{kSubtract, false};
    case Qt::Key_Period:
    case Qt::Key_Comma: return PcKey{kDecimal, false};
    case Qt::Key_Slash: return PcKey{kDivide, true};
    default: return std::nullopt;
    }
}

// Symbols of the main block, shifted or not, as the keys of a US keyboard.
std::optional<int> SymbolKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return vk::kSemicolon;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return vk::kEquals;
    case Qt::Key_Comma:
    case Qt::Key_Less: return vk::kComma;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return vk::kMinus;
    case Qt::Key_Period:
    case Qt::Key_Greater: return vk::kPeriod;
    case Qt::Key_Slash:
    case Qt::Key_Question: return vk::kSlash;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return vk::kBackQuote;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return vk::kLeftBracket;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return vk::kBackslash;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return vk::kRightBracket;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return vk::kQuote;
    default: return std::nullopt;
    }
}

// Control, lock and function keys.
std::optional<PcKey> SpecialKey(int qtKey, bool control)
{
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return PcKey{vk::kF1 + (qtKey - Qt::Key_F1), false};
    switch (qtKey) {
    case Qt::Key_Backspace: return PcKey{vk::kBack, false};
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return PcKey{vk::kTab, false};
    case Qt::Key_Clear: return PcKey{vk::kClear, false};
    case Qt::Key_Return: return PcKey{vk::kReturn, false};
    case Qt::Key_Enter: return PcKey{vk::kReturn, true};
    case Qt::Key_Shift: return PcKey{vk::kShift, false};
    case Qt::Key_Control: return PcKey{vk::kControl, false};
    case Qt::Key_Pause: return control ? PcKey{kCancel, true} : PcKey{vk::kPause, false};
    case Qt::Key_CapsLock: return PcKey{kCapital, false};
    case Qt::Key_Escape: return PcKey{vk::kEscape, false};
    case Qt::Key_Space: return PcKey{vk::kSpace, false};
    case Qt::Key_Print: return PcKey{kSnapshot, true};
    case Qt::Key_Help: return PcKey{kHelp, false};
    case Qt::Key_Meta: return PcKey{kLeftWindows, true};
    case Qt::Key_Menu: return PcKey{kApplications, true};
    case Qt::Key_NumLock: return PcKey{kNumLock, true};
    case Qt::Key_ScrollLock: return control ? PcKey{kCancel, true} : PcKey{kScrollLock, false};
    default: return std::nullopt;
    }
}

// The keys of the main block by their XKB key codes (the Linux input codes + 8): the place
// of a key on the keyboard, whatever the layout.
constexpr std::pair<quint32, int> kMainBlockScanCodes[] = {
    {10, '1'}, {11, '2'}, {12, '3'}, {13, '4'}, {14, '5'}, {15, '6'}, {16, '7'}, {17, '8'},
    {18, '9'}, {19, '0'}, {20, vk::kMinus}, {21, vk::kEquals},
    {24, 'Q'}, {25, 'W'}, {26, 'E'}, {27, 'R'}, {28, 'T'}, {29, 'Y'}, {30, 'U'}, {31, 'I'},
    {32, 'O'}, {33, 'P'}, {34, vk::kLeftBracket}, {35, vk::kRightBracket},
    {38, 'A'}, {39, 'S'}, {40, 'D'}, {41, 'F'}, {42, 'G'}, {43, 'H'}, {44, 'J'}, {45, 'K'},
    {46, 'L'}, {47, vk::kSemicolon}, {48, vk::kQuote}, {49, vk::kBackQuote}, {51, vk::kBackslash},
    {52, 'Z'}, {53, 'X'}, {54, 'C'}, {55, 'V'}, {56, 'B'}, {57, 'N'}, {58, 'M'},
    {59, vk::kComma}, {60, vk::kPeriod}, {61, vk::kSlash}, {94, kOem102},
};

std::optional<int> MainBlockKeyAt(quint32 scanCode)
{
    for (const auto& [code, key] : kMainBlockScanCodes) {
        if (code == scanCode) return key;
    }
    return std::nullopt;
}

struct Accelerator {
    int virtualKey;
    bool control;
    bool shift;
};

// The accelerator table of the main window without its Alt keys (every key with Alt is the
// window's): the debugger's and the emulator's function keys, the keypad's + and -, Scroll
// Lock, Ctrl+Break, and the editing and pane keys that have no command but are taken all
// the same.
constexpr Accelerator kAccelerators[] = {
    {kF5, false, false},  {kF6, false, false},   {kF6, false, true},          {kF7, false, false},
    {kF8, false, false},  {kF9, false, false},   {kF10, false, false},        {kF10, true, false},
    {kF11, false, false}, {kF11, false, true},   {kAdd, false, false},        {kSubtract, false, false},
    {kScrollLock, false, false}, {kCancel, true, false}, {'C', true, false},  {'V', true, false},
    {'X', true, false},   {'Z', true, false},    {vk::kInsert, true, false},  {vk::kInsert, false, true},
    {vk::kDelete, false, true},
};

}  // namespace

std::optional<PcKey> PcKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode)
{
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    if (const std::optional<int> key = NavigationKey(qtKey)) return PcKey{*key, !keypad};
    if (keypad) {
        if (const std::optional<PcKey> key = KeypadKey(qtKey)) return key;
    }
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return PcKey{qtKey, false};  // Qt's codes of digits and letters are the virtual keys
    if (const std::optional<PcKey> key = SpecialKey(qtKey, modifiers.testFlag(Qt::ControlModifier))) return key;
    if (const std::optional<int> key = SymbolKey(qtKey)) return PcKey{*key, false};
    if (nativeScanCode != 0) {
        // A character of another alphabet: the key at its place on a US keyboard.
        if (const std::optional<int> key = MainBlockKeyAt(nativeScanCode)) return PcKey{*key, false};
    }
    return std::nullopt;
}

bool IsWindowCommandKey(const PcKey& key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers.testFlag(Qt::AltModifier)) return true;
    const bool control = modifiers.testFlag(Qt::ControlModifier);
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    for (const Accelerator& accelerator : kAccelerators) {
        if (accelerator.virtualKey == key.virtualKey && accelerator.control == control && accelerator.shift == shift)
            return true;
    }
    return false;
}

}  // namespace tervane
