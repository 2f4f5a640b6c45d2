#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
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

// Where the bytes of a firmware module come from: a file, an image built into the
// program, or nowhere, when the module's socket stays empty and reads there trap.
struct RomModuleSource {
    enum class Kind { File, Image, Absent };

    static RomModuleSource FromFile(std::string path) { return {Kind::File, std::move(path), {}}; }
    static RomModuleSource FromImage(std::span<const uint8_t> bytes) { return {Kind::Image, {}, bytes}; }
    static RomModuleSource None() { return {Kind::Absent, {}, {}}; }

    Kind kind = Kind::Absent;
    std::string path;                // for a file
    std::span<const uint8_t> image;  // for an image, which outlives the machine
};

// Tells a machine where each firmware module comes from.
class IRomLocator {
public:
    virtual ~IRomLocator() = default;
    virtual RomModuleSource ModuleSource(const char* key) const = 0;
};

// Why the file at path cannot be a firmware module (it is missing, not a regular file,
// unreadable, or of a size no module has), as a sentence naming the file; empty when it
// can. Looks at the file's size before reading anything.
std::string RomModuleProblem(const std::string& path);

// Reads the module of that key whole from its source into destination; a module longer
// than capacity is cut at the end of the space. Throws CExceptionFile when a file cannot
// be read ("Can't open file." and the path in quotes), when its size is none a module has
// (a message naming the file and its size), or when the module has no source.
void LoadRomModule(const RomModuleSource& source, const char* key, uint8_t* destination, size_t capacity);

}  // namespace tervane
