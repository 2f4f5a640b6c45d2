/*
 * Locates test inputs. The source tree comes from the build-time TERVANE_SOURCE_DIR macro, and the
 * firmware and conformance folders sit beside it. MakeTempDir supplies unique temporary folders.
 */
#include "support/TestPaths.h"

#include <cstdlib>
#include <random>

namespace tervane::test {

std::filesystem::path SourceDir() { return TERVANE_SOURCE_DIR; }

std::filesystem::path RomDir()
{
    std::filesystem::path dir;
    // An unset or empty TERVANE_ROMS falls back to the shared folder.
    if (const char* env = std::getenv("TERVANE_ROMS"); env && *env) {
        dir = env;
    } else {
        dir = SourceDir().parent_path() / "shared" / "roms";
    }
    // The folder counts only if it holds monit10.rom.
    return std::filesystem::exists(dir / "monit10.rom") ? dir : std::filesystem::path();
}

std::filesystem::path ConformanceDir()
{
    return SourceDir().parent_path() / "shared" / "conformance";
}

std::filesystem::path MakeTempDir(const std::string& prefix)
{
    std::random_device random;
    for (;;) {
        auto dir = std::filesystem::temp_directory_path() /
                   (prefix + "-" + std::to_string(random()));
        // create_directory returns false when the name already exists, so the loop retries with a
        // new random number.
        if (std::filesystem::create_directory(dir)) return dir;
    }
}

}  // namespace tervane::test
