#pragma once

#include <cstdint>
#include <optional>

namespace tervane {

// The BK's keyboard codes are seven bits wide and mean Latin or Cyrillic characters by the
// alphabet the keyboard is in (LAT or RUS, switched by the codes below). Digits, spaces and
// signs below 0100 are the same in both.
inline constexpr uint8_t kBkRus = 016;
inline constexpr uint8_t kBkLat = 017;
inline constexpr uint8_t kBkEnter = 012;

enum class BkAlphabet : uint8_t { Either, Latin, Cyrillic };

struct BkCharacter {
    uint8_t code;
    BkAlphabet alphabet;
    bool operator==(const BkCharacter&) const = default;
};

// The BK key code that types a Unicode character: printable ASCII as it is, the Russian
// letters by KOI-7 (Ё as Е), line ends as ВВОД and tab as ТАБ. Nothing for a character the
// BK cannot type.
std::optional<BkCharacter> BkCharacterOf(char32_t character);

// The KOI8-R code of a Russian letter of code page 1251 (0300..0377, А..я).
uint8_t Koi8OfCp1251Letter(uint8_t letter);

}  // namespace tervane
