#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tervane {

class CMotherboard;

// A program file (.bin): the contents of one tape record, placed at its start address.
// On disk: u16 start address, u16 length, then the bytes, little-endian. Every reader and
// writer of program files goes through here.
struct ProgramFile {
    uint16_t address = 0;
    std::vector<uint8_t> data;
};

// How a file that holds fewer bytes than its header says is read.
enum class ShortProgramFile {
    kRefuse,        // not a program file
    kPadWithZeros,  // the counts are taken as they stand; what is missing reads as zero
};

// Reads a program file; empty when it cannot be opened, or when it is short and short
// files are refused.
std::optional<ProgramFile> ReadProgramFile(const std::string& path,
                                           ShortProgramFile shortFile = ShortProgramFile::kRefuse);

// The file's bytes; a program longer than 0177777 bytes is cut to that length.
std::string EncodeProgramFile(const ProgramFile& program);
// Writes the program file; an existing file is replaced only by a complete new one. On
// failure the cause goes to *error.
bool WriteProgramFile(const std::string& path, const ProgramFile& program, std::string* error = nullptr);

// Copies the program into the machine's memory at its address, with no side effects
// (the address wraps at the top of the address space).
void CopyIntoMemory(const ProgramFile& program, CMotherboard& machine);

}  // namespace tervane
