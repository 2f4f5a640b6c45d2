/*
 * Reads, builds and writes program files made of a 4-byte little-endian header (start address,
 * then data length) followed by the data, and copies a loaded program into machine memory. The
 * header is zero-filled first, so a short read leaves missing fields at zero.
 */
#include "files/ProgramFile.h"

#include <algorithm>

#include "common/Files.h"
#include "common/LittleEndian.h"
#include "machine/Motherboard.h"

namespace tervane {

std::optional<ProgramFile> ReadProgramFile(const std::string& path, ShortProgramFile shortFile)
{
    CRegularFileReader file;
    if (!file.Open(path)) return std::nullopt;
    uint8_t header[4] = {};
    // A file shorter than 4 bytes still yields address and length read partly as zero.
    bool whole = file.ReadAt(0, header, sizeof header) == sizeof header;
    ProgramFile program;
    program.address = GetLittleEndian<uint16_t>(header);
    program.data.resize(GetLittleEndian<uint16_t>(header + 2));
    // Skipped when the header was already short, leaving the data all zero. Otherwise a file whose
    // header says 10 bytes but holds only 6 is refused, or keeps 6 bytes plus 4 zeros when
    // padding.
    if (!program.data.empty()) whole = whole && file.ReadAt(sizeof header, program.data.data(), program.data.size()) == program.data.size();
    if (!whole && shortFile == ShortProgramFile::kRefuse) return std::nullopt;
    return program;
}

std::string EncodeProgramFile(const ProgramFile& program)
{
    // The length field has 16 bits, so at most 65535 bytes are stored and the rest is dropped.
    const size_t length = std::min<size_t>(program.data.size(), UINT16_MAX);
    std::string bytes;
    bytes.reserve(4 + length);
    AppendLittleEndian<uint16_t>(bytes, program.address);
    AppendLittleEndian<uint16_t>(bytes, static_cast<uint16_t>(length));
    bytes.append(program.data.begin(), program.data.begin() + static_cast<std::ptrdiff_t>(length));
    return bytes;
}

bool WriteProgramFile(const std::string& path, const ProgramFile& program, std::string* error)
{
    return WriteFileReplacing(path, EncodeProgramFile(program), error);
}

void CopyIntoMemory(const ProgramFile& program, CMotherboard& machine)
{
    uint16_t address = program.address;
    for (const uint8_t byte : program.data) machine.PokeByte(address++, byte);
}

}  // namespace tervane
