#pragma once

// The program's user-visible texts, keyed by their resource numbers.

namespace tervane {

enum StringId : int {
    IDS_CANT_OPEN_FILE = 61206,
    IDS_ACCESS_VIOLATION = 61344,
    IDS_INTERNAL_ERROR = 61345,
};

// The text for an id; an unknown id gives an empty text.
const char* LoadString(int id);

}  // namespace tervane
