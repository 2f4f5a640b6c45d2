#include "input/Keyboard.h"

#include "input/VirtualKeys.h"
#include "machine/Motherboard.h"

namespace tervane {

namespace {

// The bit of the parallel port that a keypad key (Num Lock off) holds while the joystick
// is on; 0 for every other key.
uint16_t JoystickBit(int virtualKey)
{
    switch (virtualKey) {
    case vk::kHome: return 01;
    case vk::kEnd: return 02;
    case vk::kPageUp: return 04;
    case vk::kPageDown: return 010;
    case vk::kRight: return 020;
    case vk::kClear: return 040;
    case vk::kLeft: return 01000;
    case vk::kUp: return 02000;
    default: return 0;
    }
}

// The cursor and editing keys of the PC's separate block.
int TranslateExtendedKey(int virtualKey)
{
    switch (virtualKey) {
    case vk::kEnd: return 016;  // RUS
    case vk::kHome: return 017;  // LAT
    case vk::kLeft: return 010;
    case vk::kUp: return 032;
    case vk::kRight: return 031;
    case vk::kDown: return 033;
    case vk::kInsert: return 023;
    case vk::kDelete: return 014;
    default: return -1;
    }
}

// Keys whose code does not follow the shift rule.
int TranslateFixedKey(int virtualKey, bool shift)
{
    switch (virtualKey) {
    case vk::kBack: return 030;
    case vk::kReturn: return 012;
    case vk::kEscape: return 03;
    case vk::kInsert: return 027;  // keypad 0, Num Lock off
    case vk::kDelete: return 026;  // keypad point, Num Lock off
    case vk::kSemicolon:
    case ';': return shift ? ':' : ';';
    case vk::kEquals:
    case '+': return shift ? '*' : '+';
    default: return -1;
    }
}

// The character of a key below 0x80 or of a punctuation key; -1 for the other keys of
// 0x80 and above. Space and the keys below 0x80 are their own character.
int KeyCharacter(int virtualKey)
{
    if (virtualKey >= vk::kComma && virtualKey <= vk::kSlash) return ',' + (virtualKey - vk::kComma);
    if (virtualKey >= vk::kLeftBracket && virtualKey <= vk::kQuote) return '[' + (virtualKey - vk::kLeftBracket);
    if (virtualKey < 0x80) return virtualKey;
    return -1;
}

int ApplyShift(int character)
{
    if (character >= ',' && character <= '/') return character + 020;
    if (character >= '0' && character <= '9') return character - 020;
    return character + 040;
}

}  // namespace

int TranslateVirtualKey(int virtualKey, bool shift, bool extended)
{
    if (extended) {
        if (const int code = TranslateExtendedKey(virtualKey); code >= 0) return code;
    }
    if (const int code = TranslateFixedKey(virtualKey, shift); code >= 0) return code;
    if (const int character = KeyCharacter(virtualKey); character >= 0)
        return shift ? ApplyShift(character) : character;

    const int value = virtualKey - (shift ? 0x60 : 0x80);
    if (value < 0xC0) return value;
    return value <= 0x151 ? value + 0x20 : value - 0x20;
}

void CKeyboard::KeyDown(CMotherboard& board, int virtualKey, bool extended)
{
    if (virtualKey == vk::kPause) {
        board.RequestHaltTrap();  // the STOP key
        return;
    }
    if (const uint16_t bit = JoystickBit(virtualKey); m_joystickEnabled && !extended && bit) {
        board.SetRegisterBits(CMotherboard::kRegParallelPort, bit);
        return;
    }
    if (virtualKey == vk::kControl) {
        m_controlHeld = true;
        return;
    }
    if (virtualKey == vk::kShift) {
        m_shiftHeld = true;
        return;
    }
    if (m_keyHeld) return;
    if (m_emulateBkKeyboard) m_keyHeld = true;
    PressMachineKey(board, TranslateVirtualKey(virtualKey, m_shiftHeld, extended),
                    m_controlHeld ? kKeyboardControlVector : kKeyboardVector);
}

void CKeyboard::KeyUp(CMotherboard& board, int virtualKey, bool extended)
{
    if (virtualKey == vk::kPause) return;
    if (const uint16_t bit = JoystickBit(virtualKey); m_joystickEnabled && !extended && bit) {
        board.ClearRegisterBits(CMotherboard::kRegParallelPort, bit);
        return;
    }
    if (virtualKey == vk::kShift) {
        m_shiftHeld = false;
    } else if (virtualKey == vk::kControl) {
        m_controlHeld = false;
    } else {
        m_keyHeld = false;
        ReleaseMachineKey(board);
    }
}

}  // namespace tervane
