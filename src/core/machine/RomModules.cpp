#include "machine/RomModules.h"

#include <filesystem>
#include <fstream>

#include "common/Strings.h"
#include "machine/Exceptions.h"

namespace tervane {

void LoadRomModule(const std::string& path, uint8_t* destination, size_t capacity)
{
    std::error_code error;
    std::ifstream file;
    if (std::filesystem::is_regular_file(path, error)) file.open(path, std::ios::binary);
    if (!file.is_open()) throw CExceptionFile(std::string(kTextCantOpenFile) + "'" + path + "'");
    // A module longer than its space is cut at the end of the space.
    file.read(reinterpret_cast<char*>(destination), static_cast<std::streamsize>(capacity));
    if (file.bad()) throw CExceptionFile(std::string(kTextCantOpenFile) + "'" + path + "'");
}

}  // namespace tervane
