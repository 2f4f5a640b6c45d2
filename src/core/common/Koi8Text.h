#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tervane {

// The BK's names (on tape, on disk) in KOI-8 as UTF-8 text: the Latin half as it is, the
// Cyrillic letters and signs of the upper half as KOI8-R has them; control codes other
// than tab and line feed become spaces.
std::string Koi8ToUtf8(std::span<const uint8_t> text);

}  // namespace tervane
