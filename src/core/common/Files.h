#pragma once

#include <string>
#include <string_view>

namespace tervane {

// Replaces the whole file with content through a new file renamed over it, keeping the old
// file's permissions; a link is followed, not replaced. False when anything fails, with the
// old file left as it was: a save that fails never loses what was saved before.
bool WriteFileReplacing(const std::string& path, std::string_view content);

}  // namespace tervane
