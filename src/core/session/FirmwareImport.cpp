/*
 * Copies a firmware file the user picked to the path the locator expects for its module. The steps
 * run in a fixed order: the RomModuleProblem check, reading the bytes, identifying the dump,
 * settling the key, and writing. Every early return leaves imported false and a message naming the
 * source.
 */
#include "session/FirmwareImport.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "common/Files.h"
#include "machine/RomModules.h"
#include "session/FirmwareCatalog.h"
#include "session/RomModuleLocator.h"

namespace tervane {

FirmwareImport ImportFirmware(const CRomModuleLocator& locator, const std::string& source, const char* key)
{
    FirmwareImport result;
    // A problem reported here stops the import before any byte of the file is read.
    if (std::string problem = RomModuleProblem(source); !problem.empty()) {
        result.message = std::move(problem);
        return result;
    }
    const std::optional<std::vector<uint8_t>> bytes = ReadModuleCandidate(source);
    if (!bytes) {
        result.message = "The firmware file '" + source + "' could not be read.";
        return result;
    }
    const KnownDump* dump = IdentifyDump(*bytes);
    if (!key && !dump) {
        char checksum[16];
        // "%08X" always gives eight hex digits, such as "26C6E8A0"; with the terminator they fit
        // in 16 chars.
        std::snprintf(checksum, sizeof checksum, "%08X", Crc32(*bytes));
        result.message = "'" + source + "' is no firmware dump Tervane knows (CRC-32 " + checksum +
                         "); choose the module it is for and import it again.";
        return result;
    }
    // A given key with unidentified bytes is accepted; only a dump known to belong to another
    // module is refused.
    if (key && dump && std::strcmp(dump->key, key) != 0) {
        result.message = "'" + source + "' is the " + std::string(dump->description) + " dump, not the " + key + ".";
        return result;
    }
    // When no key is given, dump cannot be null here, because the check above returned in that
    // case.
    result.key = key ? key : dump->key;
    result.target = locator.ExpectedPath(result.key);
    std::error_code error;
    // Any failure to create the folder shows up below as a failed write.
    std::filesystem::create_directories(std::filesystem::path(result.target).parent_path(), error);
    const std::string_view content(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    // If the source already is the target file, it is not rewritten onto itself. Should equivalent
    // fail, for example because the target does not exist yet, it returns false and the file is
    // written.
    if (std::filesystem::equivalent(source, result.target, error) || WriteFileReplacing(result.target, content)) {
        result.imported = true;
        result.message = "'" + source + "' is now the " + result.key + " (" + result.target + ").";
    } else {
        result.message = "The " + std::string(result.key) + " could not be written to '" + result.target + "'.";
    }
    return result;
}

}  // namespace tervane
