/*
 * Builds a throwaway program directory. The constructor makes a fresh temporary folder, writes
 * each default file (creating its subfolders), adds the empty working folders, and links roms/ to
 * the firmware folder when RomDir finds one. The destructor deletes the whole tree.
 */
#include "support/ProgramHome.h"

#include <fstream>

#include "session/ProgramDirectory.h"
#include "support/TestPaths.h"

namespace tervane::test {

CProgramHome::CProgramHome() : m_path(MakeTempDir("tervane-home"))
{
    for (const DefaultFile& file : DefaultProgramFiles()) {
        const std::filesystem::path path = m_path / file.relativePath;
        std::filesystem::create_directories(path.parent_path());
        // The content is written in binary mode, so its bytes land unchanged.
        std::ofstream(path, std::ios::binary).write(file.content.data(), static_cast<std::streamsize>(file.content.size()));
    }
    for (const char* folder : {"bin", "usersaves", "memory", "tapes", "Img"}) std::filesystem::create_directories(m_path / folder);
    // An empty RomDir means no firmware, so no link is made. The target is made absolute because
    // the link lives in a different folder.
    if (const std::filesystem::path roms = RomDir(); !roms.empty())
        std::filesystem::create_directory_symlink(std::filesystem::absolute(roms), m_path / "roms");
}

CProgramHome::~CProgramHome()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code error;
    std::filesystem::remove_all(m_path, error);
}

}  // namespace tervane::test
