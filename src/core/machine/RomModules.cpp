/*
 * Checks firmware module files and loads module bytes into machine memory. RomModuleProblem checks
 * a path by its file type and size without reading it. LoadRomModule branches on the source kind:
 * it copies a built-in image directly, or checks a file and then reads it. Each failure it detects
 * becomes a CExceptionFile with a readable message.
 */
#include "machine/RomModules.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "common/Strings.h"
#include "machine/Exceptions.h"

namespace tervane {

namespace {

std::string CantOpen(const std::string& path) { return std::string(kTextCantOpenFile) + "'" + path + "'"; }

}  // namespace

std::string RomModuleProblem(const std::string& path)
{
    std::error_code error;
    // The error_code overloads do not throw, so a missing path and a directory both end in the
    // same can't-open message.
    if (!std::filesystem::is_regular_file(path, error)) return CantOpen(path);
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return CantOpen(path);
    // E.g. a 2048-byte file gives "... is 2048 bytes long; a firmware module is 4096 to 8192
    // bytes."
    if (size < kRomModuleMinSize || size > kRomModuleMaxSize)
        return "The firmware file '" + path + "' is " + std::to_string(size) + " bytes long; a firmware module is " +
               std::to_string(kRomModuleMinSize) + " to " + std::to_string(kRomModuleMaxSize) + " bytes.";
    return {};
}

void LoadRomModule(const RomModuleSource& source, const char* key, uint8_t* destination, size_t capacity)
{
    if (source.kind == RomModuleSource::Kind::Absent)
        throw CExceptionFile(std::string("The ") + key + " is not installed.");
    if (source.kind == RomModuleSource::Kind::Image) {
        // An image is copied only up to capacity; a shorter image leaves the rest of destination
        // as it was.
        std::memcpy(destination, source.image.data(), std::min(source.image.size(), capacity));
        return;
    }
    const std::string& path = source.path;
    if (std::string problem = RomModuleProblem(path); !problem.empty()) throw CExceptionFile(std::move(problem));
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) throw CExceptionFile(CantOpen(path));
    // A module longer than its space is cut at the end of the space.
    file.read(reinterpret_cast<char*>(destination), static_cast<std::streamsize>(capacity));
    // Only bad() counts as failure: a file shorter than capacity sets eof and fail, which is the
    // normal case because the read asks for the whole capacity.
    if (file.bad()) throw CExceptionFile(CantOpen(path));
}

}  // namespace tervane
