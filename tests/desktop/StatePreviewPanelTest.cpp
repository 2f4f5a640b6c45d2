/*
 * Checks the preview panel for saved states. A session with firmware runs the Focal variant and
 * saves a memory state, and the panel must then show a picture and info text naming the variant. A
 * text file, a missing file, a folder and an empty path must each leave no picture and empty text.
 */
#include "desktop/StatePreviewPanel.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <filesystem>
#include <fstream>
#include <memory>

#include "DesktopTestSupport.h"
#include "machine/MachineType.h"
#include "session/EmulatorSession.h"
#include "support/TestMachine.h"
#include "support/TestPaths.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;

class StatePreviewPanelTest : public ::testing::Test {
protected:
    void SetUp() override { m_dir = test::MakeTempDir("tervane-preview"); }
    void TearDown() override { fs::remove_all(m_dir); }

    QString Path(const char* name) const { return QString::fromStdString((m_dir / name).string()); }

    fs::path m_dir;
    CStatePreviewPanel m_panel;
};

TEST_F(StatePreviewPanelTest, SavedStateShowsItsPictureVariantAndDate)
{
    TERVANE_REQUIRE_ROMS();
    test::CTempProgramDirectory directory(true);
    test::CRecordingHost host;
    CEmulatorSession session(directory.Path(), host);
    ASSERT_TRUE(session.BuildMachine(kMachineFocal));
    // Twenty slices of emulation run before the save, so the state is of a machine that has been
    // running.
    for (int i = 0; i < 20; ++i) session.RunSlice(true);
    ASSERT_TRUE(session.SaveMemoryState((m_dir / "focal.msf").string()));

    m_panel.ShowFile(Path("focal.msf"));
    EXPECT_TRUE(m_panel.HasPicture());
    EXPECT_TRUE(m_panel.InfoText().startsWith("BK0010(01) with Focal\n")) << m_panel.InfoText().toStdString();
    // Only the current year's last two digits are looked for, so the saved date may be shown in a
    // two-digit form.
    EXPECT_TRUE(m_panel.InfoText().contains(QString::number(QDate::currentDate().year() % 100)));
}

TEST_F(StatePreviewPanelTest, AnythingElseShowsNothing)
{
    std::ofstream(m_dir / "text.msf") << "not a memory state";
    for (const QString& path :
         {Path("text.msf"), Path("absent.msf"), QString::fromStdString(m_dir.string()), QString()}) {
        m_panel.ShowFile(path);
        EXPECT_FALSE(m_panel.HasPicture()) << path.toStdString();
        EXPECT_EQ(m_panel.InfoText(), "") << path.toStdString();
    }
}

}  // namespace
}  // namespace tervane
