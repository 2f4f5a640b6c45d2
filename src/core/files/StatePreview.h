#pragma once

#include <optional>
#include <string>

#include "video/Picture.h"

namespace tervane {

// What the Load State dialog shows of a memory state file before it is loaded: its
// machine variant and the screen picture stored in it.
struct StatePreview {
    int variant = 0;
    std::optional<RgbPicture> picture;  // none when the file keeps no whole picture
};

// Reads the preview of a memory state file: nothing when it cannot be opened, is no state
// file or is of a revision older than the one that stores pictures. Only what the file
// holds is ever allocated, whatever its chunk sizes claim.
std::optional<StatePreview> ReadStatePreview(const std::string& path);

}  // namespace tervane
