#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "floppy/FloppyController.h"
#include "machine/Cpu.h"
#include "machine/Motherboard.h"
#include "support/TestMachine.h"
#include "variants/MotherboardFdd.h"

namespace tervane::test {

// Where the call below puts its code, parameter block and sector buffer.
inline constexpr uint16_t kDiskCallCode = 01000;
inline constexpr uint16_t kDiskCallBlock = 02000;
inline constexpr uint16_t kDiskCallBuffer = 03000;

// Calls the floppy driver's sector routine as a disk operating system does:
// MOV #block, R3; JSR PC, @#160372; BR . — and runs until the call has returned. count is
// in words, negative for a write. Returns the result code at 052.
inline uint16_t CallDiskRoutine(CMotherboard& board, uint8_t drive, int16_t count, uint8_t track, uint8_t side,
                                uint8_t sector)
{
    constexpr uint16_t kDone = kDiskCallCode + 010;  // the BR . after the call
    for (int offset = 0; offset < CFloppyController::kBlockWords * 2; offset += 2)
        board.PokeWord(kDiskCallBlock + offset, 0);
    board.PokeWord(kDiskCallBlock + CFloppyController::kBlockBuffer, kDiskCallBuffer);
    board.PokeWord(kDiskCallBlock + CFloppyController::kBlockWordCount, static_cast<uint16_t>(count));
    board.PokeWord(kDiskCallBlock + CFloppyController::kBlockSide, static_cast<uint16_t>(side | track << 8));
    board.PokeWord(kDiskCallBlock + CFloppyController::kBlockDrive, static_cast<uint16_t>(drive | sector << 8));
    board.PokeWord(kDiskCallBlock + CFloppyController::kBlockSectorsPerTrack, 10);
    LoadWords(board, kDiskCallCode, {012703, kDiskCallBlock, 004737, CMotherboardFdd::kDiskRoutineAddress, 000777});
    board.PokeWord(CFloppyController::kResultAddress, 0177777);

    board.Cpu().SetReg(CCpu::kSP, 0700);
    board.Cpu().SetReg(CCpu::kPC, kDiskCallCode);
    board.SetPSW(0340);
    for (int i = 0; i < 10 && board.Cpu().GetReg(CCpu::kPC) != kDone; ++i) board.Step();
    EXPECT_EQ(Oct(board.Cpu().GetReg(CCpu::kPC)), Oct(kDone)) << "the call did not return";
    EXPECT_EQ(Oct(board.Cpu().GetReg(CCpu::kSP)), Oct(0700));
    return board.PeekWord(CFloppyController::kResultAddress);
}

}  // namespace tervane::test
