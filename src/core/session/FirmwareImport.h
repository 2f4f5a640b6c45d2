#pragma once

#include <string>

namespace tervane {

class CRomModuleLocator;

struct FirmwareImport {
    bool imported = false;
    const char* key = "";  // the module the file was taken for
    std::string target;    // where it was copied
    std::string message;   // what was done, or why not, naming the file
};

// Takes a firmware file the user picked into the program directory: it must be a known
// dump (told by its checksum) or, when a module key is given, any file of a module's size
// that is not a known dump of another module. It is copied, whole or not at all, under
// the name the configuration gives the module, replacing what was there.
FirmwareImport ImportFirmware(const CRomModuleLocator& locator, const std::string& source, const char* key = nullptr);

}  // namespace tervane
