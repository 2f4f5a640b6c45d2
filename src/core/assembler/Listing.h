#pragma once

#include <string>

#include "assembler/Assembler.h"

namespace tervane {

// The assembly listing: each source line with its number, its location and the words
// (six octal digits) and bytes (three) it produced, three to a row; each fault under its
// line; then the symbols and their values.
std::string FormatAssemblyListing(const AssemblyResult& result);

}  // namespace tervane
