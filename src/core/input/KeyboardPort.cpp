/*
 * Drives the BK's keyboard registers: a press sets the ready bit, stores the code's low seven
 * bits, clears the key-up bit and requests the interrupt; a release sets key-up again.
 */
#include "input/KeyboardPort.h"

#include "machine/Motherboard.h"

namespace tervane {

void PressMachineKey(CMotherboard& board, int code, uint16_t vector)
{
    board.SetRegisterBits(CMotherboard::kRegKeyboardStatus, CMotherboard::kKeyReady);
    board.PokeWord(CMotherboard::kRegKeyboardData, static_cast<uint16_t>(code & 0177));
    board.ClearRegisterBits(CMotherboard::kRegSystem, CMotherboard::kSystemKeyUp);
    board.RequestKeyboardInterrupt(vector);
}

void ReleaseMachineKey(CMotherboard& board)
{
    board.SetRegisterBits(CMotherboard::kRegSystem, CMotherboard::kSystemKeyUp);
}

}  // namespace tervane
