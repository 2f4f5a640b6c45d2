/*
 * Translates a Qt key event into a PcKey by trying a fixed order of tables, and decides which
 * PcKey presses belong to the main window rather than to the emulated keyboard. PcKeyFromQt tries
 * the navigation keys first, using the keypad modifier to choose between the cursor block and the
 * keypad. It then tries keypad digits and operators, plain digits and letters, control and
 * function keys, and main-block symbols. Last comes the scan-code table for characters that no
 * other table knows. IsWindowCommandKey matches the exact Ctrl and Shift state against the
 * accelerator table.
 */
#include "desktop/KeyMapping.h"

#include <utility>

namespace tervane {

namespace {

// The range mappings below turn a Qt key into a PcKey by its offset from the start of a run; these
// asserts check that each PcKey run spans as many values as the Qt run, so the last offset still
// lands on the last key.
static_assert(static_cast<int>(PcKey::Z) - static_cast<int>(PcKey::A) == Qt::Key_Z - Qt::Key_A);
static_assert(static_cast<int>(PcKey::Digit9) - static_cast<int>(PcKey::Digit0) == Qt::Key_9 - Qt::Key_0);
static_assert(static_cast<int>(PcKey::Keypad9) - static_cast<int>(PcKey::Keypad0) == Qt::Key_9 - Qt::Key_0);
static_assert(static_cast<int>(PcKey::F24) - static_cast<int>(PcKey::F1) == Qt::Key_F24 - Qt::Key_F1);

// Keys that are both in the cursor block and on the keypad (Num Lock off).
struct NavigationKey {
    int qtKey;
    PcKey cursorBlock;
    PcKey keypad;
};

// Searched linearly by NavigationKeyOf; each Qt key appears once, so the first match is the only
// match.
constexpr NavigationKey kNavigationKeys[] = {
    {Qt::Key_PageUp, PcKey::PageUp, PcKey::KeypadPageUp},
    {Qt::Key_PageDown, PcKey::PageDown, PcKey::KeypadPageDown},
    {Qt::Key_End, PcKey::End, PcKey::KeypadEnd},
    {Qt::Key_Home, PcKey::Home, PcKey::KeypadHome},
    {Qt::Key_Left, PcKey::Left, PcKey::KeypadLeft},
    {Qt::Key_Up, PcKey::Up, PcKey::KeypadUp},
    {Qt::Key_Right, PcKey::Right, PcKey::KeypadRight},
    {Qt::Key_Down, PcKey::Down, PcKey::KeypadDown},
    {Qt::Key_Insert, PcKey::Insert, PcKey::KeypadInsert},
    {Qt::Key_Delete, PcKey::Delete, PcKey::KeypadDelete},
};

std::optional<PcKey> NavigationKeyOf(int qtKey, bool keypad)
{
    for (const NavigationKey& key : kNavigationKeys) {
        if (key.qtKey == qtKey) return keypad ? key.keypad : key.cursorBlock;
    }
    return std::nullopt;
}

// Keys of the numeric keypad other than the cursor keys, Enter and Clear.
std::optional<PcKey> KeypadKey(int qtKey)
{
    // Called only with the keypad modifier, so Key_5 here gives Keypad5, while the same key code
    // without the modifier becomes Digit5 later in PcKeyFromQt.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return PcKeyAfter(PcKey::Keypad0, qtKey - Qt::Key_0);
    switch (qtKey) {
    case Qt::Key_Asterisk: return PcKey::KeypadMultiply;
    case Qt::Key_Plus: return PcKey::KeypadAdd;
    case Qt::Key_Minus: return PcKey::KeypadSubtract;
    case Qt::Key_Period:
    // A keypad decimal key that types either a period or a comma is taken as the same single
    // decimal key.
    case Qt::Key_Comma: return PcKey::KeypadDecimal;
    case Qt::Key_Slash: return PcKey::KeypadDivide;
    default: return std::nullopt;
    }
}

// Symbols of the main block, shifted or not, as the keys of a US keyboard.
std::optional<PcKey> SymbolKey(int qtKey)
{
    // Reached only after the keypad, digit, letter and special mappings have failed, so
    // Key_Asterisk here comes from the main block and gives Digit8; with the keypad modifier it
    // was already KeypadMultiply.
    switch (qtKey) {
    case Qt::Key_Exclam: return PcKey::Digit1;
    case Qt::Key_At: return PcKey::Digit2;
    case Qt::Key_NumberSign: return PcKey::Digit3;
    case Qt::Key_Dollar: return PcKey::Digit4;
    case Qt::Key_Percent: return PcKey::Digit5;
    case Qt::Key_AsciiCircum: return PcKey::Digit6;
    case Qt::Key_Ampersand: return PcKey::Digit7;
    case Qt::Key_Asterisk: return PcKey::Digit8;
    case Qt::Key_ParenLeft: return PcKey::Digit9;
    case Qt::Key_ParenRight: return PcKey::Digit0;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return PcKey::Semicolon;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return PcKey::Equals;
    case Qt::Key_Comma:
    case Qt::Key_Less: return PcKey::Comma;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return PcKey::Minus;
    case Qt::Key_Period:
    case Qt::Key_Greater: return PcKey::Period;
    case Qt::Key_Slash:
    case Qt::Key_Question: return PcKey::Slash;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return PcKey::BackQuote;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return PcKey::LeftBracket;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return PcKey::Backslash;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return PcKey::RightBracket;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return PcKey::Quote;
    default: return std::nullopt;
    }
}

// Control, lock and function keys.
std::optional<PcKey> SpecialKey(int qtKey, bool control)
{
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return PcKeyAfter(PcKey::F1, qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace: return PcKey::Backspace;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Key_Backtab; it is still the one Tab key.
    case Qt::Key_Backtab: return PcKey::Tab;
    case Qt::Key_Clear: return PcKey::KeypadClear;
    case Qt::Key_Return: return PcKey::Enter;
    // Key_Return is the main block's Enter and Key_Enter the keypad's, so they map to different
    // PcKeys.
    case Qt::Key_Enter: return PcKey::KeypadEnter;
    case Qt::Key_Shift: return PcKey::Shift;
    case Qt::Key_Control: return PcKey::Control;
    case Qt::Key_Pause: return control ? PcKey::Break : PcKey::Pause;
    case Qt::Key_CapsLock: return PcKey::CapsLock;
    case Qt::Key_Escape: return PcKey::Escape;
    case Qt::Key_Space: return PcKey::Space;
    case Qt::Key_Print: return PcKey::PrintScreen;
    case Qt::Key_Help: return PcKey::Help;
    case Qt::Key_Meta: return PcKey::Super;
    case Qt::Key_Menu: return PcKey::Menu;
    case Qt::Key_NumLock: return PcKey::NumLock;
    case Qt::Key_ScrollLock: return control ? PcKey::Break : PcKey::ScrollLock;
    default: return std::nullopt;
    }
}

// The keys of the main block by their XKB key codes (the Linux input codes + 8): the place
// of a key on the keyboard, whatever the layout.
constexpr std::pair<quint32, PcKey> kMainBlockScanCodes[] = {
    {10, PcKey::Digit1}, {11, PcKey::Digit2}, {12, PcKey::Digit3}, {13, PcKey::Digit4},
    {14, PcKey::Digit5}, {15, PcKey::Digit6}, {16, PcKey::Digit7}, {17, PcKey::Digit8},
    {18, PcKey::Digit9}, {19, PcKey::Digit0}, {20, PcKey::Minus}, {21, PcKey::Equals},
    {24, PcKey::Q}, {25, PcKey::W}, {26, PcKey::E}, {27, PcKey::R}, {28, PcKey::T}, {29, PcKey::Y},
    {30, PcKey::U}, {31, PcKey::I}, {32, PcKey::O}, {33, PcKey::P},
    {34, PcKey::LeftBracket}, {35, PcKey::RightBracket},
    {38, PcKey::A}, {39, PcKey::S}, {40, PcKey::D}, {41, PcKey::F}, {42, PcKey::G}, {43, PcKey::H},
    {44, PcKey::J}, {45, PcKey::K}, {46, PcKey::L},
    {47, PcKey::Semicolon}, {48, PcKey::Quote}, {49, PcKey::BackQuote}, {51, PcKey::Backslash},
    {52, PcKey::Z}, {53, PcKey::X}, {54, PcKey::C}, {55, PcKey::V}, {56, PcKey::B}, {57, PcKey::N},
    {58, PcKey::M}, {59, PcKey::Comma}, {60, PcKey::Period}, {61, PcKey::Slash}, {94, PcKey::Key102},
};

// A linear search over the table; a scan code that is not in the table gives nothing.
std::optional<PcKey> MainBlockKeyAt(quint32 scanCode)
{
    for (const auto& [code, key] : kMainBlockScanCodes) {
        if (code == scanCode) return key;
    }
    return std::nullopt;
}

// One accelerator: the key and the exact Ctrl and Shift state it needs; a press matches only in
// that state, so Shift+F5 is not taken even though F5 is.
struct Accelerator {
    PcKey key;
    bool control;
    bool shift;
};

// The accelerator table of the main window without its Alt keys (every key with Alt is the
// window's): the debugger's and the emulator's function keys, the keypad's + and -, Scroll
// Lock, Ctrl+Break, and the editing and pane keys that have no command but are taken all
// the same. Insert and Delete are taken in the cursor block and on the keypad alike.
constexpr Accelerator kAccelerators[] = {
    {PcKey::F1, false, false},
    {PcKey::V, true, true},
    {PcKey::F5, false, false},
    {PcKey::F6, false, false},
    {PcKey::F6, false, true},
    {PcKey::F7, false, false},
    {PcKey::F8, false, false},
    {PcKey::F9, false, false},
    {PcKey::F10, false, false},
    {PcKey::F10, true, false},
    {PcKey::F11, false, false},
    {PcKey::F11, false, true},
    {PcKey::KeypadAdd, false, false},
    {PcKey::KeypadSubtract, false, false},
    {PcKey::ScrollLock, false, false},
    {PcKey::Break, true, false},
    {PcKey::C, true, false},
    {PcKey::V, true, false},
    {PcKey::X, true, false},
    {PcKey::Z, true, false},
    {PcKey::Insert, true, false},
    {PcKey::KeypadInsert, true, false},
    {PcKey::Insert, false, true},
    {PcKey::KeypadInsert, false, true},
    {PcKey::Delete, false, true},
    {PcKey::KeypadDelete, false, true},
};

}  // namespace

std::optional<PcKey> PcKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode)
{
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    if (const std::optional<PcKey> key = NavigationKeyOf(qtKey, keypad)) return key;
    if (keypad) {
        if (const std::optional<PcKey> key = KeypadKey(qtKey)) return key;
    }
    // A digit reaching here had no keypad modifier, since KeypadKey takes every keypad digit; for
    // example, Key_7 gives the key seven after Digit0.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return PcKeyAfter(PcKey::Digit0, qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return PcKeyAfter(PcKey::A, qtKey - Qt::Key_A);
    // Ctrl is passed so that Pause and Scroll Lock can become Break.
    if (const std::optional<PcKey> key = SpecialKey(qtKey, modifiers.testFlag(Qt::ControlModifier))) return key;
    if (const std::optional<PcKey> key = SymbolKey(qtKey)) return key;
    // Zero is the default for "no scan code", and the table has no entry for it anyway.
    if (nativeScanCode != 0) {
        // A character of another alphabet: the key at its place on a US keyboard.
        if (const std::optional<PcKey> key = MainBlockKeyAt(nativeScanCode)) return key;
    }
    return std::nullopt;
}

bool IsWindowCommandKey(PcKey key, Qt::KeyboardModifiers modifiers)
{
    // Checked before the table, which therefore needs no Alt entries.
    if (modifiers.testFlag(Qt::AltModifier)) return true;
    const bool control = modifiers.testFlag(Qt::ControlModifier);
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    // Ctrl and Shift must both equal the entry's values, and other modifiers such as the keypad
    // flag are not compared; Insert and KeypadInsert still need separate entries because
    // PcKeyFromQt already gives them different PcKeys.
    for (const Accelerator& accelerator : kAccelerators) {
        if (accelerator.key == key && accelerator.control == control && accelerator.shift == shift) return true;
    }
    return false;
}

}  // namespace tervane
