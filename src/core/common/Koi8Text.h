#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tervane {

// The BK's names (on tape, on disk) in KOI-8 as UTF-8 text: the Latin half as it is, the
// Cyrillic letters and signs of the upper half as KOI8-R has them; control codes other
// than tab and line feed become spaces.
std::string Koi8ToUtf8(std::span<const uint8_t> text);

// UTF-8 text in the BK's KOI-8: ASCII as it is, Cyrillic letters and signs where KOI8-R
// has them. None when the text is no valid UTF-8 or holds a character KOI8-R lacks.
std::optional<std::string> Utf8ToKoi8(std::string_view text);

}  // namespace tervane
