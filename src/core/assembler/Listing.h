#pragma once

#include <string>

#include "assembler/Assembler.h"

namespace tervane {

// A number in octal with leading zeros, as the listing and the assembler's messages show
// words (six digits) and bytes (three).
std::string OctalDigits(unsigned value, int digits = 6);

// The assembly listing: each source line with its number, its location and the words
// (six octal digits) and bytes (three) it produced, three to a row; each fault under its
// line; each file's lines under its name when there are several; then the symbols and
// their values.
std::string FormatAssemblyListing(const AssemblyResult& result);

}  // namespace tervane
