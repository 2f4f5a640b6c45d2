#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tervane {

// The text of a --type option as the machine's keyboard takes it: C escapes (\n \t \\ and
// \NNN octal) resolved, then UTF-8 Cyrillic turned into code page 1251, the code page of
// script files. Empty when an escape is malformed. Characters that code page 1251 lacks
// become '?'; bytes that are not UTF-8 are kept as they are.
std::optional<std::string> DecodeTypedText(std::string_view argument);

}  // namespace tervane
