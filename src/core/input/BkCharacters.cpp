/*
 * Maps Unicode characters to BK key codes, each with the alphabet the keyboard must be in. Line
 * ends, tab and printable ASCII map by value. Russian letters go through a table indexed by code
 * page 1251 position, and the result is cut to seven bits.
 */
#include "input/BkCharacters.h"

namespace tervane {

namespace {

// KOI8-R codes of the Russian letters of code page 1251, А..Я then а..я (0300..0377).
constexpr uint8_t kKoi8OfCp1251Letters[64] = {
    0xE1, 0xE2, 0xF7, 0xE7, 0xE4, 0xE5, 0xF6, 0xFA, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF, 0xF0,
    0xF2, 0xF3, 0xF4, 0xF5, 0xE6, 0xE8, 0xE3, 0xFE, 0xFB, 0xFD, 0xFF, 0xF9, 0xF8, 0xFC, 0xE0, 0xF1,
    0xC1, 0xC2, 0xD7, 0xC7, 0xC4, 0xC5, 0xD6, 0xDA, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF, 0xD0,
    0xD2, 0xD3, 0xD4, 0xD5, 0xC6, 0xC8, 0xC3, 0xDE, 0xDB, 0xDD, 0xDF, 0xD9, 0xD8, 0xDC, 0xC0, 0xD1,
};

constexpr char32_t kCapitalA = U'\u0410';
constexpr char32_t kSmallYa = U'\u044F';
constexpr char32_t kCapitalYo = U'\u0401';
constexpr char32_t kSmallYo = U'\u0451';
constexpr char32_t kCapitalIe = U'\u0415';
constexpr char32_t kSmallIe = U'\u0435';

}  // namespace

// The mask keeps the index in 0..63 for any byte. For example, 0300 gives row 0 and 0377 gives row
// 077.
uint8_t Koi8OfCp1251Letter(uint8_t letter) { return kKoi8OfCp1251Letters[(letter - 0300) & 077]; }

std::optional<BkCharacter> BkCharacterOf(char32_t character)
{
    if (character == U'\n' || character == U'\r') return BkCharacter{kBkEnter, BkAlphabet::Either};
    if (character == U'\t') return BkCharacter{011, BkAlphabet::Either};
    // Codes 040..077 mean the same in both alphabets, so they need no РУС or ЛАТ switch. 0177 and
    // control characters other than line ends and tab fall through to nothing.
    if (character >= 040 && character < 0100) return BkCharacter{static_cast<uint8_t>(character), BkAlphabet::Either};
    if (character >= 0100 && character < 0177) return BkCharacter{static_cast<uint8_t>(character), BkAlphabet::Latin};
    // Ё and ё lie outside the contiguous range А..я, so they are turned into Е and е before the
    // range test.
    if (character == kCapitalYo) character = kCapitalIe;
    if (character == kSmallYo) character = kSmallIe;
    if (character >= kCapitalA && character <= kSmallYa) {
        // Unicode А..я run in the same order as code page 1251 0300..0377. For example, U+0411
        // gives 0301, row 1.
        const auto cp1251 = static_cast<uint8_t>(0300 + (character - kCapitalA));
        // Clearing bit 7 leaves the seven-bit code, and the Cyrillic alphabet tells the BK how to
        // read it.
        return BkCharacter{static_cast<uint8_t>(Koi8OfCp1251Letter(cp1251) & 0177), BkAlphabet::Cyrillic};
    }
    return std::nullopt;
}

}  // namespace tervane
