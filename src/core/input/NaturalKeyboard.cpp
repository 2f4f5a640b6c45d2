#include "input/NaturalKeyboard.h"

#include "input/Keyboard.h"
#include "input/KeyboardPort.h"

namespace tervane {

namespace {

struct NamedKey {
    PcKey key;
    uint8_t code;
    uint16_t vector;
};

// Codes from 0200 up arrive through the second vector with the low seven bits.
constexpr NamedKey kNamedKeys[] = {
    {PcKey::Enter, 012, kKeyboardVector},          {PcKey::KeypadEnter, 012, kKeyboardVector},
    {PcKey::Backspace, 030, kKeyboardVector},      {PcKey::Tab, 011, kKeyboardVector},
    {PcKey::Escape, 003, kKeyboardVector},         {PcKey::Left, 010, kKeyboardVector},
    {PcKey::KeypadLeft, 010, kKeyboardVector},     {PcKey::Right, 031, kKeyboardVector},
    {PcKey::KeypadRight, 031, kKeyboardVector},    {PcKey::Up, 032, kKeyboardVector},
    {PcKey::KeypadUp, 032, kKeyboardVector},       {PcKey::Down, 033, kKeyboardVector},
    {PcKey::KeypadDown, 033, kKeyboardVector},     {PcKey::Insert, 023, kKeyboardVector},
    {PcKey::KeypadInsert, 023, kKeyboardVector},   {PcKey::Delete, 026, kKeyboardVector},
    {PcKey::KeypadDelete, 026, kKeyboardVector},   {PcKey::End, kBkRus, kKeyboardVector},
    {PcKey::KeypadEnd, kBkRus, kKeyboardVector},   {PcKey::Home, kBkLat, kKeyboardVector},
    {PcKey::KeypadHome, kBkLat, kKeyboardVector},  {PcKey::PageDown, 014, kKeyboardVector},
    {PcKey::KeypadPageDown, 014, kKeyboardVector}, {PcKey::F2, 001, kKeyboardControlVector},
    {PcKey::F3, 002, kKeyboardControlVector},      {PcKey::F4, 004, kKeyboardControlVector},
    {PcKey::F12, 020, kKeyboardControlVector},
};

bool IsLetter(PcKey key) { return key >= PcKey::A && key <= PcKey::Z; }

// The keys that type characters: letters, digits, signs and Space.
bool IsCharacterKey(PcKey key)
{
    return (key >= PcKey::A && key <= PcKey::Digit9) || (key >= PcKey::Semicolon && key <= PcKey::Key102) ||
           key == PcKey::Space;
}

char32_t LetterOf(PcKey key) { return U'A' + static_cast<char32_t>(static_cast<int>(key) - static_cast<int>(PcKey::A)); }

}  // namespace

std::optional<NaturalStroke> NaturalKeyStroke(PcKey key, std::u32string_view text, bool control, bool shift)
{
    for (const NamedKey& named : kNamedKeys) {
        if (named.key == key) return NaturalStroke{{named.code, named.vector}, BkAlphabet::Either};
    }
    if (control && shift) {
        // СУ with a letter: the control code of the letter, whatever the layout.
        if (!IsLetter(key)) return std::nullopt;
        return NaturalStroke{{static_cast<uint8_t>(LetterOf(key) & 037), kKeyboardVector}, BkAlphabet::Either};
    }
    // With Ctrl the window system gives control characters; АР2 takes the key's character.
    if (text.empty() && !(control && IsLetter(key))) {
        // No text from the window system (an input method kept it): the BK layout's character.
        if (!IsCharacterKey(key)) return std::nullopt;
        const auto code = static_cast<uint8_t>(TranslateKey(key, shift) & 0177);
        const BkAlphabet alphabet = BkCharacterOf(code) ? BkCharacterOf(code)->alphabet : BkAlphabet::Either;
        return NaturalStroke{{code, control ? kKeyboardControlVector : kKeyboardVector}, alphabet};
    }
    const char32_t character = control && IsLetter(key) ? LetterOf(key) : text.front();
    const std::optional<BkCharacter> typed = BkCharacterOf(character);
    if (!typed || typed->code < 040) return std::nullopt;
    return NaturalStroke{{typed->code, control ? kKeyboardControlVector : kKeyboardVector}, typed->alphabet};
}

}  // namespace tervane
