/*
 * Presents a key to the machine by changing stored keyboard and system register values through
 * PeekWord and PokeWord, which skip register side effects; a press also queues a keyboard
 * interrupt.
 */
#include "machine/KeyboardPort.h"

#include "machine/Motherboard.h"

namespace tervane {

void SetRegisterBits(CMotherboard& board, uint16_t address, uint16_t bits)
{
    board.PokeWord(address, static_cast<uint16_t>(board.PeekWord(address) | bits));
}

void ClearRegisterBits(CMotherboard& board, uint16_t address, uint16_t bits)
{
    board.PokeWord(address, static_cast<uint16_t>(board.PeekWord(address) & ~bits));
}

void PressMachineKey(CMotherboard& board, int code, uint16_t vector)
{
    SetRegisterBits(board, CMotherboard::kRegKeyboardStatus, CMotherboard::kKeyReady);
    // Only the low seven bits of the code are kept: code 0301 is stored as 0101.
    board.PokeWord(CMotherboard::kRegKeyboardData, static_cast<uint16_t>(code & 0177));
    ClearRegisterBits(board, CMotherboard::kRegSystem, CMotherboard::kSystemKeyUp);
    board.RequestKeyboardInterrupt(vector);
}

void ReleaseMachineKey(CMotherboard& board)
{
    SetRegisterBits(board, CMotherboard::kRegSystem, CMotherboard::kSystemKeyUp);
}

}  // namespace tervane
