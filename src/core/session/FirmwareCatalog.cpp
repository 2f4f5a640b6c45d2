/*
 * Recognizes firmware dumps by their size and CRC-32 rather than by their file name. KnownDumps
 * holds the fixed table. ReadModuleCandidate loads only regular files whose size lies within the
 * module limits, and IdentifyDump checksums those bytes and looks them up in the table.
 */
#include "session/FirmwareCatalog.h"

#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "machine/RomModules.h"

namespace tervane {

std::span<const KnownDump> KnownDumps()
{
    // Being static, the table outlives every call, so the returned span never dangles.
    static constexpr KnownDump kDumps[] = {
        {kRomMonitor, "monit10.rom", "BK0010(01) monitor", 8192, 0x26C6E8A0},
        {kRomBasic1, "basic10_1.rom", "BASIC, first part", 8192, 0x5E3FF5DA},
        {kRomBasic2, "basic10_2.rom", "BASIC, second part", 8192, 0xEA63863C},
        {kRomBasic3, "basic10_3.rom", "BASIC, third part", 8064, 0x63F3DF2E},
        {kRomFocal, "focal.rom", "FOCAL", 8192, 0x717149B7},
        {kRomTests, "tests.rom", "built-in tests", 8064, 0x91AECB4D},
        {kRomFloppyDriver, "disk_327.rom", "floppy controller driver 327", 4096, 0xED8A43AE},
    };
    return kDumps;
}

uint32_t Crc32(std::span<const uint8_t> bytes)
{
    // Module files are a few kilobytes, well within zlib's length type.
    return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size())));
}

const KnownDump* IdentifyDump(std::span<const uint8_t> bytes)
{
    const uint32_t checksum = Crc32(bytes);
    for (const KnownDump& dump : KnownDumps()) {
        // Both the size and the checksum must match, and the first matching row wins; bytes
        // matching no row give nullptr.
        if (dump.size == bytes.size() && dump.crc32 == checksum) return &dump;
    }
    return nullptr;
}

std::optional<std::vector<uint8_t>> ReadModuleCandidate(const std::string& path)
{
    std::error_code error;
    // This also comes out false when the status cannot be read, so such paths give nothing.
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    const uintmax_t size = std::filesystem::file_size(path, error);
    // The size is checked before any byte is read, so an oversized file is never loaded into
    // memory.
    if (error || size < kRomModuleMinSize || size > kRomModuleMaxSize) return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    // A short read, such as from a file that shrank after its size was taken, gives nothing rather
    // than a partly filled buffer.
    if (file.gcount() != static_cast<std::streamsize>(size)) return std::nullopt;
    return bytes;
}

}  // namespace tervane
