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

// Tells a machine where the file of each firmware module is.
class IRomLocator {
public:
    virtual ~IRomLocator() = default;
    virtual std::string ModulePath(const char* key) const = 0;
};

// Reads a module file whole into destination. A file longer than capacity is cut at the
// end of the space. Throws CExceptionFile ("Can't open file." and the path in quotes)
// when the file cannot be read.
void LoadRomModule(const std::string& path, uint8_t* destination, size_t capacity);

}  // namespace tervane
