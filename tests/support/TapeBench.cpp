/*
 * Drives an emulator session for tape tests. The constructor wires the recording host and an
 * immediate sound sink into the session, selects the emulated clock and both tape emulation flags
 * before building the machine, then runs 150 slices so the firmware can boot. Run, Type and
 * CallTapeRoutine all advance time one slice at a time.
 */
#include "support/TapeBench.h"

#include <gtest/gtest.h>

namespace tervane::test {

CTapeBench::CTapeBench(const CProgramHome& home, bool emulateTape, int variant)
    : m_session(home.Path(), m_host), m_sink(m_session.GetSettings().cpuSetsPerSecond, false)
{
    m_session.AttachSoundSink(&m_sink);
    m_session.UseEmulatedClock();
    m_session.GetSettings().emulateTapeLoad = emulateTape;
    m_session.GetSettings().emulateTapeSave = emulateTape;
    EXPECT_TRUE(m_session.BuildMachine(variant));
    Run(150);
}

void CTapeBench::Run(int slices)
{
    for (int i = 0; i < slices; ++i) m_session.RunSlice(false);
}

void CTapeBench::Type(const std::string& text)
{
    m_session.TypeText(text);
    // The loop gives up after 50 * 60 slices even if keys are still pending.
    for (int i = 0; i < 50 * 60 && m_session.IsTyping(); ++i) Run(1);
}

bool CTapeBench::CallTapeRoutine(uint8_t command, uint16_t address, uint16_t length, const char* name, int maxSlices)
{
    PrepareTapeRoutineCall(Machine(), command, address, length, name);
    for (int i = 0; i < maxSlices; ++i) {
        Run(1);
        // The check comes after every slice; kTapeCallEnd holds a branch to itself, so PC stays
        // there once the call returns.
        if (Machine().Cpu().GetReg(CCpu::kPC) == kTapeCallEnd) return true;
    }
    return false;
}

}  // namespace tervane::test
