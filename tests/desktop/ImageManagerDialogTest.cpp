/*
 * Drives CImageManagerDialog over a real session and floppy machine. It checks both the list the
 * dialog shows and what its buttons do to the saved drive configuration and to what the running
 * machine reads. Each image is filled with a single byte value, so the first byte a drive reads
 * tells which image it holds.
 */
#include "desktop/ImageManagerDialog.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <filesystem>
#include <memory>

#include "DesktopTestSupport.h"
#include "floppy/DiskRoutineCall.h"
#include "floppy/ImageFiles.h"
#include "machine/MachineType.h"
#include "session/EmulatorSession.h"
#include "session/ProgramDirectory.h"
#include "support/TestMachine.h"
#include "support/TestPaths.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;
// 819200 bytes per test image.
constexpr size_t kImageSize = 80 * 2 * 10 * 512;

// The floppy machine of a program directory whose image folder holds two disks, A: with
// the first of them.
class ImageManagerDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TERVANE_REQUIRE_ROMS();
        m_directory = std::make_unique<test::CTempProgramDirectory>(true);
        fs::create_directory(Home() / "Img");
        test::WriteBytes(Home() / "Img" / "system.img", std::vector<uint8_t>(kImageSize, 0x11));
        test::WriteBytes(Home() / "Img" / "data.img", std::vector<uint8_t>(kImageSize, 0x5A));
        m_session = std::make_unique<CEmulatorSession>(m_directory->Path(), m_host);
        // Drive A: gets system.img, and the other three values name only the folder.
        ASSERT_TRUE(m_session->AssignDrives({"Img/system.img", "Img/", "Img/", "Img/"}));
        ASSERT_TRUE(m_session->BuildMachine(kMachineFloppy));
        m_dialog = std::make_unique<CImageManagerDialog>(*m_session, m_host);
    }

    fs::path Home() const { return fs::path(m_directory->Path()); }
    QTableWidget& List() { return m_dialog->List(); }
    int RowOf(const QString& name)
    {
        for (int row = 0; row < List().rowCount(); ++row) {
            if (List().item(row, 1)->text() == name) return row;
        }
        // Row 0 is returned after the failure is recorded, so the calling test goes on with a
        // valid row.
        ADD_FAILURE() << "no row for " << name.toStdString();
        return 0;
    }
    void Click(const QString& text)
    {
        for (QPushButton* button : m_dialog->findChildren<QPushButton*>()) {
            // Buttons are matched by their full label with the '&' mnemonic marker, so callers
            // must write the text exactly as the dialog labels it.
            if (button->text() == text) return button->click();
        }
        ADD_FAILURE() << "no button " << text.toStdString();
    }
    uint8_t FirstByteOfDrive(uint8_t drive)
    {
        // The routine must report 0 before the byte at the call buffer is read back as the drive's
        // first byte.
        EXPECT_EQ(test::CallDiskRoutine(*m_session->Machine(), drive, 256, 0, 0, 1), 0);
        return m_session->Machine()->PeekByte(test::kDiskCallBuffer);
    }

    test::CRecordingHost m_host;
    std::unique_ptr<test::CTempProgramDirectory> m_directory;
    std::unique_ptr<CEmulatorSession> m_session;
    std::unique_ptr<CImageManagerDialog> m_dialog;
};

TEST_F(ImageManagerDialogTest, ListsTheImagesWithTheirDrives)
{
    ASSERT_EQ(List().rowCount(), 2);
    // Rows start sorted by name, with data.img first; column 0 holds the drive, 1 the name and 2
    // the format.
    EXPECT_EQ(List().item(0, 1)->text(), "data.img");
    EXPECT_EQ(List().item(1, 1)->text(), "system.img");
    EXPECT_EQ(List().item(1, 0)->text(), "A:");
    EXPECT_EQ(List().item(0, 2)->text(), "Unknown format");
    EXPECT_EQ(List().horizontalHeaderItem(3)->text(), "Boot");
}

TEST_F(ImageManagerDialogTest, ImageGivenToDriveBIsReadByTheRunningMachine)
{
    List().selectRow(RowOf("data.img"));
    Click("Drive [&B:]");
    EXPECT_EQ(List().item(RowOf("data.img"), 0)->text(), "B:");
    // Accepting updates both the configuration and the running machine, so B: reads 0x5A while A:
    // still reads 0x11.
    m_dialog->accept();

    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
    const DriveValues values = m_session->ConfiguredDriveValues();
    EXPECT_EQ(values[0], "Img/system.img");
    EXPECT_EQ(values[1], "Img/data.img");
    EXPECT_EQ(FirstByteOfDrive(1), 0x5A);
    EXPECT_EQ(FirstByteOfDrive(0), 0x11);
}

TEST_F(ImageManagerDialogTest, AssignmentTakesThePlaceOfADiskGivenForTheRun)
{
    const fs::path attached = Home() / "attached.img";
    test::WriteBytes(attached, std::vector<uint8_t>(kImageSize, 0x3C));
    // A disk attached only for the run is replaced once the dialog's assignment is accepted.
    ASSERT_TRUE(m_session->AttachDisk(1, attached.string()));
    ASSERT_EQ(FirstByteOfDrive(1), 0x3C);

    List().selectRow(RowOf("data.img"));
    Click("Drive [&B:]");
    m_dialog->accept();
    EXPECT_EQ(FirstByteOfDrive(1), 0x5A);
}

TEST_F(ImageManagerDialogTest, CancelLeavesTheConfigurationAsItWas)
{
    const std::string before = test::ReadText(Home() / kConfigurationFileName);
    // The list shows the cleared drive at once, yet rejecting must leave the configuration file's
    // text unchanged.
    Click("Clear A&ll");
    EXPECT_EQ(List().item(RowOf("system.img"), 0)->text(), "");
    m_dialog->reject();
    EXPECT_EQ(test::ReadText(Home() / kConfigurationFileName), before);
}

TEST_F(ImageManagerDialogTest, ImageThatDisappearedIsNamedAndNotAssigned)
{
    // The file is removed after the list was filled, so its row names an image that is gone.
    // Assigning it must report one error naming it and leave its drive cell empty.
    fs::remove(Home() / "Img" / "data.img");
    List().selectRow(RowOf("data.img"));
    Click("Drive [&C:]");

    ASSERT_EQ(m_host.Errors().size(), 1u);
    EXPECT_NE(m_host.Errors()[0].find("\"data.img\" is no longer in the folder"), std::string::npos)
        << m_host.Errors()[0];
    EXPECT_EQ(List().item(RowOf("data.img"), 0)->text(), "");
}

TEST_F(ImageManagerDialogTest, HeaderClickSortsDescendingFirst)
{
    // Emitting the header's signal directly acts as a click. The first click puts system.img on
    // top, so descending order comes first, and a second click reverses it.
    List().horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(List().item(0, 1)->text(), "system.img");
    List().horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(List().item(0, 1)->text(), "data.img");
}

}  // namespace
}  // namespace tervane
