#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDialog>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QTableWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <filesystem>
#include <map>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "DesktopTestSupport.h"
#include "common/Strings.h"
#include "common/WaveFile.h"
#include "desktop/DebugAddressDialog.h"
#include "desktop/DebugPanes.h"
#include "desktop/DebugView.h"
#include "desktop/DebugViewModel.h"
#include "desktop/EditTableModel.h"
#include "desktop/RegistersPane.h"
#include "desktop/DesktopDialogs.h"
#include "desktop/FirmwareDialog.h"
#include "desktop/FullScreen.h"
#include "desktop/MainWindow.h"
#include "desktop/ScreenWidget.h"
#include "machine/Motherboard.h"
#include "session/EmulatorSession.h"
#include "sound/SoundSinks.h"
#include "support/TestMachine.h"
#include "support/TestPaths.h"
#include "video/Picture.h"

namespace tervane {
namespace {

using test::LoadWords;
using test::Oct;
using test::CFileDialogHost;

// A main window over a program directory of its own, with the first machine built as at
// start-up; the slices are not started.
class MainWindowTest : public ::testing::Test {
protected:
    void Create(bool withFirmware, const test::CTempProgramDirectory::Options& options = {})
    {
        m_directory = std::make_unique<test::CTempProgramDirectory>(withFirmware, options);
        m_window = std::make_unique<CMainWindow>(m_directory->Path(), m_host);
    }
    void Open(bool withFirmware, const test::CTempProgramDirectory::Options& options = {})
    {
        Create(withFirmware, options);
        Trigger(Command::MachineBasic);
    }
    // Starts as the program does, with a sound output that takes every block at once.
    void Start() { m_window->Start(std::make_unique<CImmediateSoundSink>(50, false)); }

    CMainWindow& Window() { return *m_window; }
    CEmulatorSession& Session() { return m_window->Session(); }
    CMotherboard& Machine() { return *Session().Machine(); }
    QAction& Action(Command id) { return *m_window->Action(id); }
    void Trigger(Command id) { Action(id).trigger(); }

    void SendKey(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false)
    {
        QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
        QApplication::sendEvent(m_window.get(), &event);
    }
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { SendKey(QEvent::KeyPress, key, modifiers); }
    void Release(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { SendKey(QEvent::KeyRelease, key, modifiers); }

    // Cancels the dialog that a command is about to open, once it shows.
    void RejectDialogSoon()
    {
        QTimer::singleShot(0, m_window.get(), [this] {
            for (QDialog* dialog : m_window->findChildren<QDialog*>()) {
                if (dialog->isVisible()) dialog->reject();
            }
        });
    }

    uint16_t Register(uint16_t address) { return Machine().PeekWord(address); }
    bool KeyCodeReady() { return Register(CMotherboard::kRegKeyboardStatus) & CMotherboard::kKeyReady; }
    bool KeyDown() { return !(Register(CMotherboard::kRegSystem) & CMotherboard::kSystemKeyUp); }

    CFileDialogHost m_host;
    std::unique_ptr<test::CTempProgramDirectory> m_directory;
    std::unique_ptr<CMainWindow> m_window;
};

TEST_F(MainWindowTest, MissingFirmwareIsReportedOnceAndLeavesNoMachine)
{
    Create(false);
    Trigger(Command::MachineFocal);
    ASSERT_EQ(m_host.Errors().size(), 1u);
    EXPECT_NE(m_host.Errors()[0].find("focal.rom"), std::string::npos);
    EXPECT_NE(m_host.Errors()[0].find("roms/"), std::string::npos);
    EXPECT_EQ(Session().Machine(), nullptr);

    // Commands on the machine have nothing to act on.
    for (const Command id : {Command::Accelerate, Command::SlowDown, Command::NormalSpeed, Command::Break})
        EXPECT_FALSE(Action(id).isEnabled()) << Action(id).text().toStdString();
    // Run CPU tries the machine again, and is told again what is missing.
    Trigger(Command::RunCpu);
    EXPECT_EQ(m_host.Errors().size(), 2u);
    EXPECT_EQ(Session().Machine(), nullptr);
    for (const Command id :
         {Command::MachineBasic, Command::MachineFocal, Command::MachineExtended32K, Command::MachineFloppy})
        EXPECT_FALSE(Action(id).isChecked()) << Action(id).text().toStdString();
    // The rest is there.
    for (const Command id : {Command::MachineBasic, Command::FullScreen, Command::ColorMode, Command::Sound,
                                Command::About, Command::Exit})
        EXPECT_TRUE(Action(id).isEnabled()) << Action(id).text().toStdString();

    // A key without a machine goes nowhere, and does no harm.
    Press(Qt::Key_A);
    Release(Qt::Key_A);
}

TEST_F(MainWindowTest, StartUpBuildsTheFirstMachine)
{
    TERVANE_REQUIRE_ROMS();
    Create(true);
    Start();
    ASSERT_NE(Session().Machine(), nullptr);
    EXPECT_EQ(Machine().GetType(), 1);
    EXPECT_TRUE(Machine().IsRunning());
    EXPECT_TRUE(Action(Command::MachineBasic).isChecked());
}

// Without the BK firmware the start-up machine runs Tervane's free firmware, also when a
// program file named from outside asks for the machine itself; the status line says so
// once, and so does the firmware dialog, whose monitor row tells of the built-in monitor.
TEST_F(MainWindowTest, StartUpWithoutFirmwareRunsTheFreeFirmwareAndSaysSo)
{
    const QString notice = QString::fromLatin1(CEmulatorSession::kFreeFirmwareNotice);
    for (const char* program : {"", "game.bin"}) {
        SCOPED_TRACE(std::string("program named: '") + program + "'");
        CDesktopDialogs dialogs;
        m_directory = std::make_unique<test::CTempProgramDirectory>(false);
        m_window = std::make_unique<CMainWindow>(m_directory->Path(), dialogs);
        Window().ConnectDialogs(dialogs);
        std::filesystem::create_directories(m_directory->Path() + "bin");
        std::ofstream(m_directory->Path() + "bin/game.bin", std::ios::binary).write("\x00\x10\x02\x00\x01\x02", 6);
        Session().Pending().program = program;
        Start();
        ASSERT_NE(Session().Machine(), nullptr);
        EXPECT_TRUE(Session().IsMachineRunning());
        EXPECT_TRUE(Session().IsFreeFirmwareRunning());
        // The notice stands over the message pane and its performance line, on by default.
        for (const uint64_t until = Session().SliceCount() + 60; Session().SliceCount() < until;)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        EXPECT_EQ(Window().StatusText(), notice);
        // It has the line to itself: the lock panes give way while it stands, and come back.
        QStatusBar* statusLine = Window().findChild<QStatusBar*>();
        for (const QLabel* pane : statusLine->findChildren<QLabel*>())
            EXPECT_TRUE(pane->isHidden()) << "beside the notice: " << pane->text().toStdString();
        statusLine->clearMessage();
        for (const char* lock : {"CAP", "NUM", "SCRL"}) {
            const auto panes = statusLine->findChildren<QLabel*>();
            EXPECT_TRUE(std::any_of(panes.begin(), panes.end(), [&](const QLabel* pane) {
                return pane->text() == QLatin1String(lock) && !pane->isHidden();
            })) << lock;
        }

        QString shown;
        QString monitorState;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<CFirmwareDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shown = dialog->FreeFirmwareText();
            monitorState = dialog->Table().item(0, 1)->text();
            dialog->reject();
        });
        Trigger(Command::Firmware);
        EXPECT_EQ(shown, notice);
        EXPECT_EQ(monitorState, "missing: the built-in free monitor is used");
        m_window.reset();  // before the dialogs it uses
    }
}

TEST_F(MainWindowTest, TheMachineVariantCarriesTheRadioMark)
{
    TERVANE_REQUIRE_ROMS();
    Open(true);
    ASSERT_NE(Session().Machine(), nullptr);
    EXPECT_TRUE(m_host.Errors().empty());
    EXPECT_TRUE(Action(Command::MachineBasic).isChecked());
    EXPECT_FALSE(Action(Command::MachineFocal).isChecked());

    Trigger(Command::MachineFocal);
    ASSERT_NE(Session().Machine(), nullptr);
    EXPECT_EQ(Machine().GetType(), 2);
    EXPECT_FALSE(Action(Command::MachineBasic).isChecked());
    EXPECT_TRUE(Action(Command::MachineFocal).isChecked());
    EXPECT_TRUE(Action(Command::RunCpu).isEnabled());
}

TEST_F(MainWindowTest, BreakAndContinueShareOneCommand)
{
    TERVANE_REQUIRE_ROMS();
    Open(true);
    ASSERT_TRUE(Machine().IsRunning());
    EXPECT_EQ(Action(Command::Break).text(), "Break\tF5");

    Trigger(Command::Break);
    EXPECT_FALSE(Machine().IsRunning());
    EXPECT_EQ(Action(Command::Break).text(), "Continue\tF5");

    Trigger(Command::Break);
    EXPECT_TRUE(Machine().IsRunning());
    EXPECT_EQ(Action(Command::Break).text(), "Break\tF5");
}

TEST_F(MainWindowTest, PauseAfterStartBuildsTheMachineStopped)
{
    TERVANE_REQUIRE_ROMS();
    Open(true, {{"Pause CPU after emulator start", "yes"}});
    EXPECT_FALSE(Machine().IsRunning());
    EXPECT_EQ(Action(Command::Break).text(), "Continue\tF5");
}

TEST_F(MainWindowTest, SpeedCommandsStopAtTheSpeedLimits)
{
    TERVANE_REQUIRE_ROMS();
    Open(true);
    Machine().SetSpeedFactor(CMotherboard::kMaxSpeed - 2);
    Window().UpdateCommands();
    ASSERT_TRUE(Action(Command::Accelerate).isEnabled());
    Trigger(Command::Accelerate);
    EXPECT_EQ(Machine().GetSpeedFactor(), CMotherboard::kMaxSpeed);
    EXPECT_FALSE(Action(Command::Accelerate).isEnabled());
    EXPECT_TRUE(Action(Command::SlowDown).isEnabled());

    Machine().SetSpeedFactor(4);
    Trigger(Command::SlowDown);
    EXPECT_EQ(Machine().GetSpeedFactor(), 2);
    EXPECT_FALSE(Action(Command::SlowDown).isEnabled());
    EXPECT_TRUE(Action(Command::Accelerate).isEnabled());

    Trigger(Command::NormalSpeed);
    EXPECT_EQ(Machine().GetSpeedFactor(), CMotherboard::kNormalSpeed);
    EXPECT_TRUE(Action(Command::SlowDown).isEnabled());
}

// Each toggle inverts its flag and shows the new value as its check mark.
struct ToggleCase {
    const char* name;
    Command id;
    std::function<bool(CEmulatorSession&)> flag;
};

void PrintTo(const ToggleCase& c, std::ostream* os) { *os << c.name; }

class MainWindowToggleTest : public MainWindowTest, public ::testing::WithParamInterface<ToggleCase> {};

TEST_P(MainWindowToggleTest, InvertsItsFlagAndShowsIt)
{
    Open(false, {{"Emulate save tape operations", "yes"}});
    const ToggleCase& c = GetParam();
    const bool before = c.flag(Session());
    EXPECT_EQ(Action(c.id).isChecked(), before);
    Trigger(c.id);
    EXPECT_EQ(c.flag(Session()), !before);
    EXPECT_EQ(Action(c.id).isChecked(), !before);
    Trigger(c.id);
    EXPECT_EQ(c.flag(Session()), before);
    EXPECT_EQ(Action(c.id).isChecked(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, MainWindowToggleTest,
    ::testing::Values(
        ToggleCase{"Sound", Command::Sound, [](CEmulatorSession& s) { return s.Speaker().IsEnabled(); }},
        ToggleCase{"Covox", Command::Covox, [](CEmulatorSession& s) { return s.Covox().IsEnabled(); }},
        ToggleCase{"BkKeyboard", Command::BkKeyboard,
                   [](CEmulatorSession& s) { return s.Keyboard().EmulatesBkKeyboard(); }},
        ToggleCase{"Joystick", Command::Joystick,
                   [](CEmulatorSession& s) { return s.Keyboard().IsJoystickEnabled(); }},
        ToggleCase{"SavesDirectory", Command::SavesDirectory,
                   [](CEmulatorSession& s) { return s.GetSettings().useSavesDirectoryAsDefault; }},
        ToggleCase{"TapeLoad", Command::EmulateTapeLoad,
                   [](CEmulatorSession& s) { return s.GetSettings().emulateTapeLoad; }},
        ToggleCase{"TapeSave", Command::EmulateTapeSave,
                   [](CEmulatorSession& s) { return s.GetSettings().emulateTapeSave; }},
        ToggleCase{"Performance", Command::ShowPerformance,
                   [](CEmulatorSession& s) { return s.GetSettings().showPerformance; }},
        ToggleCase{"ColorMode", Command::ColorMode, [](CEmulatorSession& s) { return s.Screen().IsColorMode(); }},
        ToggleCase{"AdaptiveBW", Command::AdaptiveBW, [](CEmulatorSession& s) { return s.Screen().IsAdaptiveBW(); }}),
    [](const ::testing::TestParamInfo<ToggleCase>& testCase) { return std::string(testCase.param.name); });

TEST_F(MainWindowTest, SavesDirectoryIsGreyedWhileTapeSavingIsNotEmulated)
{
    Open(false, {{"Emulate load tape operations", "yes"}, {"Emulate save tape operations", "no"}});
    EXPECT_FALSE(Action(Command::SavesDirectory).isEnabled());
    Trigger(Command::EmulateTapeSave);
    EXPECT_TRUE(Action(Command::SavesDirectory).isEnabled());
}

TEST_F(MainWindowTest, PreserveModeIsGreyedUnlessEnabledButShowsItsFlag)
{
    Open(false, {{"SCDM", "yes"}});
    EXPECT_FALSE(Action(Command::PreserveMode).isEnabled());
    EXPECT_TRUE(Action(Command::PreserveMode).isChecked());

    Open(false, {{"Enable SCDM command in menu", "yes"}});
    EXPECT_TRUE(Action(Command::PreserveMode).isEnabled());
    EXPECT_FALSE(Action(Command::PreserveMode).isChecked());
    Trigger(Command::PreserveMode);
    EXPECT_TRUE(Session().Screen().IsPreserveMode());
}

TEST_F(MainWindowTest, TurningThePerformanceLineOffShowsTheIdleMessage)
{
    Open(false);
    ASSERT_TRUE(Session().GetSettings().showPerformance);
    Trigger(Command::ShowPerformance);
    EXPECT_EQ(Window().StatusText(), "Ready");
}

TEST_F(MainWindowTest, ToolBarAndStatusBarFollowTheirCommands)
{
    Open(false);
    ASSERT_TRUE(Action(Command::StatusBar).isChecked());
    Trigger(Command::StatusBar);
    EXPECT_TRUE(Window().statusBar()->isHidden());
    EXPECT_FALSE(Action(Command::StatusBar).isChecked());
    ASSERT_TRUE(Action(Command::ToolBar).isChecked());
    Trigger(Command::ToolBar);
    EXPECT_FALSE(Action(Command::ToolBar).isChecked());
}

TEST_F(MainWindowTest, AKeyReachesTheMachineUntilReleased)
{
    TERVANE_REQUIRE_ROMS();
    Open(true);
    Press(Qt::Key_A);
    EXPECT_TRUE(KeyCodeReady());
    EXPECT_EQ(Register(CMotherboard::kRegKeyboardData) & 0177, 0101);
    EXPECT_TRUE(KeyDown());
    Release(Qt::Key_A);
    // Let go before the machine ran: it stays down until the machine has read it (the
    // monitor, still starting, may take a while) or gave up on it.
    EXPECT_TRUE(KeyDown());
    for (int i = 0; i < CKeyQueue::kTakeSteps; ++i) Session().RunSlice(false);
    EXPECT_FALSE(KeyDown());
}

TEST_F(MainWindowTest, TabIsTypedRatherThanMovingTheFocus)
{
    TERVANE_REQUIRE_ROMS();
    Open(true);
    Press(Qt::Key_Tab);
    EXPECT_TRUE(KeyCodeReady());
    EXPECT_EQ(Register(CMotherboard::kRegKeyboardData) & 0177, 011);
}

TEST_F(MainWindowTest, ControlSendsTheKeyThroughTheSecondVector)
{
    TERVANE_REQUIRE_ROMS();
    Open(true);
    Press(Qt::Key_Control, Qt::ControlModifier);
    EXPECT_FALSE(KeyCodeReady());
    Press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Register(CMotherboard::kRegKeyboardData) & 0177, 0101);
    EXPECT_EQ(Machine().PendingKeyboardVector(), 0274);
}

// The window system repeats a held key as release and press pairs; the PC as presses
// alone. With "Emulate BK Keyboard" on, a held key gives its code once.
TEST_F(MainWindowTest, AutoRepeatOfAHeldKeyGivesNoSecondCode)
{
    TERVANE_REQUIRE_ROMS();
    Open(true);
    Press(Qt::Key_A);
    ASSERT_TRUE(KeyCodeReady());
    Machine().PokeWord(CMotherboard::kRegKeyboardStatus, 0);  // the BK has read the code
    SendKey(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, true);
    SendKey(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, true);
    EXPECT_FALSE(KeyCodeReady());
    EXPECT_TRUE(KeyDown());
    Release(Qt::Key_A);
    EXPECT_FALSE(KeyDown());
}

// Keys that the window takes as commands never reach the machine, even when their command
// does nothing at the moment (Accelerate at the top speed, Step Into on a running machine).
struct CommandKeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
};

void PrintTo(const CommandKeyCase& c, std::ostream* os) { *os << c.name; }

class MainWindowCommandKeyTest : public MainWindowTest, public ::testing::WithParamInterface<CommandKeyCase> {};

TEST_P(MainWindowCommandKeyTest, NeverReachesTheMachine)
{
    TERVANE_REQUIRE_ROMS();
    Open(true);
    Machine().SetSpeedFactor(CMotherboard::kMaxSpeed);
    Window().UpdateCommands();
    const CommandKeyCase& c = GetParam();
    Press(c.key, c.modifiers);
    EXPECT_FALSE(KeyCodeReady());
    EXPECT_FALSE(KeyDown());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MainWindowCommandKeyTest,
    ::testing::Values(CommandKeyCase{"F7", Qt::Key_F7, Qt::NoModifier}, CommandKeyCase{"F9", Qt::Key_F9, Qt::NoModifier},
                      CommandKeyCase{"KeypadPlus", Qt::Key_Plus, Qt::KeypadModifier},
                      CommandKeyCase{"AltA", Qt::Key_A, Qt::AltModifier},
                      CommandKeyCase{"ControlC", Qt::Key_C, Qt::ControlModifier},
                      CommandKeyCase{"ScrollLock", Qt::Key_ScrollLock, Qt::NoModifier},
                      CommandKeyCase{"F10", Qt::Key_F10, Qt::NoModifier},
                      CommandKeyCase{"F11", Qt::Key_F11, Qt::NoModifier},
                      CommandKeyCase{"ShiftF11", Qt::Key_F11, Qt::ShiftModifier},
                      CommandKeyCase{"Pause", Qt::Key_Pause, Qt::NoModifier}),
    [](const ::testing::TestParamInfo<CommandKeyCase>& testCase) { return std::string(testCase.param.name); });

// X11 hands Scroll Lock over as a key press instead of running its command.
TEST_F(MainWindowTest, CommandKeysThatArriveAsKeyPressesRunTheirCommands)
{
    TERVANE_REQUIRE_ROMS();
    Open(true);
    const bool color = Session().Screen().IsColorMode();
    Press(Qt::Key_ScrollLock);
    EXPECT_EQ(Session().Screen().IsColorMode(), !color);
    EXPECT_EQ(Action(Command::ColorMode).isChecked(), !color);
    Press(Qt::Key_ScrollLock, Qt::ControlModifier);
    EXPECT_TRUE(Session().Screen().IsAdaptiveBW());
    // A greyed command's key does nothing, and still never reaches the machine.
    Press(Qt::Key_F11);
    EXPECT_TRUE(Machine().IsRunning());
    EXPECT_FALSE(KeyCodeReady());
}

// Every key of the command table runs its command through the window's key handling, and
// no key belongs to two commands.
TEST_F(MainWindowTest, EveryCommandKeyRunsItsOwnCommand)
{
    TERVANE_REQUIRE_ROMS();
    Open(true);
    QList<QKeySequence> seen;
    for (const Command id : Window().Commands()) {
        QAction& action = Action(id);
        for (const QKeySequence& key : action.shortcuts()) {
            SCOPED_TRACE(action.text().toStdString() + " / " + key.toString().toStdString());
            EXPECT_FALSE(seen.contains(key)) << "the key belongs to another command too";
            seen << key;
            action.setEnabled(true);  // whether the command may run is the enable rule's
            int runs = 0;
            const QMetaObject::Connection counter = QObject::connect(&action, &QAction::triggered, [&runs] { ++runs; });
            RejectDialogSoon();
            Press(key[0].key(), key[0].keyboardModifiers());
            QObject::disconnect(counter);
            EXPECT_EQ(runs, 1);
        }
    }
    EXPECT_FALSE(seen.isEmpty());
}

// The window and full screen show one frame, composed at the monitor's 4:3 (2 across, 3
// down); full screen only hides the bars and lets the picture grow.
TEST_F(MainWindowTest, FullScreenShowsTheSameFrameAndReturnsToThePicture)
{
    TERVANE_REQUIRE_ROMS();
    Open(true);
    EXPECT_EQ(Session().Screen().GetHorizontalFactor(), 2);
    EXPECT_EQ(Session().Screen().GetVerticalFactor(), 3);
    for (int i = 0; i < 100; ++i) Session().RunSlice(false);  // the monitor draws its screen
    const RgbPicture before = Session().Screen().TakeSnapshot();

    Trigger(Command::FullScreen);
    EXPECT_TRUE(Window().FullScreen().IsActive());
    EXPECT_TRUE(Window().menuBar()->isHidden());
    EXPECT_TRUE(Window().statusBar()->isHidden());
    EXPECT_TRUE(Window().ScreenView().IsLetterboxed());

    Trigger(Command::FullScreen);
    EXPECT_FALSE(Window().FullScreen().IsActive());
    EXPECT_EQ(Session().Screen().GetHorizontalFactor(), 2);
    EXPECT_EQ(Session().Screen().GetVerticalFactor(), 3);
    EXPECT_FALSE(Window().menuBar()->isHidden());
    EXPECT_FALSE(Window().statusBar()->isHidden());
    EXPECT_FALSE(Window().ScreenView().IsLetterboxed());
    EXPECT_EQ(CountDifferentPixels(Session().Screen().TakeSnapshot().View(), before.View()), 0u);
}

// The first window shows the picture at x2 where the screen has room for it, and the
// offscreen screen (800 x 800) has not: x1. A size chosen from the menu resizes the window
// to it and is kept for the next start.
TEST_F(MainWindowTest, TheWindowTakesThePicturesSizeAndKeepsIt)
{
    Create(false);
    Start();
    ASSERT_LT(Window().screen()->availableGeometry().width(), 1024);
    EXPECT_EQ(Window().ScreenView().size(), QSize(512, 384));
    EXPECT_EQ(Window().ScreenView().PictureRect(), QRect(0, 0, 512, 384));
    EXPECT_TRUE(Action(Command::SizeX2).isChecked()) << "the setting stays x2 for a larger screen";

    Trigger(Command::SizeFit);
    Window().resize(1500, 1000);
    QApplication::processEvents();
    EXPECT_EQ(Window().ScreenView().PictureRect().size(), QSize(1024, 768)) << "the largest whole multiple";
    Trigger(Command::SizeX1);
    EXPECT_EQ(Window().ScreenView().size(), QSize(512, 384));
    EXPECT_TRUE(Action(Command::SizeX1).isChecked());
    EXPECT_FALSE(Action(Command::SizeFit).isChecked());
    Trigger(Command::SizeFit);
    Trigger(Command::SmoothScaling);
    EXPECT_EQ(Window().ScreenView().Scaling(), (PictureScaling{0, true}));

    // A new window over the same program directory starts as this one was left.
    m_window = std::make_unique<CMainWindow>(m_directory->Path(), m_host);
    EXPECT_EQ(Session().GetSettings().windowScale, 0);
    EXPECT_TRUE(Session().GetSettings().smoothScaling);
    EXPECT_EQ(Window().ScreenView().Scaling(), (PictureScaling{0, true}));
    EXPECT_TRUE(Action(Command::SizeFit).isChecked());
    EXPECT_TRUE(Action(Command::SmoothScaling).isChecked());
}

// A size the screen has no room for gives the largest that fits.
TEST_F(MainWindowTest, ASizeLargerThanTheScreenGivesTheLargestThatFits)
{
    Create(false, {{"Window scale", "4"}});
    Start();
    const QSize room = Window().screen()->availableGeometry().size();
    const QSize picture = Window().ScreenView().size();
    EXPECT_LE(Window().frameGeometry().width(), room.width());
    EXPECT_LE(Window().frameGeometry().height(), room.height());
    EXPECT_EQ(picture.width() % 512, 0);
    EXPECT_EQ(picture.width() * 3, picture.height() * 4);
}

TEST_F(MainWindowTest, SpeedPresetsSetTheSpeedAndShowWhichIsOn)
{
    TERVANE_REQUIRE_ROMS();
    Open(true);
    EXPECT_TRUE(Action(Command::NormalSpeed).isChecked());
    Trigger(Command::SpeedX4);
    EXPECT_EQ(Session().SpeedFactor(), 4 * CEmulatorSession::kNormalSpeedFactor);
    EXPECT_TRUE(Action(Command::SpeedX4).isChecked());
    EXPECT_FALSE(Action(Command::NormalSpeed).isChecked());

    Trigger(Command::MaximumSpeed);
    EXPECT_TRUE(Session().IsMaximumSpeed());
    EXPECT_TRUE(Action(Command::MaximumSpeed).isChecked());
    EXPECT_FALSE(Action(Command::SpeedX4).isChecked());
    // Accelerate leaves the maximum for the next step up from the machine's own speed.
    Trigger(Command::Accelerate);
    EXPECT_FALSE(Session().IsMaximumSpeed());
    EXPECT_EQ(Session().SpeedFactor(), 4 * CEmulatorSession::kNormalSpeedFactor + 2);
    EXPECT_FALSE(Action(Command::SpeedX4).isChecked());
    Trigger(Command::SpeedX8);
    EXPECT_EQ(Session().SpeedFactor(), 8 * CEmulatorSession::kNormalSpeedFactor);
}

// At maximum speed slices no longer wait for the sound output: a paced output would hold
// each slice for its block's time, and a run of slices takes no such time here.
TEST_F(MainWindowTest, AtMaximumSpeedSlicesDoNotWaitForTheSound)
{
    TERVANE_REQUIRE_ROMS();
    Open(true);
    struct CCountingSink : ISoundSink {
        size_t GetBlockLength() const override { return SoundBlockLength(50); }
        void Submit(const uint8_t*, size_t) override { ++blocks; }
        int blocks = 0;
    } sink;
    Session().AttachSoundSink(&sink);
    Trigger(Command::MaximumSpeed);
    for (int i = 0; i < 10; ++i) Session().RunSlice(false);
    EXPECT_EQ(sink.blocks, 0);
    Trigger(Command::NormalSpeed);
    for (int i = 0; i < 10; ++i) Session().RunSlice(false);
    EXPECT_EQ(sink.blocks, 10);
    Session().AttachSoundSink(nullptr);
}

TEST_F(MainWindowTest, FullScreenKeepsBarsTheUserHid)
{
    Open(false);
    Trigger(Command::StatusBar);
    Trigger(Command::FullScreen);
    Trigger(Command::FullScreen);
    EXPECT_TRUE(Window().statusBar()->isHidden());
    EXPECT_FALSE(Window().menuBar()->isHidden());
}

TEST_F(MainWindowTest, TheGuardLeavesFullScreenForItsLifetime)
{
    Open(false);
    CFullScreen& fullScreen = Window().FullScreen();
    {
        CFullScreenGuard guard(&fullScreen);
        EXPECT_FALSE(fullScreen.IsActive());
    }
    EXPECT_FALSE(fullScreen.IsActive());

    fullScreen.EnterFullScreen();
    {
        CFullScreenGuard guard(&fullScreen);
        EXPECT_FALSE(fullScreen.IsActive());
        EXPECT_FALSE(Window().ScreenView().IsLetterboxed());
    }
    EXPECT_TRUE(fullScreen.IsActive());
    EXPECT_TRUE(Window().ScreenView().IsLetterboxed());
}

// The commands' menu texts (the key's name after a tab) and their keys.
struct CommandCase {
    const char* name;
    Command id;
    const char* text;
    QList<QKeySequence> keys;
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class MainWindowCommandTest : public MainWindowTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(MainWindowCommandTest, HasItsMenuTextAndKeys)
{
    Open(false);
    const CommandCase& c = GetParam();
    EXPECT_EQ(Action(c.id).text(), QString::fromLatin1(c.text));
    EXPECT_EQ(Action(c.id).shortcuts(), c.keys);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, MainWindowCommandTest,
    ::testing::Values(CommandCase{"LoadState", Command::LoadState, "&Load State...", {}},
                      CommandCase{"SaveState", Command::SaveState, "&Save State...", {}},
                      CommandCase{"LoadTape", Command::LoadTape, "Load &Tape...", {}},
                      CommandCase{"Print", Command::Print, "&Print...", {}},
                      CommandCase{"ImageManager", Command::ImageManager, "&Disk Image manager...\tAlt+I",
                                  {QKeySequence(Qt::ALT | Qt::Key_I)}},
                      CommandCase{"StepInto", Command::StepInto, "Step &Into\tF11", {QKeySequence(Qt::Key_F11)}},
                      CommandCase{"StepOver", Command::StepOver, "Step &Over\tF10", {QKeySequence(Qt::Key_F10)}},
                      CommandCase{"StepOut", Command::StepOut, "Step O&ut\tShift+F11",
                                  {QKeySequence(Qt::SHIFT | Qt::Key_F11)}},
                      // The menu names Ctrl+F9, but no key gives the command.
                      CommandCase{"BreakpointCondition", Command::BreakpointCondition,
                                  "Breakpoint C&ondition...\tCtrl+F9", {}},
                      CommandCase{"SetAddress", Command::SetDebugAddress, "Set &Address...\tF8",
                                  {QKeySequence(Qt::Key_F8)}},
                      CommandCase{"RunToCursor", Command::RunToCursor, "Run To &Cursor\tCtrl+F10",
                                  {QKeySequence(Qt::CTRL | Qt::Key_F10)}},
                      CommandCase{"Breakpoint", Command::Breakpoint, "Break&point\tF9", {QKeySequence(Qt::Key_F9)}},
                      CommandCase{"NextPane", Command::NextPane, "Ne&xt Pane\tF6", {QKeySequence(Qt::Key_F6)}},
                      CommandCase{"PreviousPane", Command::PreviousPane, "Pre&vious Pane\tShift+F6",
                                  {QKeySequence(Qt::SHIFT | Qt::Key_F6)}},
                      CommandCase{"DebugWindow", Command::DebugWindow, "&Debug Window\tAlt+D",
                                  {QKeySequence(Qt::ALT | Qt::Key_D)}},
                      CommandCase{"RegistersDump", Command::RegistersDump, "Registers and &Memory Dump\tAlt+M",
                                  {QKeySequence(Qt::ALT | Qt::Key_M)}},
                      CommandCase{"TapeControl", Command::TapeControl, "Tap&e Control\tAlt+T",
                                  {QKeySequence(Qt::ALT | Qt::Key_T)}},
                      CommandCase{"RecordTape", Command::RecordTape, "&Record Tape\tAlt+R",
                                  {QKeySequence(Qt::ALT | Qt::Key_R)}},
                      // Alt+C opens the CPU menu.
                      CommandCase{"TapeManager", Command::TapeManager, "&Tape manager...\tAlt+C",
                                  {QKeySequence(Qt::ALT | Qt::Key_C)}}),
    [](const ::testing::TestParamInfo<CommandCase>& testCase) { return std::string(testCase.param.name); });

TEST_F(MainWindowTest, ToolBarButtonsComeInOrderWithTheirTips)
{
    Open(false);
    QStringList tips;
    for (const QAction* action : Window().findChild<QToolBar*>()->actions())
        tips << (action->isSeparator() ? QStringLiteral("|") : action->toolTip());
    EXPECT_EQ(tips, QStringList({"Load Emulator State", "Save Emulator State", "Load BK Tape", "|", "Reset CPU", "|",
                                 "Full Screen Mode", " Switch Color Mode", "|", "Print", "|", "About"}));
}

// The menus in their order, each with its items' texts and "|" for a separator.
// A key that both a command and a menu title's mnemonic claim does neither in Qt (Alt+D
// opened nothing and showed no debug window), and neither does one two commands share.
TEST_F(MainWindowTest, NoTwoCommandsOrMenusClaimOneKey)
{
    Open(false);
    std::map<QKeySequence, QString> claimed;
    for (const QAction* menu : Window().menuBar()->actions()) {
        const QKeySequence mnemonic = QKeySequence::mnemonic(menu->text());
        if (!mnemonic.isEmpty()) claimed.emplace(mnemonic, menu->text());
    }
    for (const QAction* action : Window().findChildren<QAction*>()) {
        for (const QKeySequence& key : action->shortcuts()) {
            const auto [where, fresh] = claimed.emplace(key, action->text());
            EXPECT_TRUE(fresh) << key.toString().toStdString() << ": " << action->text().toStdString() << " and "
                               << where->second.toStdString();
        }
    }
}

TEST_F(MainWindowTest, MenusListTheirCommandsInOrder)
{
    Open(false);
    QList<QStringList> menus;
    for (const QAction* menu : Window().menuBar()->actions()) {
        QStringList items = {menu->text()};
        for (const QAction* item : menu->menu()->actions())
            items << (item->isSeparator() ? QStringLiteral("|") : item->text());
        menus << items;
    }
    const QList<QStringList> expected = {
        {"&File", "&Open...\tCtrl+O", "Recent &Files", "|", "&Load State...", "&Save State...", "|", "Load &Tape...", "|",
         "&Print...", "|", "E&xit\tAlt+F4"},
        {"&Edit", "&Paste\tCtrl+Shift+V"},
        {"C&PU", "&Run CPU\tF7", "|", "Run BK0010(01)", "Run BK0010(01) with Focal", "Run BK0010(01) extended 32K",
         "Run BK0010(01) with FDD + extended 16K", "|", "&Accelerate\t+", "&Slow Down\t-", "&Normal Speed",
         "Speed \u00d7&2", "Speed \u00d7&4", "Speed \u00d7&8", "&Maximum Speed"},
        {"&Options", "Enable &Sound\tAlt+S", "Enable &Covox", "&Volume...", "|", "&Natural Keyboard",
         "Emulate BK &Keyboard", "Enable Jo&ystick", "|", "Use Saves &directory as default (BASIC or Focal)",
         "Emulate Tape L&oading", "Emulate Tape S&aving", "|", "&Disk Image manager...\tAlt+I", "&Tape manager...\tAlt+C",
         "&Record Tape\tAlt+R", "&Firmware...", "|",
         "Show &Performance on Status Bar"},
        {"De&bug", "Break\tF5", "Step &Into\tF11", "Step &Over\tF10", "Step O&ut\tShift+F11",
         "Run To &Cursor\tCtrl+F10", "|", "Break&point\tF9", "Breakpoint C&ondition...\tCtrl+F9",
         "Set &Address...\tF8"},
        {"&View", "&Toolbar", "&Status Bar", "&Debug Window\tAlt+D", "Registers and &Memory Dump\tAlt+M",
         "Tap&e Control\tAlt+T", "Ne&xt Pane\tF6", "Pre&vious Pane\tShift+F6", "|", "C&olor Mode\tScroll Lock",
         "&FullScreen Mode\tAlt+Enter", "&Adaptive B/W Mode\tCtrl+Scroll Lock", "&Preserve Current Mode (Slower)",
         "|", "Si&ze", "S&mooth Scaling"},
        {"&Help", "&BK Keyboard\tF1", "&About Tervane..."},
    };
    EXPECT_EQ(menus, expected);

    // The machine variants, and they alone, share one radio group.
    const QActionGroup* variants = Action(Command::MachineBasic).actionGroup();
    ASSERT_NE(variants, nullptr);
    QList<QAction*> grouped;
    for (const Command id : Window().Commands()) {
        if (Action(id).actionGroup()) grouped << &Action(id);
    }
    EXPECT_EQ(grouped, variants->actions());
    EXPECT_EQ(grouped, QList<QAction*>({&Action(Command::MachineBasic), &Action(Command::MachineFocal),
                                        &Action(Command::MachineExtended32K), &Action(Command::MachineFloppy)}));
}

TEST_F(MainWindowTest, LoadTapeIsGreyedWhileTapeLoadingIsEmulated)
{
    Open(false, {{"Emulate load tape operations", "yes"}});
    EXPECT_FALSE(Action(Command::LoadTape).isEnabled());
    Trigger(Command::EmulateTapeLoad);
    EXPECT_TRUE(Action(Command::LoadTape).isEnabled());
}

TEST_F(MainWindowTest, LoadTapePlaysTheChosenFileFromTheTapesDirectory)
{
    Open(false);
    Trigger(Command::LoadTape);  // cancelled
    EXPECT_FALSE(Session().Tape().IsPlaying());
    ASSERT_EQ(m_host.Requests().size(), 1u);
    const CFileDialogHost::Request& request = m_host.Requests()[0];
    EXPECT_FALSE(request.save);
    EXPECT_EQ(request.request.directory, Session().GetSettings().tapesDirectory);
    EXPECT_EQ(request.request.filter, "BK tape file (*.tap)|*.tap|Microsoft Wave (.wav)|*.wav|");
    EXPECT_EQ(request.request.defaultExtension, ".tap");
    EXPECT_EQ(request.request.preview, FilePreview::Tape);

    // A wave from another folder, which does not become the Tapes directory.
    const std::string tapes = Session().GetSettings().tapesDirectory;
    const std::string wave = m_directory->Path() + "song.WAV";
    const std::vector<uint8_t> samples(1000, 0x80);
    ASSERT_TRUE(WriteWaveFile(wave, samples));
    m_host.QueueFile(wave);
    Trigger(Command::LoadTape);
    EXPECT_EQ(Session().Tape().GetWaveLength(), samples.size());
    EXPECT_TRUE(Session().Tape().IsPlaying());
    EXPECT_EQ(Session().GetSettings().tapesDirectory, tapes);

    // A file that is no tape leaves the tape as it was, and says so.
    const std::string garbage = m_directory->Path() + "garbage.tap";
    std::ofstream(garbage) << "no tape";
    m_host.QueueFile(garbage);
    const size_t errors = m_host.Errors().size();
    Trigger(Command::LoadTape);
    EXPECT_EQ(Session().Tape().GetWaveLength(), samples.size());
    ASSERT_EQ(m_host.Errors().size(), errors + 1);
    EXPECT_NE(m_host.Errors().back().find("garbage.tap"), std::string::npos);
}

TEST_F(MainWindowTest, SaveStateThenLoadStateBringsTheMachineBack)
{
    TERVANE_REQUIRE_ROMS();
    Open(true);
    for (int i = 0; i < 50; ++i) Session().RunSlice(false);
    constexpr uint16_t kAddress = 030000;
    Machine().PokeWord(kAddress, 012345);
    const std::string memoryDirectory = Session().GetSettings().memoryDirectory;

    Trigger(Command::SaveState);  // cancelled: nothing changes
    EXPECT_EQ(Session().GetSettings().memoryDirectory, memoryDirectory);

    const std::string folder = m_directory->Path() + "states/";
    std::filesystem::create_directory(folder);
    m_host.QueueFile(folder + "snap.msf");
    Trigger(Command::SaveState);
    ASSERT_EQ(m_host.Requests().size(), 2u);
    const CFileDialogHost::Request save = m_host.Requests()[1];
    EXPECT_TRUE(save.save);
    EXPECT_EQ(save.request.directory, memoryDirectory);
    EXPECT_EQ(save.request.filter, "Memory state file (.msf)|*.msf|");
    EXPECT_EQ(save.request.defaultExtension, ".msf");
    EXPECT_TRUE(std::filesystem::exists(folder + "snap.msf"));
    // The state's folder is where the next state dialog starts.
    EXPECT_EQ(Session().GetSettings().memoryDirectory, folder);

    Trigger(Command::MachineFocal);
    ASSERT_NE(Session().Machine(), nullptr);
    ASSERT_NE(Machine().PeekWord(kAddress), 012345);
    m_host.QueueFile(folder + "snap.msf");
    Trigger(Command::LoadState);
    ASSERT_EQ(m_host.Requests().size(), 3u);
    const CFileDialogHost::Request load = m_host.Requests()[2];
    EXPECT_FALSE(load.save);
    EXPECT_EQ(load.request.directory, folder);
    EXPECT_EQ(load.request.filter, "Memory state file (.msf)|*.msf|");
    ASSERT_NE(Session().Machine(), nullptr);
    EXPECT_EQ(Machine().GetType(), 1);
    EXPECT_EQ(Machine().PeekWord(kAddress), 012345);
    EXPECT_TRUE(Action(Command::MachineBasic).isChecked());
    EXPECT_EQ(Window().windowTitle(), "snap.msf - Tervane");
}

TEST_F(MainWindowTest, SteppingCommandsWorkOnlyOnAStoppedMachine)
{
    TERVANE_REQUIRE_ROMS();
    Open(true);
    const std::vector<Command> steps = {Command::StepInto, Command::StepOver, Command::StepOut};
    for (const Command id : steps) EXPECT_FALSE(Action(id).isEnabled()) << Action(id).text().toStdString();
    EXPECT_FALSE(Action(Command::BreakpointCondition).isEnabled());
    EXPECT_TRUE(Action(Command::SetDebugAddress).isEnabled());

    Trigger(Command::Break);
    for (const Command id : steps) EXPECT_TRUE(Action(id).isEnabled()) << Action(id).text().toStdString();
    EXPECT_FALSE(Action(Command::BreakpointCondition).isEnabled());

    // JSR PC,@#10100; NOP at 10000, and the subroutine NOP; RTS PC at 10100.
    for (const auto& [address, word] : std::vector<std::pair<uint16_t, uint16_t>>{
             {010000, 004737}, {010002, 010100}, {010004, 000240}, {010100, 000240}, {010102, 000207}})
        Machine().PokeWord(address, word);
    CCpu& cpu = Machine().Cpu();
    cpu.SetReg(6, 01000);
    cpu.SetReg(7, 010000);
    const auto step = [&](Command id) {
        Trigger(id);
        EXPECT_FALSE(Action(id).isEnabled()) << "while the step runs";
        Session().RunSlice(false);
        Window().UpdateCommands();
        EXPECT_FALSE(Machine().IsRunning());
        EXPECT_TRUE(Action(id).isEnabled());
        return cpu.GetReg(7);
    };
    EXPECT_EQ(step(Command::StepInto), 010100);
    EXPECT_EQ(step(Command::StepOut), 010004);
    cpu.SetReg(7, 010000);
    EXPECT_EQ(step(Command::StepOver), 010004);
}

// The debug view of a stopped machine over a loop of three NOPs and a branch back at
// 10000, with the PC at its start.
class MainWindowDebugTest : public MainWindowTest {
protected:
    static constexpr uint16_t kLoop = 010000;

    void SetUp() override
    {
        TERVANE_REQUIRE_ROMS();
        Open(true, {{"Show debug window", "yes"}});
        Window().show();  // the view's rows follow its size, which it has once shown
        Trigger(Command::Break);
        LoadWords(Machine(), kLoop, {000240, 000240, 000240, 000774});
        Machine().Cpu().SetReg(CCpu::kPC, kLoop);
        Session().Debugger().SetTopAddress(kLoop);
        Window().DebugPanes().Reload();
        ASSERT_GT(View().model()->rowCount(), 3);
    }

    CDebugView& View() { return Window().DebugPanes().View(); }
    void SelectRow(int row) { View().setCurrentIndex(View().model()->index(row, CDebugViewModel::kAddress)); }
    // A key pressed in the debug view, which passes on the keys it has no use for.
    void PressInView(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&View(), &event);
    }
    void RunSlices()
    {
        for (int slice = 0; slice < 5 && Machine().IsRunning(); ++slice) Session().RunSlice(false);
    }
    QString StatusLine() { return Window().DebugPanes().StatusLine().text(); }
};

TEST_F(MainWindowDebugTest, BreakpointOnTheSelectedRowStopsTheRunningMachineThere)
{
    SelectRow(2);
    PressInView(Qt::Key_F9);
    EXPECT_TRUE(Session().Debugger().HasBreakpoint(kLoop + 4));
    EXPECT_TRUE(View().model()->index(2, 0).data(Qt::DecorationRole).isValid());
    Trigger(Command::Break);  // Continue
    EXPECT_EQ(StatusLine(), "Running");
    RunSlices();
    EXPECT_FALSE(Machine().IsRunning());
    EXPECT_EQ(Oct(Machine().Cpu().GetReg(CCpu::kPC)), Oct(kLoop + 4));
    EXPECT_EQ(StatusLine(), "Stopped at breakpoint 10004");
    // The stop moved the view to the PC, whose row carries both markers.
    EXPECT_EQ(View().model()->index(0, CDebugViewModel::kAddress).data().toString(), "10004");

    // F9 again on the same address takes the breakpoint away.
    SelectRow(0);
    PressInView(Qt::Key_F9);
    EXPECT_TRUE(Session().Debugger().Breakpoints().empty());
}

TEST_F(MainWindowDebugTest, BreakGivesTheDebugViewTheKeyboardAndF6PassesItRound)
{
    QApplication::setActiveWindow(&Window());
    Trigger(Command::Break);  // Continue
    Trigger(Command::Break);
    EXPECT_EQ(QApplication::focusWidget(), &View());
    // The registers pane is hidden: the next pane is the BK's screen, then the view again.
    Trigger(Command::NextPane);
    EXPECT_EQ(QApplication::focusWidget(), &Window());
    Trigger(Command::NextPane);
    EXPECT_EQ(QApplication::focusWidget(), &View());
    Trigger(Command::RegistersDump);
    Trigger(Command::PreviousPane);
    EXPECT_EQ(QApplication::focusWidget(), &Window());
    Trigger(Command::PreviousPane);
    EXPECT_TRUE(Window().DebugPanes().Registers().isAncestorOf(QApplication::focusWidget()));
}

// A new machine (another variant here; a loaded state alike) is shown at once, not the
// stop of the machine it replaced.
TEST_F(MainWindowDebugTest, ThePanesShowANewMachineAtOnce)
{
    Machine().Cpu().SetReg(CCpu::kSP, 01234);
    Window().DebugPanes().Reload();
    Trigger(Command::MachineFocal);
    EXPECT_EQ(StatusLine().toStdString(), Session().Debugger().StopDescription());
    CEditTableModel& cpu = Window().DebugPanes().Registers().CpuRegisters();
    EXPECT_EQ(cpu.Text(0, CCpu::kSP), QString::number(Machine().Cpu().GetReg(CCpu::kSP), 8));
    // Nothing of the new machine has changed yet.
    EXPECT_FALSE(cpu.index(0, CCpu::kSP).data(Qt::ForegroundRole).isValid());
}

TEST_F(MainWindowDebugTest, RunToCursorRunsToTheSelectedRow)
{
    SelectRow(3);
    PressInView(Qt::Key_F10, Qt::ControlModifier);
    RunSlices();
    EXPECT_FALSE(Machine().IsRunning());
    EXPECT_EQ(Oct(Machine().Cpu().GetReg(CCpu::kPC)), Oct(kLoop + 6));
    EXPECT_EQ(StatusLine(), "Ran to 10006");
}

TEST_F(MainWindowDebugTest, EditsReachTheMachineAndAPcEditMovesTheView)
{
    CEditTableModel& cpu = Window().DebugPanes().Registers().CpuRegisters();
    cpu.setData(cpu.index(0, 0), QStringLiteral("1234"));
    EXPECT_EQ(Oct(Machine().Cpu().GetReg(0)), Oct(01234));
    EXPECT_EQ(cpu.Text(0, 0), "1234");

    cpu.setData(cpu.index(0, CCpu::kPC), QStringLiteral("10002"));
    EXPECT_EQ(Oct(Machine().Cpu().GetReg(CCpu::kPC)), Oct(kLoop + 2));
    EXPECT_EQ(View().model()->index(0, CDebugViewModel::kAddress).data().toString(), "10002");
    EXPECT_TRUE(View().model()->index(0, 0).data(Qt::DecorationRole).isValid());

    // A stop refreshes the pane and writes nothing.
    const uint16_t r0 = Machine().Cpu().GetReg(0);
    int edits = 0;
    QObject::connect(&cpu, &CEditTableModel::CellEdited, [&edits] { ++edits; });
    Window().DebugPanes().RefreshAtStop();
    EXPECT_EQ(edits, 0);
    EXPECT_EQ(Machine().Cpu().GetReg(0), r0);
}

// The panes' View commands show and hide them and keep their state in the configuration.
TEST_F(MainWindowTest, PaneCommandsShowThePanesAndKeepTheirState)
{
    Open(false, {{"Show debug window", "yes"}});
    EXPECT_TRUE(Action(Command::DebugWindow).isChecked());
    EXPECT_FALSE(Action(Command::RegistersDump).isChecked());
    EXPECT_TRUE(Window().DebugPanes().IsDebugWindowShown());

    Press(Qt::Key_D, Qt::AltModifier);
    Press(Qt::Key_M, Qt::AltModifier);
    EXPECT_FALSE(Action(Command::DebugWindow).isChecked());
    EXPECT_TRUE(Action(Command::RegistersDump).isChecked());
    EXPECT_FALSE(Window().DebugPanes().IsDebugWindowShown());
    EXPECT_TRUE(Window().DebugPanes().IsRegistersPaneShown());

    // A new start reads the state the commands left.
    m_window.reset();
    m_window = std::make_unique<CMainWindow>(m_directory->Path(), m_host);
    EXPECT_FALSE(Action(Command::DebugWindow).isChecked());
    EXPECT_TRUE(Action(Command::RegistersDump).isChecked());
}

// Answers the Set debug address dialog once it is shown: keeps the fields' texts as shown,
// types the new ones and presses OK or Cancel.
class CDebugAddressAnswer {
public:
    CDebugAddressAnswer(CMainWindow& window, QString debugAddress, QString dumpAddress, bool ok)
    {
        QTimer::singleShot(0, &window, [this, &window, debugAddress, dumpAddress, ok] {
            auto* dialog = window.findChild<CDebugAddressDialog*>();
            if (!dialog) return;
            title = dialog->windowTitle();
            for (QLabel* label : dialog->findChildren<QLabel*>()) {
                auto* field = qobject_cast<QLineEdit*>(label->buddy());
                if (!field) continue;
                shown << label->text() + "=" + field->text();
                field->setText(label->text() == "&Debug address:" ? debugAddress : dumpAddress);
            }
            if (ok)
                dialog->accept();
            else
                dialog->reject();
        });
    }

    QString title;
    QStringList shown;
};

TEST_F(MainWindowTest, SetDebugAddressShowsAndSetsBothAddressesInOctal)
{
    Open(false);
    const CDebugger& debugger = Session().Debugger();
    const CDebugAddressAnswer answer(Window(), "1000", "2000", true);
    Trigger(Command::SetDebugAddress);
    EXPECT_EQ(answer.title, "Set debug address");
    EXPECT_EQ(answer.shown, QStringList({"&Debug address:=100000", "D&ump address:=1000"}));
    EXPECT_EQ(debugger.GetTopAddress(), 01000);
    EXPECT_EQ(debugger.GetDumpAddress(), 02000);

    const CDebugAddressAnswer cancel(Window(), "7", "7", false);
    Trigger(Command::SetDebugAddress);
    EXPECT_EQ(cancel.shown, QStringList({"&Debug address:=1000", "D&ump address:=2000"}));
    EXPECT_EQ(debugger.GetTopAddress(), 01000);
    EXPECT_EQ(debugger.GetDumpAddress(), 02000);
}

// Drags the URLs over the window and drops them, as a file manager does; false when the
// window refuses them.
bool Drop(QWidget& window, const QList<QUrl>& urls)
{
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.ignore();
    QApplication::sendEvent(&window, &enter);
    if (!enter.isAccepted()) return false;
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.ignore();
    QApplication::sendEvent(&window, &drop);
    // The file is opened once the drop is over.
    QCoreApplication::processEvents();
    return drop.isAccepted();
}

QUrl FileUrl(const std::string& path) { return QUrl::fromLocalFile(QString::fromStdString(path)); }

TEST_F(MainWindowTest, ADroppedProgramFileIsLoadedByTheEmulatedTapeLoad)
{
    TERVANE_REQUIRE_ROMS();
    Open(true);
    Session().UseEmulatedClock();
    const std::string games = m_directory->Path() + "games/";
    std::filesystem::create_directory(games);
    {
        // Four bytes for 010000.
        std::ofstream file(games + "GAME.BIN", std::ios::binary);
        file.write("\x00\x10\x04\x00\x12\x34\x56\x78", 8);
    }
    ASSERT_TRUE(Drop(Window(), {FileUrl(games + "GAME.BIN"), FileUrl(m_directory->Path() + "tervane.ini")}));
    EXPECT_EQ(Session().Pending().program, "GAME.BIN");
    EXPECT_EQ(Session().GetSettings().programsDirectory, games);
    EXPECT_TRUE(Session().GetSettings().emulateTapeLoad);
    EXPECT_TRUE(Action(Command::EmulateTapeLoad).isChecked());
    EXPECT_FALSE(Action(Command::LoadTape).isEnabled());
    EXPECT_TRUE(Session().Script().IsRunning());
    ASSERT_NE(Session().Machine(), nullptr);

    // The script types the monitor's load command; the tape load takes the dropped file.
    for (int slice = 0; slice < 2000 && !Session().Pending().program.empty(); ++slice) Session().RunSlice(false);
    EXPECT_TRUE(Session().Pending().program.empty());
    EXPECT_EQ(Machine().PeekWord(010000), 0x3412);
    EXPECT_EQ(Machine().PeekWord(010002), 0x7856);
}

TEST_F(MainWindowTest, ADropWithoutLocalFilesIsRefused)
{
    Open(false);
    EXPECT_FALSE(Drop(Window(), {QUrl("https://example.org/GAME.BIN")}));
    EXPECT_FALSE(Drop(Window(), {}));
    EXPECT_EQ(Session().Pending(), PendingNames{});
}

// The title names the file last opened, by a dialog or a drop; a cancelled dialog and a
// file of no kind leave it as it was.
TEST_F(MainWindowTest, TheTitleNamesTheFileLastOpened)
{
    Open(false);
    EXPECT_EQ(Window().windowTitle(), "Tervane");
    Trigger(Command::LoadTape);  // cancelled
    EXPECT_EQ(Window().windowTitle(), "Tervane");

    const std::vector<uint8_t> samples(1000, 0x80);
    const std::string song = m_directory->Path() + "song.wav";
    const std::string dropped = m_directory->Path() + "dropped.wav";
    ASSERT_TRUE(WriteWaveFile(song, samples));
    ASSERT_TRUE(WriteWaveFile(dropped, samples));
    m_host.QueueFile(song);
    Trigger(Command::LoadTape);
    EXPECT_EQ(Window().windowTitle(), "song.wav - Tervane");

    ASSERT_TRUE(Drop(Window(), {FileUrl(dropped)}));
    EXPECT_EQ(Window().windowTitle(), "dropped.wav - Tervane");
    ASSERT_TRUE(Drop(Window(), {FileUrl(m_directory->Path() + "tervane.ini")}));
    EXPECT_EQ(Window().windowTitle(), "dropped.wav - Tervane");

    // A state that is refused is not the machine's.
    const std::string bogus = m_directory->Path() + "bogus.msf";
    std::ofstream(bogus) << "not a state";
    m_host.QueueFile(bogus);
    Trigger(Command::LoadState);
    EXPECT_EQ(Window().windowTitle(), "dropped.wav - Tervane");
}

// File, Open... takes every kind through the same road as a drop, and the file opened
// heads the recent files, which open it again.
TEST_F(MainWindowTest, OpenTakesAnyKindAndKeepsTheRecentFiles)
{
    Open(false);
    const std::string song = m_directory->Path() + "song.wav";
    ASSERT_TRUE(WriteWaveFile(song, std::vector<uint8_t>(1000, 0x80)));
    m_host.QueueFile(song);
    Trigger(Command::Open);
    ASSERT_FALSE(m_host.Requests().empty());
    EXPECT_NE(m_host.Requests().back().request.filter.find("*.bkscript"), std::string::npos);
    EXPECT_EQ(Window().windowTitle(), "song.wav - Tervane");
    EXPECT_EQ(Session().RecentFiles(), std::vector<std::string>{song});
    ASSERT_EQ(Window().RecentFilesMenu()->actions().size(), 1);
    EXPECT_EQ(Window().RecentFilesMenu()->actions()[0]->text().toStdString(), song);

    // A file that is refused is told of, and neither changes the title nor joins the list.
    const std::string notes = m_directory->Path() + "notes.txt";
    std::ofstream(notes) << "text";
    m_host.QueueFile(notes);
    Trigger(Command::Open);
    ASSERT_FALSE(m_host.Errors().empty());
    EXPECT_NE(m_host.Errors().back().find(notes), std::string::npos);
    EXPECT_EQ(Window().windowTitle(), "song.wav - Tervane");
    EXPECT_EQ(Session().RecentFiles(), std::vector<std::string>{song});
}

// Without firmware the first start runs the free firmware; once the firmware dialog has
// taken the BK's files, the machine starts again on them without a restart.
TEST_F(MainWindowTest, TheMachineStartsOnceTheFirmwareIsImported)
{
    TERVANE_REQUIRE_ROMS();
    Create(false);
    Start();
    ASSERT_TRUE(Session().IsFreeFirmwareRunning());
    QString report;
    QString said;
    QStringList states;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CFirmwareDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QStringList files;
        for (const char* name : {"monit10.rom", "basic10_1.rom", "basic10_2.rom", "basic10_3.rom"})
            files << QString::fromStdString((test::RomDir() / name).string());
        dialog->Import(files, false);
        report = dialog->Report();
        said = dialog->ProblemText();
        for (int row = 0; row < dialog->Table().rowCount(); ++row) states << dialog->Table().item(row, 1)->text();
        dialog->reject();
    });
    Trigger(Command::Firmware);

    EXPECT_EQ(states, QStringList({"found", "found", "found", "found", "missing", "missing", "missing"}));
    EXPECT_EQ(report.count(QStringLiteral(" is now the ")), 4) << report.toStdString();
    EXPECT_EQ(said, "The machine has all its firmware now: it starts when this window closes.");
    ASSERT_NE(Session().Machine(), nullptr);
    EXPECT_EQ(Session().MachineType(), 1);
    EXPECT_TRUE(Session().IsMachineRunning());
    EXPECT_FALSE(Session().IsFreeFirmwareRunning());
    EXPECT_TRUE(std::filesystem::exists(m_directory->Path() + "roms/monit10.rom"));
}

// The options the menus change hold at the next start, the bars' visibility among them.
TEST_F(MainWindowTest, MenuOptionsHoldAtTheNextStart)
{
    Create(false);
    for (const Command id : {Command::ToolBar, Command::StatusBar, Command::EmulateTapeSave, Command::Covox,
                             Command::ColorMode})
        Trigger(id);
    const std::string directory = m_directory->Path();
    m_window = std::make_unique<CMainWindow>(directory, m_host);
    for (const Command id : {Command::ToolBar, Command::StatusBar, Command::Covox, Command::ColorMode})
        EXPECT_FALSE(Action(id).isChecked()) << Action(id).text().toStdString();
    EXPECT_TRUE(Action(Command::EmulateTapeSave).isChecked());
    EXPECT_TRUE(Window().findChild<QToolBar*>()->isHidden());
    EXPECT_FALSE(Session().Screen().IsColorMode());
}

}  // namespace
}  // namespace tervane
