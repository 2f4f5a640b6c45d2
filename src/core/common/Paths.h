#pragma once

#include <string>
#include <string_view>

namespace tervane {

// Paths in configuration values and scripts may use '\' as the separator, as files written
// on Windows do; Tervane treats it as '/'.
std::string ToForwardSlashes(std::string_view path);

// The directory with its trailing separators folded into exactly one '/'.
std::string WithOneTrailingSlash(std::string_view directory);

// The directory part of a path with exactly one trailing '/'; empty when the path has none.
std::string DirectoryOfPath(std::string_view path);

// The path as it is when that file exists; otherwise a file of the same folder whose name
// matches without regard to case (names that the emulated machine asks for come in any
// case); otherwise the path unchanged.
std::string MatchFileIgnoringCase(const std::string& path);

// A name that the emulated machine gives, reduced to a plain file name that stays inside the
// folder it is joined to: only what follows the last '/' or '\\', without leading dots and
// without control characters. Empty when nothing is left.
std::string PlainFileName(std::string_view name);

}  // namespace tervane
