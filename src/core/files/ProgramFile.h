#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tervane {

class CMotherboard;

// A program file (.bin): the contents of one tape record, placed at its start address.
// On disk: u16 start address, u16 length, then the bytes, little-endian.
struct ProgramFile {
    uint16_t address = 0;
    std::vector<uint8_t> data;
};

// Reads a program file; empty when it cannot be read or holds fewer bytes than it says.
std::optional<ProgramFile> ReadProgramFile(const std::string& path);

// Copies the program into the machine's memory at its address, with no side effects
// (the address wraps at the top of the address space).
void CopyIntoMemory(const ProgramFile& program, CMotherboard& machine);

}  // namespace tervane
