#pragma once

#include <string_view>

namespace tervane {

// Compares ASCII letters without regard to case, as the configuration file's keys and
// file extensions are compared.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// Whether the text ends in the suffix, without regard to case (".WAV" ends in ".wav").
bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix);

}  // namespace tervane
