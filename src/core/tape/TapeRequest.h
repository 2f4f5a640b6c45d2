#pragma once

#include <optional>
#include <string>

namespace tervane {

class CMotherboard;
class IHostDialogs;

// What the tape request handler needs to know of the program's state.
struct TapeRequestContext {
    bool emulateLoad = false;
    // With emulation off, a load by a name whose program file is there is done as with it
    // on, and any other load is left to the routine: Tervane's free monitor loads programs
    // by name without a tape, and still reads one.
    bool loadProgramsThatAreThere = false;
    bool emulateSave = false;
    bool useSavesDirectoryAsDefault = false;
    std::string programsDirectory;   // where loads look and file dialogs open
    std::string userSavesDirectory;  // where named saves go
    std::string pendingProgramName;  // loaded in place of the name the machine asks for
};

// What the request changed, for the caller to apply.
struct TapeRequestOutcome {
    bool stopScript = false;         // a loaded file overwrote the stack
    bool releaseKeyboard = false;    // the host keyboard's Ctrl, Shift and held key count as released
    bool pendingNameUsed = false;    // the pending program name was taken and is cleared
    std::optional<std::string> programsDirectory;  // a file dialog's folder, the new programs directory
};

// The monitor is about to enter its tape routine (0116076) with R1 pointing at the
// parameter block. With tape emulation on, a load or save is done here at once as a
// program file, the results are written where the routine would write them, and the
// processor returns to the routine's caller; otherwise the routine runs on its own.
TapeRequestOutcome HandleTapeRequest(CMotherboard& machine, const TapeRequestContext& context, IHostDialogs& dialogs);

}  // namespace tervane
