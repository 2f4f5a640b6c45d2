#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "input/BkCharacters.h"
#include "input/KeyQueue.h"
#include "input/KeyboardPort.h"
#include "input/PcKey.h"

namespace tervane {

class CMotherboard;

// The BK's code for a PC key, with Shift held or not; only the low seven bits reach the
// machine. -1 for a value outside PcKey.
int TranslateKey(PcKey key, bool shift);

// The PC keyboard as the BK's keyboard and joystick. Key presses become key codes of the
// machine, by the natural keyboard (the character the key types on the user's layout) or
// by the BK layout (each key at its place on a BK keyboard, TranslateKey); either way they
// pass the type-ahead queue. Keypad keys (Num Lock off) can act as the joystick on the
// parallel port; Pause is the STOP key.
class CKeyboard {
public:
    void SetNaturalKeyboard(bool on) { m_natural = on; }
    bool IsNaturalKeyboard() const { return m_natural; }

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
    void ReleaseAll();

    // text is what the key types on the user's layout, which the natural keyboard types.
    void KeyDown(CMotherboard& board, PcKey key, std::u32string_view text = {});
    void KeyUp(CMotherboard& board, PcKey key);
    // Types text (pasted, say) through the queue after the keys waiting there, switching
    // between РУС and ЛАТ as its letters need; characters the BK lacks are left out.
    void TypeText(std::u32string_view text);
    // One step of the type-ahead queue, once per emulation slice.
    void Step(CMotherboard& board) { m_queue.Step(board); }
    bool IsQueueIdle() const { return m_queue.IsIdle(); }
    // A new machine: nothing waits for it, and its keyboard starts in ЛАТ.
    void ClearQueue();

private:
    // The РУС or ЛАТ key first when the character needs the other alphabet.
    void SwitchAlphabet(BkAlphabet alphabet);

    bool m_natural = false;
    CKeyQueue m_queue;
    std::vector<PcKey> m_down;  // keys down now, to tell the PC's auto-repeat
    bool m_emulateBkKeyboard = true;
    bool m_joystickEnabled = true;
    bool m_controlHeld = false;
    bool m_shiftHeld = false;
    bool m_keyHeld = false;
};

}  // namespace tervane
