#pragma once

#include <filesystem>
#include <string>

namespace tervane::test {

// The project's source tree.
std::filesystem::path SourceDir();

// The folder with the machine's firmware images: $TERVANE_ROMS, else ../shared/roms
// beside the project. Empty when neither holds the monitor image.
std::filesystem::path RomDir();

// The folder with the conformance programs and pictures (../shared/conformance).
std::filesystem::path ConformanceDir();

// A fresh empty folder for one test, removed by the caller or left in the temp dir.
std::filesystem::path MakeTempDir(const std::string& prefix);

}  // namespace tervane::test

// Skips the current test with a clear message when the firmware images are absent.
#define TERVANE_REQUIRE_ROMS()                                                              \
    do {                                                                                    \
        if (::tervane::test::RomDir().empty())                                              \
            GTEST_SKIP() << "BK firmware not found: set TERVANE_ROMS or provide ../shared/roms"; \
    } while (0)
