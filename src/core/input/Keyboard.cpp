/*
 * Turns PC key events and pasted text into BK keystrokes for the type-ahead queue. KeyDown handles
 * four special cases: Pause requests the halt trap, the joystick's keypad keys set parallel-port
 * bits, and Shift and Control only change modifier state. Any other key is translated either by
 * NaturalKeyStroke or by the kKeyCodes table, then pressed into the queue with the PC key as its
 * source. KeyUp releases it. TypeText queues characters, inserting РУС or ЛАТ codes whenever the
 * alphabet the queue tracks differs from the one a character needs.
 */
#include "input/Keyboard.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

#include "input/BkCharacters.h"
#include "input/NaturalKeyboard.h"
#include "machine/Motherboard.h"

namespace tervane {

namespace {

// One table row: the PC key it belongs to and the BK codes without and with Shift. Codes may
// exceed seven bits and are masked when used.
struct KeyCodes {
    PcKey key;
    uint8_t code;
    uint8_t shifted;  // with Shift held
};

// The BK's code of every PC key, in the order of PcKey. Keys the BK lacks (the function
// keys, the keypad's digits and signs) give the codes they have always given here.
constexpr std::array<KeyCodes, kPcKeyCount> kKeyCodes = {{
    // Letters and digits; Shift gives the small letters and the BK's symbols of the digits.
    {PcKey::A, 'A', 'a'}, {PcKey::B, 'B', 'b'}, {PcKey::C, 'C', 'c'}, {PcKey::D, 'D', 'd'},
    {PcKey::E, 'E', 'e'}, {PcKey::F, 'F', 'f'}, {PcKey::G, 'G', 'g'}, {PcKey::H, 'H', 'h'},
    {PcKey::I, 'I', 'i'}, {PcKey::J, 'J', 'j'}, {PcKey::K, 'K', 'k'}, {PcKey::L, 'L', 'l'},
    {PcKey::M, 'M', 'm'}, {PcKey::N, 'N', 'n'}, {PcKey::O, 'O', 'o'}, {PcKey::P, 'P', 'p'},
    {PcKey::Q, 'Q', 'q'}, {PcKey::R, 'R', 'r'}, {PcKey::S, 'S', 's'}, {PcKey::T, 'T', 't'},
    {PcKey::U, 'U', 'u'}, {PcKey::V, 'V', 'v'}, {PcKey::W, 'W', 'w'}, {PcKey::X, 'X', 'x'},
    {PcKey::Y, 'Y', 'y'}, {PcKey::Z, 'Z', 'z'},
    {PcKey::Digit0, '0', ' '}, {PcKey::Digit1, '1', '!'}, {PcKey::Digit2, '2', '"'}, {PcKey::Digit3, '3', '#'},
    {PcKey::Digit4, '4', '$'}, {PcKey::Digit5, '5', '%'}, {PcKey::Digit6, '6', '&'}, {PcKey::Digit7, '7', '\''},
    {PcKey::Digit8, '8', '('}, {PcKey::Digit9, '9', ')'},
    // The function keys.
    {PcKey::F1, 0160, 0220}, {PcKey::F2, 0161, 0221}, {PcKey::F3, 0162, 0222}, {PcKey::F4, 0163, 0223},
    {PcKey::F5, 0164, 0224}, {PcKey::F6, 0165, 0225}, {PcKey::F7, 0166, 0226}, {PcKey::F8, 0167, 0227},
    {PcKey::F9, 0170, 0230}, {PcKey::F10, 0171, 0231}, {PcKey::F11, 0172, 0232}, {PcKey::F12, 0173, 0233},
    {PcKey::F13, 0174, 0234}, {PcKey::F14, 0175, 0235}, {PcKey::F15, 0176, 0236}, {PcKey::F16, 0177, 0237},
    {PcKey::F17, 0, 040}, {PcKey::F18, 01, 041}, {PcKey::F19, 02, 042}, {PcKey::F20, 03, 043},
    {PcKey::F21, 04, 044}, {PcKey::F22, 05, 045}, {PcKey::F23, 06, 046}, {PcKey::F24, 07, 047},
    // The punctuation keys; Shift gives the BK's symbol of each.
    {PcKey::Semicolon, ';', ':'}, {PcKey::Equals, '+', '*'}, {PcKey::Comma, ',', '<'}, {PcKey::Minus, '-', '='},
    {PcKey::Period, '.', '>'}, {PcKey::Slash, '/', '?'}, {PcKey::BackQuote, '@', '`'}, {PcKey::LeftBracket, '[', '{'},
    {PcKey::Backslash, '\\', '|'}, {PcKey::RightBracket, ']', '}'}, {PcKey::Quote, '^', '~'},
    {PcKey::Key102, 0142, 0202},
    // Control, lock and other keys.
    {PcKey::Backspace, 030, 030}, {PcKey::Tab, 011, 051}, {PcKey::Enter, 012, 012}, {PcKey::Shift, 020, 060},
    {PcKey::Control, 021, 061}, {PcKey::Pause, 023, 063}, {PcKey::Break, 03, 043}, {PcKey::CapsLock, 024, 064},
    {PcKey::Escape, 03, 03}, {PcKey::Space, 040, 0100}, {PcKey::PrintScreen, 054, 074}, {PcKey::Help, 057, 077},
    {PcKey::Super, 0133, 0173}, {PcKey::Menu, 0135, 0175}, {PcKey::NumLock, 020, 060}, {PcKey::ScrollLock, 021, 061},
    // The cursor block: the BK's cursor and editing keys, End as RUS and Home as LAT.
    {PcKey::Insert, 023, 023}, {PcKey::Delete, 014, 014}, {PcKey::Home, 017, 017}, {PcKey::End, 016, 016},
    {PcKey::PageUp, 041, 0101}, {PcKey::PageDown, 042, 0102}, {PcKey::Left, 010, 010}, {PcKey::Up, 032, 032},
    {PcKey::Right, 031, 031}, {PcKey::Down, 033, 033},
    // The numeric keypad.
    {PcKey::Keypad0, 0140, 0200}, {PcKey::Keypad1, 0141, 0201}, {PcKey::Keypad2, 0142, 0202},
    {PcKey::Keypad3, 0143, 0203}, {PcKey::Keypad4, 0144, 0204}, {PcKey::Keypad5, 0145, 0205},
    {PcKey::Keypad6, 0146, 0206}, {PcKey::Keypad7, 0147, 0207}, {PcKey::Keypad8, 0150, 0210},
    {PcKey::Keypad9, 0151, 0211}, {PcKey::KeypadInsert, 027, 027}, {PcKey::KeypadDelete, 026, 026},
    {PcKey::KeypadHome, 044, 0104}, {PcKey::KeypadEnd, 043, 0103}, {PcKey::KeypadPageUp, 041, 0101},
    {PcKey::KeypadPageDown, 042, 0102}, {PcKey::KeypadLeft, 045, 0105}, {PcKey::KeypadUp, 046, 0106},
    {PcKey::KeypadRight, 047, 0107}, {PcKey::KeypadDown, 050, 0110}, {PcKey::KeypadClear, 014, 054},
    {PcKey::KeypadMultiply, 0152, 0212}, {PcKey::KeypadAdd, 0153, 0213}, {PcKey::KeypadSubtract, 0155, 0215},
    {PcKey::KeypadDecimal, 0156, 0216}, {PcKey::KeypadDivide, 0157, 0217}, {PcKey::KeypadEnter, 012, 012},
}};

// A compile-time check that row i serves the key whose value is i, so TranslateKey can index by
// the enum value. A row added out of order stops the build.
constexpr bool InKeyOrder()
{
    for (int i = 0; i < kPcKeyCount; ++i) {
        if (static_cast<int>(kKeyCodes[i].key) != i) return false;
    }
    return true;
}
static_assert(InKeyOrder(), "one row per key, in the order of PcKey");

// The bit of the parallel port that a keypad key (Num Lock off) holds while the joystick
// is on; 0 for every other key.
uint16_t JoystickBit(PcKey key)
{
    // Each key owns a separate bit, so keys held together combine in the port, and letting one go
    // clears only its own.
    switch (key) {
    case PcKey::KeypadHome: return 01;
    case PcKey::KeypadEnd: return 02;
    case PcKey::KeypadPageUp: return 04;
    case PcKey::KeypadPageDown: return 010;
    case PcKey::KeypadRight: return 020;
    case PcKey::KeypadClear: return 040;
    case PcKey::KeypadLeft: return 01000;
    case PcKey::KeypadUp: return 02000;
    default: return 0;
    }
}

}  // namespace

// The result is the raw table code, which may need more than seven bits. It is -1 for a value past
// the table.
int TranslateKey(PcKey key, bool shift)
{
    const auto index = static_cast<std::size_t>(key);
    if (index >= kKeyCodes.size()) return -1;
    return shift ? kKeyCodes[index].shifted : kKeyCodes[index].code;
}

// Forgets modifiers and held keys without telling the queue, so keys already waiting there are
// still delivered.
void CKeyboard::ReleaseAll()
{
    m_controlHeld = m_shiftHeld = m_keyHeld = false;
    m_down.clear();
}

void CKeyboard::ClearQueue()
{
    m_queue.Clear();
    // Resetting to Latin makes the next Cyrillic text begin with a РУС code.
    m_queue.SetRussian(false);
}

void CKeyboard::SwitchAlphabet(BkAlphabet alphabet)
{
    // Type updates the queue's alphabet as each code is queued. For example, typing "Да" queues
    // РУС, Д, а, and a later Latin letter queues ЛАТ first. Either needs no switch.
    if (alphabet == BkAlphabet::Cyrillic && !m_queue.IsRussian()) m_queue.Type({kBkRus, kKeyboardVector});
    if (alphabet == BkAlphabet::Latin && m_queue.IsRussian()) m_queue.Type({kBkLat, kKeyboardVector});
}

void CKeyboard::TypeText(std::u32string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        // A line ends in CR LF on some systems: one ВВОД.
        if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') continue;
        // A lone CR still gives ВВОД, while characters the BK cannot type are dropped silently.
        const std::optional<BkCharacter> typed = BkCharacterOf(text[i]);
        if (!typed) continue;
        SwitchAlphabet(typed->alphabet);
        m_queue.Type({typed->code, kKeyboardVector});
    }
}

void CKeyboard::KeyDown(CMotherboard& board, PcKey key, std::u32string_view text)
{
    if (key == PcKey::Pause) {
        board.RequestHaltTrap();  // the STOP key
        return;
    }
    // Only while the joystick is on: the key drives its port bit and types nothing.
    if (const uint16_t bit = JoystickBit(key); m_joystickEnabled && bit) {
        board.SetRegisterBits(CMotherboard::kRegParallelPort, bit);
        return;
    }
    // Modifiers reach the machine only through the next key: Shift picks the shifted column, and
    // Control picks the control vector or feeds NaturalKeyStroke.
    if (key == PcKey::Control) {
        m_controlHeld = true;
        return;
    }
    if (key == PcKey::Shift) {
        m_shiftHeld = true;
        return;
    }
    // A key already in m_down is the PC's auto-repeat of a held key.
    const bool repeat = std::ranges::find(m_down, key) != m_down.end();
    // With "Emulate BK Keyboard" the PC's auto-repeat of a held key types nothing.
    if (repeat && m_keyHeld) return;

    BkKeyStroke stroke{};
    // A switch code queued by SwitchAlphabet waits in the queue, so Press queues the stroke behind
    // it rather than delivering it first.
    if (m_natural) {
        const std::optional<NaturalStroke> natural = NaturalKeyStroke(key, text, m_controlHeld, m_shiftHeld);
        if (!natural) return;
        SwitchAlphabet(natural->alphabet);
        stroke = natural->stroke;
    } else {
        const int code = TranslateKey(key, m_shiftHeld);
        if (code < 0) return;
        // The mask keeps seven bits. For example, shifted F1 gives 0220 & 0177 = 020.
        stroke = {static_cast<uint8_t>(code & 0177), m_controlHeld ? kKeyboardControlVector : kKeyboardVector};
    }
    // A repeat is not added twice, so one KeyUp removes the key.
    if (!repeat) m_down.push_back(key);
    // Set after the first stroke, so later repeats return early above.
    if (m_emulateBkKeyboard) m_keyHeld = true;
    // The PcKey value identifies the stroke, so the matching Release can end it.
    m_queue.Press(board, stroke, static_cast<int>(key));
}

void CKeyboard::KeyUp(CMotherboard& board, PcKey key)
{
    // Pause acts only when pressed.
    if (key == PcKey::Pause) return;
    if (const uint16_t bit = JoystickBit(key); m_joystickEnabled && bit) {
        board.ClearRegisterBits(CMotherboard::kRegParallelPort, bit);
        return;
    }
    if (key == PcKey::Shift) {
        m_shiftHeld = false;
    } else if (key == PcKey::Control) {
        m_controlHeld = false;
    } else {
        std::erase(m_down, key);
        // Stays set while any other key is down, so releasing one key of two keeps the other's
        // repeats suppressed.
        m_keyHeld = !m_down.empty() && m_keyHeld;
        // Ends this key's stroke in the queue, which may then deliver the next waiting key.
        m_queue.Release(board, static_cast<int>(key));
    }
}

}  // namespace tervane
