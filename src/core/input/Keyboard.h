#pragma once

#include <cstdint>

#include "input/KeyboardPort.h"
#include "input/PcKey.h"

namespace tervane {

class CMotherboard;

// The BK's code for a PC key, with Shift held or not; only the low seven bits reach the
// machine. -1 for a value outside PcKey.
int TranslateKey(PcKey key, bool shift);

// The PC keyboard as the BK's keyboard and joystick. Key presses become key codes of the
// machine; keypad keys (Num Lock off) can act as the joystick on the parallel port; Pause
// is the STOP key.
class CKeyboard {
public:
    // With "Emulate BK Keyboard" on, a held key gives one code and the PC's auto-repeat is
    // ignored until the key is released.
    void SetEmulateBkKeyboard(bool on) { m_emulateBkKeyboard = on; }
    bool EmulatesBkKeyboard() const { return m_emulateBkKeyboard; }
    void SetJoystickEnabled(bool on) { m_joystickEnabled = on; }
    bool IsJoystickEnabled() const { return m_joystickEnabled; }

    bool IsControlHeld() const { return m_controlHeld; }
    bool IsShiftHeld() const { return m_shiftHeld; }
    bool IsKeyHeld() const { return m_keyHeld; }
    void SetHeld(bool control, bool shift, bool key)
    {
        m_controlHeld = control;
        m_shiftHeld = shift;
        m_keyHeld = key;
    }

    // Ctrl, Shift and a held key all count as released (after a tape operation).
    void ReleaseAll() { m_controlHeld = m_shiftHeld = m_keyHeld = false; }

    void KeyDown(CMotherboard& board, PcKey key);
    void KeyUp(CMotherboard& board, PcKey key);

private:
    bool m_emulateBkKeyboard = true;
    bool m_joystickEnabled = true;
    bool m_controlHeld = false;
    bool m_shiftHeld = false;
    bool m_keyHeld = false;
};

}  // namespace tervane
