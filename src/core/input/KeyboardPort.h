#pragma once

#include <cstdint>

namespace tervane {

class CMotherboard;

// Keyboard interrupt vectors of the BK: an ordinary key, and a key pressed with AR2
// (the PC's Ctrl).
inline constexpr uint16_t kKeyboardVector = 060;
inline constexpr uint16_t kKeyboardControlVector = 0274;

// Presses a key of the BK the way its keyboard does: the code is ready in 0177660, its low
// seven bits are in 0177662, the key is down in 0177716, and the interrupt is requested.
void PressMachineKey(CMotherboard& board, int code, uint16_t vector);

// Marks no key as down in 0177716.
void ReleaseMachineKey(CMotherboard& board);

}  // namespace tervane
