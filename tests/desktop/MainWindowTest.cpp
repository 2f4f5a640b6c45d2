#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QStatusBar>
#include <functional>
#include <memory>
#include <ostream>

#include "DesktopTestSupport.h"
#include "app/EmulatorSession.h"
#include "desktop/FullScreen.h"
#include "desktop/MainWindow.h"
#include "desktop/ScreenWidget.h"
#include "machine/Motherboard.h"
#include "sound/SoundSinks.h"
#include "support/TestMachine.h"
#include "support/TestPaths.h"
#include "video/Picture.h"

namespace tervane {
namespace {

using W = CMainWindow;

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
        Trigger(W::ID_CPU_BK0010);
    }
    // Starts as the program does, with a sound output that takes every block at once.
    void Start() { m_window->Start(std::make_unique<CImmediateSoundSink>(50, false)); }

    CMainWindow& Window() { return *m_window; }
    CEmulatorSession& Session() { return m_window->Session(); }
    CMotherboard& Machine() { return *Session().Machine(); }
    QAction& Action(W::Command id) { return *m_window->Action(id); }
    void Trigger(W::Command id) { Action(id).trigger(); }

    void SendKey(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false)
    {
        QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
        QApplication::sendEvent(m_window.get(), &event);
    }
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { SendKey(QEvent::KeyPress, key, modifiers); }
    void Release(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { SendKey(QEvent::KeyRelease, key, modifiers); }

    uint16_t Register(uint16_t address) { return Machine().PeekWord(address); }
    bool KeyCodeReady() { return Register(CMotherboard::kRegKeyboardStatus) & CMotherboard::kKeyReady; }
    bool KeyDown() { return !(Register(CMotherboard::kRegSystem) & CMotherboard::kSystemKeyUp); }

    test::CRecordingHost m_host;
    std::unique_ptr<test::CTempProgramDirectory> m_directory;
    std::unique_ptr<CMainWindow> m_window;
};

TEST_F(MainWindowTest, MissingFirmwareIsReportedOnceAndLeavesNoMachine)
{
    Open(false);
    ASSERT_EQ(m_host.Errors().size(), 1u);
    EXPECT_NE(m_host.Errors()[0].find("monit10.rom"), std::string::npos);
    EXPECT_NE(m_host.Errors()[0].find("roms/"), std::string::npos);
    EXPECT_EQ(Session().Machine(), nullptr);

    // Commands on the machine have nothing to act on.
    for (const W::Command id : {W::ID_CPU_RUN, W::ID_CPU_ACCELERATE, W::ID_CPU_SLOW_DOWN, W::ID_CPU_NORMAL_SPEED,
                                W::ID_DEBUG_BREAK})
        EXPECT_FALSE(Action(id).isEnabled()) << id;
    for (const W::Command id : {W::ID_CPU_BK0010, W::ID_CPU_FOCAL, W::ID_CPU_EXTENDED_32K, W::ID_CPU_FDD})
        EXPECT_FALSE(Action(id).isChecked()) << id;
    // The rest is there.
    for (const W::Command id : {W::ID_CPU_BK0010, W::ID_VIEW_FULL_SCREEN, W::ID_VIEW_COLOR_MODE, W::ID_OPTIONS_SOUND,
                                W::ID_APP_ABOUT, W::ID_APP_EXIT})
        EXPECT_TRUE(Action(id).isEnabled()) << id;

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
    EXPECT_TRUE(Action(W::ID_CPU_BK0010).isChecked());
}

// Missing firmware is told once at start-up, also when a program file named from outside
// asks for the machine itself.
TEST_F(MainWindowTest, StartUpTellsOfMissingFirmwareOnce)
{
    for (const char* program : {"", "game.bin"}) {
        m_host = test::CRecordingHost();
        Create(false);
        Session().Pending().program = program;
        Start();
        EXPECT_EQ(m_host.Errors().size(), 1u) << "program named: '" << program << "'";
        EXPECT_EQ(Session().Machine(), nullptr);
    }
}

TEST_F(MainWindowTest, TheMachineVariantCarriesTheRadioMark)
{
    TERVANE_REQUIRE_ROMS();
    Open(true);
    ASSERT_NE(Session().Machine(), nullptr);
    EXPECT_TRUE(m_host.Errors().empty());
    EXPECT_TRUE(Action(W::ID_CPU_BK0010).isChecked());
    EXPECT_FALSE(Action(W::ID_CPU_FOCAL).isChecked());

    Trigger(W::ID_CPU_FOCAL);
    ASSERT_NE(Session().Machine(), nullptr);
    EXPECT_EQ(Machine().GetType(), 2);
    EXPECT_FALSE(Action(W::ID_CPU_BK0010).isChecked());
    EXPECT_TRUE(Action(W::ID_CPU_FOCAL).isChecked());
    EXPECT_TRUE(Action(W::ID_CPU_RUN).isEnabled());
}

TEST_F(MainWindowTest, BreakAndContinueShareOneCommand)
{
    TERVANE_REQUIRE_ROMS();
    Open(true);
    ASSERT_TRUE(Machine().IsRunning());
    EXPECT_EQ(Action(W::ID_DEBUG_BREAK).text(), "Break\tF5");

    Trigger(W::ID_DEBUG_BREAK);
    EXPECT_FALSE(Machine().IsRunning());
    EXPECT_EQ(Action(W::ID_DEBUG_BREAK).text(), "Continue\tF5");

    Trigger(W::ID_DEBUG_BREAK);
    EXPECT_TRUE(Machine().IsRunning());
    EXPECT_EQ(Action(W::ID_DEBUG_BREAK).text(), "Break\tF5");
}

TEST_F(MainWindowTest, PauseAfterStartBuildsTheMachineStopped)
{
    TERVANE_REQUIRE_ROMS();
    Open(true, {{"Pause CPU after emulator start", "yes"}});
    EXPECT_FALSE(Machine().IsRunning());
    EXPECT_EQ(Action(W::ID_DEBUG_BREAK).text(), "Continue\tF5");
}

TEST_F(MainWindowTest, SpeedCommandsStopAtTheSpeedLimits)
{
    TERVANE_REQUIRE_ROMS();
    Open(true);
    Machine().SetSpeedFactor(CMotherboard::kMaxSpeed - 2);
    Window().UpdateCommands();
    ASSERT_TRUE(Action(W::ID_CPU_ACCELERATE).isEnabled());
    Trigger(W::ID_CPU_ACCELERATE);
    EXPECT_EQ(Machine().GetSpeedFactor(), CMotherboard::kMaxSpeed);
    EXPECT_FALSE(Action(W::ID_CPU_ACCELERATE).isEnabled());
    EXPECT_TRUE(Action(W::ID_CPU_SLOW_DOWN).isEnabled());

    Machine().SetSpeedFactor(4);
    Trigger(W::ID_CPU_SLOW_DOWN);
    EXPECT_EQ(Machine().GetSpeedFactor(), 2);
    EXPECT_FALSE(Action(W::ID_CPU_SLOW_DOWN).isEnabled());
    EXPECT_TRUE(Action(W::ID_CPU_ACCELERATE).isEnabled());

    Trigger(W::ID_CPU_NORMAL_SPEED);
    EXPECT_EQ(Machine().GetSpeedFactor(), CMotherboard::kNormalSpeed);
    EXPECT_TRUE(Action(W::ID_CPU_SLOW_DOWN).isEnabled());
}

// Each toggle inverts its flag and shows the new value as its check mark.
struct ToggleCase {
    const char* name;
    W::Command id;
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
        ToggleCase{"Sound", W::ID_OPTIONS_SOUND, [](CEmulatorSession& s) { return s.Speaker().IsEnabled(); }},
        ToggleCase{"Covox", W::ID_OPTIONS_COVOX, [](CEmulatorSession& s) { return s.Covox().IsEnabled(); }},
        ToggleCase{"BkKeyboard", W::ID_OPTIONS_BK_KEYBOARD,
                   [](CEmulatorSession& s) { return s.Keyboard().EmulatesBkKeyboard(); }},
        ToggleCase{"Joystick", W::ID_OPTIONS_JOYSTICK,
                   [](CEmulatorSession& s) { return s.Keyboard().IsJoystickEnabled(); }},
        ToggleCase{"SavesDirectory", W::ID_OPTIONS_SAVES_DIRECTORY,
                   [](CEmulatorSession& s) { return s.GetSettings().useSavesDirectoryAsDefault; }},
        ToggleCase{"TapeLoad", W::ID_OPTIONS_EMULATE_TAPE_LOAD,
                   [](CEmulatorSession& s) { return s.GetSettings().emulateTapeLoad; }},
        ToggleCase{"TapeSave", W::ID_OPTIONS_EMULATE_TAPE_SAVE,
                   [](CEmulatorSession& s) { return s.GetSettings().emulateTapeSave; }},
        ToggleCase{"Performance", W::ID_OPTIONS_PERFORMANCE,
                   [](CEmulatorSession& s) { return s.GetSettings().showPerformance; }},
        ToggleCase{"ColorMode", W::ID_VIEW_COLOR_MODE, [](CEmulatorSession& s) { return s.Screen().IsColorMode(); }},
        ToggleCase{"AdaptiveBW", W::ID_VIEW_ADAPTIVE_BW, [](CEmulatorSession& s) { return s.Screen().IsAdaptiveBW(); }}),
    [](const ::testing::TestParamInfo<ToggleCase>& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, SavesDirectoryIsGreyedWhileTapeSavingIsNotEmulated)
{
    Open(false, {{"Emulate load tape operations", "yes"}, {"Emulate save tape operations", "no"}});
    EXPECT_FALSE(Action(W::ID_OPTIONS_SAVES_DIRECTORY).isEnabled());
    Trigger(W::ID_OPTIONS_EMULATE_TAPE_SAVE);
    EXPECT_TRUE(Action(W::ID_OPTIONS_SAVES_DIRECTORY).isEnabled());
}

TEST_F(MainWindowTest, PreserveModeIsGreyedUnlessEnabledButShowsItsFlag)
{
    Open(false, {{"SCDM", "yes"}});
    EXPECT_FALSE(Action(W::ID_VIEW_PRESERVE_MODE).isEnabled());
    EXPECT_TRUE(Action(W::ID_VIEW_PRESERVE_MODE).isChecked());

    Open(false, {{"Enable SCDM command in menu", "yes"}});
    EXPECT_TRUE(Action(W::ID_VIEW_PRESERVE_MODE).isEnabled());
    EXPECT_FALSE(Action(W::ID_VIEW_PRESERVE_MODE).isChecked());
    Trigger(W::ID_VIEW_PRESERVE_MODE);
    EXPECT_TRUE(Session().Screen().IsPreserveMode());
}

TEST_F(MainWindowTest, TurningThePerformanceLineOffShowsTheIdleMessage)
{
    Open(false);
    ASSERT_TRUE(Session().GetSettings().showPerformance);
    Trigger(W::ID_OPTIONS_PERFORMANCE);
    EXPECT_EQ(Window().StatusText(), "Ready");
}

TEST_F(MainWindowTest, ToolBarAndStatusBarFollowTheirCommands)
{
    Open(false);
    ASSERT_TRUE(Action(W::ID_VIEW_STATUS_BAR).isChecked());
    Trigger(W::ID_VIEW_STATUS_BAR);
    EXPECT_TRUE(Window().statusBar()->isHidden());
    EXPECT_FALSE(Action(W::ID_VIEW_STATUS_BAR).isChecked());
    ASSERT_TRUE(Action(W::ID_VIEW_TOOLBAR).isChecked());
    Trigger(W::ID_VIEW_TOOLBAR);
    EXPECT_FALSE(Action(W::ID_VIEW_TOOLBAR).isChecked());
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
// does nothing at the moment (Accelerate at the top speed) or the window has none yet (F9).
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
                      CommandKeyCase{"Pause", Qt::Key_Pause, Qt::NoModifier}),
    [](const ::testing::TestParamInfo<CommandKeyCase>& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, FullScreenComposesAtItsScaleAndReturnsToThePicture)
{
    TERVANE_REQUIRE_ROMS();
    Open(true);
    for (int i = 0; i < 100; ++i) Session().RunSlice(false);  // the monitor draws its screen
    const RgbPicture before = Session().Screen().TakeSnapshot();

    Trigger(W::ID_VIEW_FULL_SCREEN);
    EXPECT_TRUE(Window().FullScreen().IsActive());
    EXPECT_EQ(Session().Screen().GetHorizontalFactor(), 2);
    EXPECT_EQ(Session().Screen().GetVerticalFactor(), 3);
    EXPECT_TRUE(Window().menuBar()->isHidden());
    EXPECT_TRUE(Window().statusBar()->isHidden());
    EXPECT_TRUE(Window().ScreenView().IsLetterboxed());

    Trigger(W::ID_VIEW_FULL_SCREEN);
    EXPECT_FALSE(Window().FullScreen().IsActive());
    EXPECT_EQ(Session().Screen().GetHorizontalFactor(), 1);
    EXPECT_EQ(Session().Screen().GetVerticalFactor(), 2);
    EXPECT_FALSE(Window().menuBar()->isHidden());
    EXPECT_FALSE(Window().statusBar()->isHidden());
    EXPECT_FALSE(Window().ScreenView().IsLetterboxed());
    EXPECT_EQ(CountDifferentPixels(Session().Screen().TakeSnapshot().View(), before.View()), 0u);
}

TEST_F(MainWindowTest, FullScreenKeepsBarsTheUserHid)
{
    Open(false);
    Trigger(W::ID_VIEW_STATUS_BAR);
    Trigger(W::ID_VIEW_FULL_SCREEN);
    Trigger(W::ID_VIEW_FULL_SCREEN);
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
        EXPECT_EQ(Session().Screen().GetHorizontalFactor(), 1);
    }
    EXPECT_TRUE(fullScreen.IsActive());
    EXPECT_EQ(Session().Screen().GetHorizontalFactor(), 2);
}

}  // namespace
}  // namespace tervane
