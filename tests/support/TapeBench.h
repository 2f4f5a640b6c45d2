#pragma once

#include <cstdint>
#include <string>

#include "session/EmulatorSession.h"
#include "sound/SoundSinks.h"
#include "support/ProgramHome.h"
#include "support/TestMachine.h"

namespace tervane::test {

// A session with the firmware booted (BASIC unless told otherwise), the emulated clock,
// a sound output that takes blocks at once, and both tape emulations on or off.
class CTapeBench {
public:
    explicit CTapeBench(const CProgramHome& home, bool emulateTape = false, int variant = 1);

    CEmulatorSession& Session() { return m_session; }
    CMotherboard& Machine() { return *m_session.Machine(); }
    void Run(int slices);
    // Types the text as a script does and runs until the machine has taken every key.
    void Type(const std::string& text);
    // Calls the monitor's tape routine (EMT 36) for the block at kTapeCallBlock and runs until
    // the program reaches its closing branch or the time runs out; true when it got there.
    bool CallTapeRoutine(uint8_t command, uint16_t address, uint16_t length, const char* name, int maxSlices);

private:
    CRecordingHost m_host;
    CEmulatorSession m_session;
    CImmediateSoundSink m_sink;
};

}  // namespace tervane::test
