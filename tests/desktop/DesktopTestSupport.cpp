/*
 * Gives the desktop tests what they share: one QApplication for the whole run, registered as a
 * googletest global environment so it exists before the first test and is destroyed after the
 * last, and per-test program directories built from the source tree's data folder.
 */
#include "DesktopTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "session/IniFile.h"
#include "session/Settings.h"
#include "support/TestPaths.h"

namespace tervane::test {

namespace {

// One application for the whole suite, on the offscreen platform so that no display is
// needed and no window shows.
class CQtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Set before the QApplication is constructed, because the platform plugin is chosen at
        // construction.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        m_application = std::make_unique<QApplication>(m_argc, m_argv);
    }
    void TearDown() override { m_application.reset(); }

private:
    int m_argc = 1;
    // Fourteen bytes hold the thirteen letters plus the terminating NUL; name and argv are members
    // because QApplication keeps using argc and argv for as long as it lives.
    char m_name[14] = "desktop_tests";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_application;
};

[[maybe_unused]] const ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new CQtEnvironment);

}  // namespace

CTempProgramDirectory::CTempProgramDirectory(bool withFirmware, const Options& options)
    : m_path(MakeTempDir("tervane-desktop"))
{
    const std::filesystem::path configuration = m_path / "tervane.ini";
    std::filesystem::copy_file(SourceDir() / "data" / "tervane.ini", configuration);
    for (const auto& [key, value] : options)
        EXPECT_TRUE(WriteProfileString(configuration.string(), kSectionOptions, key, value)) << key;
    if (withFirmware) std::filesystem::create_directory_symlink(RomDir(), m_path / "roms");
    std::filesystem::copy(SourceDir() / "data" / "scripts", m_path / "scripts", std::filesystem::copy_options::recursive);
}

CTempProgramDirectory::~CTempProgramDirectory()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

}  // namespace tervane::test
