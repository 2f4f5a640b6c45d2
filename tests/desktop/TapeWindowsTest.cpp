// The tape windows: the tape control bar recording the BK, the tape manager dialog and the
// preview panel of the Load Tape dialog.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QTableView>
#include <QThread>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <memory>

#include "DesktopTestSupport.h"
#include "common/WaveFile.h"
#include "desktop/MainWindow.h"
#include "desktop/TapeControlBar.h"
#include "desktop/TapeInfoPanel.h"
#include "desktop/TapeManagerDialog.h"
#include "session/EmulatorSession.h"
#include "sound/SoundSinks.h"
#include "tape/Tape.h"
#include "tape/TapeCoding.h"
#include "tape/TapeInfo.h"
#include "tape/TapeManager.h"
#include "support/TestPaths.h"
#include "support/WaveSoundSource.h"
#include "tape/TapeTestFiles.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;
using test::CFileDialogHost;

// Slices per emulated second for the sound sink and for Run, so 3 * kSlicesPerSecond is three
// seconds of emulation.
constexpr int kSlicesPerSecond = 50;
constexpr uint16_t kBasicProgram = 03052;  // where BASIC keeps its first line

// Runs once for each extension of the saved file, each run with a fresh program directory holding
// firmware and a started main window.
class TapeBarTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        TERVANE_REQUIRE_ROMS();
        // The directory is made before the window, since the window is built on its path.
        m_directory = std::make_unique<test::CTempProgramDirectory>(true);
        m_window = std::make_unique<CMainWindow>(m_directory->Path(), m_host);
        // The slices are run here, each giving its sound to an output that takes it at once.
        m_window->Start(std::make_unique<CImmediateSoundSink>(kSlicesPerSecond, false));
        // Typing keeps to emulated time: the slices run faster than real time.
        Session().UseEmulatedClock();
        // 150 slices of start-up run before any test types.
        Run(3 * kSlicesPerSecond);
    }

    CEmulatorSession& Session() { return m_window->Session(); }
    // UpdateState follows each slice, so the bar's buttons and position keep up with the tape the
    // way the test sees them.
    void Run(int slices)
    {
        for (int i = 0; i < slices; ++i) {
            Session().RunSlice(false);
            m_window->TapeBar().UpdateState();
        }
    }
    // Feeds the text, then runs one slice at a time while the session is still typing, for at most
    // ten emulated seconds (500 slices).
    void Type(const std::string& text)
    {
        Session().TypeText(text);
        for (int i = 0; i < 10 * kSlicesPerSecond && Session().IsTyping(); ++i) Run(1);
    }

    CFileDialogHost m_host;
    std::unique_ptr<test::CTempProgramDirectory> m_directory;
    std::unique_ptr<CMainWindow> m_window;
};

TEST_P(TapeBarTest, ABasicCsaveRecordedThroughTheBarLoadsBack)
{
    // GetParam gives .tap or .WAV, so the same recording is saved in either format.
    const std::string path = m_directory->Path() + "saved" + GetParam();
    Type("10 PRINT 7\n");
    // Two words of the typed BASIC line, to be compared after the reload.
    const std::vector<uint16_t> program = Session().ReadWords(kBasicProgram, 2);

    // Triggering the action presses Record on the bar.
    m_window->Action(Command::RecordTape)->trigger();  // Alt+R
    ASSERT_TRUE(m_window->TapeBar().IsRecordPressed());
    Type("CSAVE \"T\"\n");
    // The recording ends by itself once the BK's output has gone quiet.
    for (int i = 0; i < 30 * kSlicesPerSecond && Session().Tape().IsRecording(); ++i) Run(1);
    ASSERT_FALSE(Session().Tape().IsRecording());
    EXPECT_TRUE(m_host.Requests().empty()) << "the save dialog waits for the button";
    // The host answers the next save dialog with this path, so the path must be queued before Stop
    // is clicked.
    m_host.QueueFile(path);
    m_window->TapeBar().StopButton().click();
    EXPECT_FALSE(m_window->TapeBar().IsRecordPressed());
    ASSERT_EQ(m_host.Requests().size(), 1u);
    EXPECT_TRUE(m_host.Requests()[0].save);
    EXPECT_EQ(m_host.Requests()[0].request.directory, Session().GetSettings().tapesDirectory);
    EXPECT_EQ(m_host.Requests()[0].request.filter, "BK tape file (*.tap)|*.tap|Microsoft Wave (.wav)|*.wav|");
    EXPECT_EQ(m_window->TapeBar().Folder(), m_directory->Path()) << "the bar's folder follows the save";
    EXPECT_TRUE(m_host.Errors().empty());

    const std::optional<TapeInfo> info = ReadTapeInfo(path);
    ASSERT_TRUE(info);
    // Upper-case .WAV is not ".tap", so that run expects a wave file.
    EXPECT_EQ(info->kind, fs::path(path).extension() == ".tap" ? TapeFileKind::Tape : TapeFileKind::Wave);
    ASSERT_EQ(info->records.size(), 1u);
    EXPECT_TRUE(info->records[0].checksumOk);
    // The name is padded to six characters and the .COD type is added.
    EXPECT_EQ(TapeNameText(info->records[0].header, true), "T     .COD");

    // A fresh BASIC reads the file back from the tape, played once it listens: the
    // recording starts at the pilot.
    m_window->Action(Command::MachineBasic)->trigger();
    Run(3 * kSlicesPerSecond);
    // The fresh BASIC must not already hold those words, or the final check would prove nothing.
    ASSERT_NE(Session().ReadWords(kBasicProgram, 2), program);
    Type("CLOAD \"T\"\n");
    ASSERT_TRUE(Session().LoadTapeFile(path));
    // Waits up to 30 seconds while the tape plays, then runs one more second before the program's
    // words are read.
    for (int i = 0; i < 30 * kSlicesPerSecond && Session().Tape().IsPlaying(); ++i) Run(1);
    Run(kSlicesPerSecond);
    EXPECT_EQ(Session().ReadWords(kBasicProgram, 2), program);
}

// A test name cannot hold a dot, so the name skips the param's first character, giving tap and
// WAV.
INSTANTIATE_TEST_SUITE_P(Files, TapeBarTest, ::testing::Values(".tap", ".WAV"),
                         [](const auto& testCase) { return std::string(testCase.param + 1); });

// No firmware is needed here: only the bar's state and position text are checked.
TEST(TapeBarStateTest, RecordWaitsWhileSavingIsEmulatedAndShowsThePosition)
{
    test::CTempProgramDirectory directory(false);
    CFileDialogHost host;
    CMainWindow window(directory.Path(), host);
    CTapeControlBar& bar = window.TapeBar();
    // EmulateTapeSave toggles: switched on it disables Record, and switched off again it enables
    // Record.
    window.Action(Command::EmulateTapeSave)->trigger();
    bar.UpdateState();
    EXPECT_FALSE(bar.IsRecordEnabled());
    window.Action(Command::EmulateTapeSave)->trigger();
    bar.UpdateState();
    EXPECT_TRUE(bar.IsRecordEnabled());

    // A three-second wave at 44100 samples per second; playing one block of 44100 samples puts the
    // position at 1.0 of 3.0 seconds.
    window.Session().Tape().SetWave(std::vector<uint8_t>(44100 * 3, 0));
    std::vector<uint8_t> block(44100);
    window.Session().Tape().StartPlayback();
    window.Session().Tape().PlayBlock(block.data(), block.size());
    bar.UpdateState();
    EXPECT_EQ(bar.PositionText(), "1.0 / 3.0 s");

    // One trigger of TapeControl hides the bar and unchecks the action.
    window.Action(Command::TapeControl)->trigger();
    EXPECT_TRUE(bar.isHidden());
    EXPECT_FALSE(window.Action(Command::TapeControl)->isChecked());
}

// A program file coded as a tape by the emulator's own coder, in a wave with a second of
// silence after it.
std::string WriteCassette(const fs::path& folder, const char* name, uint16_t address, size_t length)
{
    // The name is copied without its terminating zero into a field that was first filled with
    // spaces.
    TapeHeader header{address, static_cast<uint16_t>(length), {}};
    header.name.fill(' ');
    std::copy_n(name, std::strlen(name), header.name.begin());
    // Every program byte is 0x33, and EncodeTapeRecord returns the wave samples of the record.
    std::vector<uint8_t> wave = EncodeTapeRecord(header, std::vector<uint8_t>(length, 0x33));
    // 44100 samples at 128, the level quiet.wav also uses, add the second of silence.
    wave.resize(wave.size() + 44100, 128);
    // The file is always named cassette.wav, so a second call in the same folder replaces it.
    const std::string path = (folder / "cassette.wav").string();
    EXPECT_TRUE(WriteWaveFile(path, wave));
    return path;
}

// No sound card.
class CNoSoundSource : public ITapeSoundSource {
public:
    // A failing Start is how the dialog learns that no capture device is there.
    bool Start(BlockHandler) override { return false; }
    void Stop() override {}
};

class TapeManagerDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // false: no firmware, since the dialog needs only the session.
        m_directory = std::make_unique<test::CTempProgramDirectory>(false);
        m_session = std::make_unique<CEmulatorSession>(m_directory->Path(), m_host);
        m_dir = test::MakeTempDir("tervane-tapes");
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Lets the window take the checks' results until every check is done.
    static void FinishChecks(CTapeManagerDialog& dialog)
    {
        // Polls up to 600 times every 10 ms (six seconds), then one processEvents lets the window
        // take in the finished results.
        for (int i = 0; i < 600 && dialog.Manager().IsChecking(); ++i) QThread::msleep(10);
        QApplication::processEvents();
    }
    static QString Cell(CTapeManagerDialog& dialog, int row, TapeColumn column)
    {
        // Display text of one cell of the list.
        return dialog.List().model()->index(row, static_cast<int>(column)).data().toString();
    }

    CFileDialogHost m_host;
    std::unique_ptr<test::CTempProgramDirectory> m_directory;
    std::unique_ptr<CEmulatorSession> m_session;
    fs::path m_dir;
};

TEST_F(TapeManagerDialogTest, ListsWhatTheCassettePlayedAndSavesItAsProgramFiles)
{
    // Address 01000 and length 0123 are octal, and the list shows them in octal digits as 1000 and
    // 123.
    test::CWaveFileSoundSource source(WriteCassette(m_dir, "HELLO", 01000, 0123));
    CTapeManagerDialog dialog(*m_session, m_host, source);
    dialog.SetDestination(m_dir.string());
    // StartCapture plays the wave file through the source into the manager.
    dialog.StartCapture();
    FinishChecks(dialog);
    EXPECT_TRUE(m_host.Errors().empty());
    ASSERT_EQ(dialog.List().model()->rowCount(), 1);
    EXPECT_EQ(Cell(dialog, 0, TapeColumn::Name), "HELLO");
    EXPECT_EQ(Cell(dialog, 0, TapeColumn::Address), "1000");
    EXPECT_EQ(Cell(dialog, 0, TapeColumn::Length), "123");
    EXPECT_EQ(Cell(dialog, 0, TapeColumn::Crc), "ok");
    EXPECT_EQ(dialog.List().model()->headerData(5, Qt::Horizontal).toString(), "Wave Length");
    EXPECT_TRUE(dialog.LogText().startsWith("HELLO            : address = 1000, length = 123\n\tEnd of file detected"))
        << dialog.LogText().toStdString();

    EXPECT_FALSE(dialog.SaveBox().isEnabled()) << "nothing selected";
    dialog.SelectAll();
    ASSERT_TRUE(dialog.SaveBox().isEnabled());
    // Index 0 is the Save As... entry, which writes nothing.
    emit dialog.SaveBox().activated(0);  // "Save As..." saves nothing
    EXPECT_FALSE(fs::exists(m_dir / "HELLO.bin"));
    // Index 3 saves a .bin file into the destination, and the box then goes back to index 0. The
    // file holds 4 bytes beyond the 0123 (83) program bytes.
    emit dialog.SaveBox().activated(3);
    EXPECT_EQ(dialog.SaveBox().currentIndex(), 0);
    EXPECT_EQ(fs::file_size(m_dir / "HELLO.bin"), 4u + 0123);
    EXPECT_TRUE(dialog.LogText().endsWith("Save selection:\n\tHELLO - succeed.\n")) << dialog.LogText().toStdString();
}

TEST_F(TapeManagerDialogTest, WithoutASoundCardItSaysSoAndStillListsFiles)
{
    CNoSoundSource source;
    CTapeManagerDialog dialog(*m_session, m_host, source);
    dialog.StartCapture();
    // The capture failure is reported once through the host, and adding files still works
    // afterwards.
    ASSERT_EQ(m_host.Errors().size(), 1u);
    EXPECT_EQ(m_host.Errors()[0], "Could not initialize capture device!");

    const std::string wave = WriteCassette(m_dir, "A", 01000, 010);
    const std::string bad = (m_dir / "stereo.wav").string();
    // A stereo 8-bit wave is refused with an error naming the file, so only the cassette is
    // listed.
    test::WriteFileBytes(bad, test::WaveFileBytes(2, 44100, 8, 100));
    dialog.AddFiles({wave, bad});
    FinishChecks(dialog);
    ASSERT_EQ(dialog.List().model()->rowCount(), 1);
    EXPECT_EQ(Cell(dialog, 0, TapeColumn::Name), "A");
    ASSERT_EQ(m_host.Errors().size(), 2u);
    EXPECT_NE(m_host.Errors()[1].find("\"stereo.wav\" holds 2 channels of 8-bit samples"), std::string::npos)
        << m_host.Errors()[1];

    dialog.SelectAll();
    // Removing every selected row empties the list.
    dialog.RemoveSelection();
    EXPECT_EQ(dialog.List().model()->rowCount(), 0);
}

class TapeInfoPanelTest : public ::testing::Test {
protected:
    void SetUp() override { m_dir = test::MakeTempDir("tervane-tapeinfo"); }
    void TearDown() override { fs::remove_all(m_dir); }
    QString Path(const char* name) const { return QString::fromStdString((m_dir / name).string()); }
    // Texts of all kFieldCount fields in enum order: kind, name, address, length and duration, as
    // the expected lists show.
    QStringList Fields() const
    {
        QStringList fields;
        for (int field = 0; field < CTapeInfoPanel::kFieldCount; ++field)
            fields << m_panel.FieldText(static_cast<CTapeInfoPanel::Field>(field));
        return fields;
    }

    fs::path m_dir;
    CTapeInfoPanel m_panel;
};

TEST_F(TapeInfoPanelTest, ShowsTheFirstRecordAndLeavesTheFieldsForAnythingElse)
{
    // A Cyrillic name in KOI-8: "ИГРА".
    TapeHeader header{01000, 0100, {}};
    header.name.fill(' ');
    const uint8_t game[] = {0xE9, 0xE7, 0xF2, 0xE1};
    std::copy(std::begin(game), std::end(game), header.name.begin());
    CTape tape;
    // The record is encoded into the tape's wave, and the tape is then saved as a .tap file.
    tape.EncodeRecord(header, std::vector<uint8_t>(0100, 1));
    ASSERT_TRUE(tape.SaveTap((m_dir / "game.tap").string()));
    m_panel.ShowFile(Path("game.tap"));
    // The expected duration rounds the wave length up to a multiple of 8 (1001 becomes 1008),
    // converts it to milliseconds and shows seconds with one decimal.
    const QString seconds = QString::number(double(TapeMilliseconds((tape.GetWaveLength() + 7) / 8 * 8)) / 1000, 'f', 1);
    // The name shows as 16 characters: the four Cyrillic letters and the spaces that filled the
    // rest.
    EXPECT_EQ(Fields(), QStringList({".tap", QString::fromUtf8("ИГРА            "), "1000", "100", seconds + " s"}));

    std::ofstream(m_dir / "garbage.wav") << "RIFF and nothing more";
    // A truncated RIFF file, a missing file and a folder each leave the fields of the last file
    // that was read.
    for (const QString& path : {Path("garbage.wav"), Path("absent.tap"), QString::fromStdString(m_dir.string())}) {
        m_panel.ShowFile(path);
        EXPECT_EQ(Fields()[1], QString::fromUtf8("ИГРА            ")) << path.toStdString();
    }

    ASSERT_TRUE(WriteWaveFile((m_dir / "quiet.wav").string(), std::vector<uint8_t>(44100, 128)));
    m_panel.ShowFile(Path("quiet.wav"));
    // Silence holds no record, so address and length are empty while the kind and the one-second
    // duration are still shown.
    EXPECT_EQ(Fields(), QStringList({".wav", "(no record found)", "", "", "1.0 s"}));
}

}  // namespace
}  // namespace tervane
