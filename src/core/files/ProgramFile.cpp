#include "files/ProgramFile.h"

#include <fstream>
#include <iterator>

#include "machine/Motherboard.h"

namespace tervane {

std::optional<ProgramFile> ReadProgramFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    uint8_t header[4];
    if (!file.read(reinterpret_cast<char*>(header), sizeof header)) return std::nullopt;
    ProgramFile program;
    program.address = static_cast<uint16_t>(header[0] | header[1] << 8);
    const size_t length = static_cast<size_t>(header[2] | header[3] << 8);
    program.data.resize(length);
    if (length != 0 && !file.read(reinterpret_cast<char*>(program.data.data()), static_cast<std::streamsize>(length)))
        return std::nullopt;
    return program;
}

void CopyIntoMemory(const ProgramFile& program, CMotherboard& machine)
{
    uint16_t address = program.address;
    for (const uint8_t byte : program.data) machine.PokeByte(address++, byte);
}

}  // namespace tervane
