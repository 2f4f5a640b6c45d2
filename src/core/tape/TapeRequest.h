#pragma once

#include <string>

namespace tervane {

class CMotherboard;
class IHostDialogs;

// What the tape request handler needs to know and may change of the program's state.
struct TapeRequestContext {
    bool emulateLoad = false;
    bool emulateSave = false;
    bool useSavesDirectoryAsDefault = false;
    std::string* programDirectory = nullptr;  // a file dialog's folder becomes the new one
    std::string userSavesDirectory;
    std::string* pendingProgramName = nullptr;  // used once by the next load, then cleared
};

// What the caller has to do after the request.
struct TapeRequestOutcome {
    bool stopScript = false;       // a loaded file overwrote the stack
    bool releaseKeyboard = false;  // the host keyboard's Ctrl, Shift and held key count as released
};

// The monitor is about to enter its tape routine (0116076) with R1 pointing at the
// parameter block. With tape emulation on, a load or save is done here at once as a
// program file, the results are written where the routine would write them, and the
// processor returns to the routine's caller; otherwise the routine runs on its own.
TapeRequestOutcome HandleTapeRequest(CMotherboard& machine, TapeRequestContext& context, IHostDialogs& dialogs);

}  // namespace tervane
