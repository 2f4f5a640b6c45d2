#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tervane {

// Keys of the firmware modules in the configuration's "Rom modules" section.
inline constexpr const char* kRomMonitor = "Monitor";
inline constexpr const char* kRomBasic1 = "First Basic module";
inline constexpr const char* kRomBasic2 = "Second Basic module";
inline constexpr const char* kRomBasic3 = "Third Basic and registers module";
inline constexpr const char* kRomFocal = "Focal module";
inline constexpr const char* kRomTests = "Tests module";
inline constexpr const char* kRomFloppyDriver = "Floppy disk driver module";

// The sizes a module file may have: the BK's ROM chips hold 4 KiB (the floppy driver) or
// 8 KiB; anything else is not a dump of one.
inline constexpr uint64_t kRomModuleMinSize = 4096;
inline constexpr uint64_t kRomModuleMaxSize = 8192;

// Tells a machine where the file of each firmware module is.
class IRomLocator {
public:
    virtual ~IRomLocator() = default;
    virtual std::string ModulePath(const char* key) const = 0;
};

// Why the file at path cannot be a firmware module (it is missing, not a regular file,
// unreadable, or of a size no module has), as a sentence naming the file; empty when it
// can. Looks at the file's size before reading anything.
std::string RomModuleProblem(const std::string& path);

// Reads a module file whole into destination. A file longer than capacity is cut at the
// end of the space. Throws CExceptionFile ("Can't open file." and the path in quotes)
// when the file cannot be read, or a message naming the file and its size when the size
// is none a module has.
void LoadRomModule(const std::string& path, uint8_t* destination, size_t capacity);

}  // namespace tervane
