/*
 * A fixed table of texts looked up by resource id; LoadString scans it in order, so the first
 * entry with an id wins, and gives an empty string for an id it lacks.
 */
#include "common/Strings.h"

namespace tervane {

namespace {

struct StringEntry {
    int id;
    const char* text;
};

constexpr StringEntry kStrings[] = {
    {IDR_MAINFRAME, "Tervane for Window 9x/ME/2000/XP"},
    {IDS_CANT_OPEN_FILE, "Can't open file."},
    {IDS_ACCESS_VIOLATION,
     "Access violation at address: %06o.\n"
     "Wrong instruction at address: %06o.\n"
     "Possible reason: \"%s\".\n"
     "Continue running?          "},
    {IDS_INTERNAL_ERROR, "Possible internal emulator error. Emulator stopped.      "},
};

}  // namespace

const char* LoadString(int id)
{
    for (const StringEntry& entry : kStrings) {
        if (entry.id == id) return entry.text;
    }
    return "";
}

}  // namespace tervane
