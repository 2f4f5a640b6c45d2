// The main window's command table and what reads it: the menus, the tool bar, the command
// keys and the commands' enabled, checked and text states.

#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <algorithm>
#include <optional>

#include "desktop/DebugPanes.h"
#include "desktop/DebugView.h"
#include "desktop/FullScreen.h"
#include "desktop/MainWindow.h"
#include "desktop/ProgramIcons.h"
#include "desktop/ScreenWidget.h"
#include "desktop/TapeControlBar.h"
#include "machine/MachineType.h"
#include "session/EmulatorSession.h"

namespace tervane {

namespace {

// The tool bar's buttons in their order; a button without a command is a separator.
struct ToolButton {
    // Empty in a separator entry, which kToolBar writes as {}; CreateToolBar tests it before
    // anything else.
    std::optional<Command> id;
    // Called only when CreateToolBar adds the button, so a separator's null pointer is never
    // called.
    QIcon (*icon)() = nullptr;
    const char* tip = "";
};
// Each id here must be in the command table, for CreateToolBar takes the command's action by id
// and gives it the icon and the tip. The menus and the keys then share that one action with the
// button.
const ToolButton kToolBar[] = {
    {Command::LoadState, LoadStateIcon, "Load Emulator State"},
    {Command::SaveState, SaveStateIcon, "Save Emulator State"},
    {Command::LoadTape, LoadTapeIcon, "Load BK Tape"},
    {},
    {Command::RunCpu, ResetCpuIcon, "Reset CPU"},
    {},
    {Command::FullScreen, FullScreenIcon, "Full Screen Mode"},
    {Command::ColorMode, ColorModeIcon, " Switch Color Mode"},
    {},
    {Command::Print, PrintIcon, "Print"},
    {},
    {Command::About, AboutIcon, "About"},
};

// A yes/no option of the session: the command flips it (and the configuration file keeps
// it), the check mark shows it.
std::function<void()> Flip(CEmulatorSession& session, OptionId option)
{
    // The session is held by reference, and the option is read when the command runs, not when the
    // row is built, so each run turns over whatever state the option has at that moment.
    return [&session, option] { session.SetOption(option, !session.IsOptionOn(option)); };
}

std::function<bool()> IsOn(const CEmulatorSession& session, OptionId option)
{
    // Called by UpdateCommands after every command, so the check mark follows the option however
    // it was changed.
    return [&session, option] { return session.IsOptionOn(option); };
}

std::function<bool()> HasMachine(const CEmulatorSession& session)
{
    // A machine type of 0 means no machine has been built. Commands that act on a running BK are
    // greyed until one is.
    return [&session] { return session.MachineType() != 0; };
}

}  // namespace

// The rows' order here is their order in the File menu. CreateMenus also puts the Recent Files
// submenu directly after Open.
CMainWindow::CommandRows CMainWindow::FileCommands()
{
    const char* menu = "&File";
    // Load Tape reads emulateTapeLoad through this reference each time the commands are updated.
    // While tape loading is emulated, the command is greyed.
    const Settings& settings = m_session->GetSettings();
    return {
        {.id = Command::Open,
         .menu = menu,
         .text = "&Open...\tCtrl+O",
         .keys = {QKeySequence(Qt::CTRL | Qt::Key_O)},
         .run = [this] { OpenWithDialog(); }},
        {.id = Command::LoadState,
         .menu = menu,
         .separatorBefore = true,
         .text = "&Load State...",
         .run = [this] { LoadState(); }},
        {.id = Command::SaveState, .menu = menu, .text = "&Save State...", .run = [this] { SaveState(); }},
        {.id = Command::LoadTape,
         .menu = menu,
         .separatorBefore = true,
         .text = "Load &Tape...",
         .run = [this] { LoadTape(); },
         .enabled = [&settings] { return !settings.emulateTapeLoad; }},
        {.id = Command::Print, .menu = menu, .separatorBefore = true, .text = "&Print...", .run = [this] { Print(); }},
        {.id = Command::Exit,
         .menu = menu,
         .separatorBefore = true,
         .text = "E&xit\tAlt+F4",
         .keys = {QKeySequence(Qt::ALT | Qt::Key_F4)},
         .run = [this] { close(); }},
    };
}

CMainWindow::CommandRows CMainWindow::EditCommands()
{
    // Pasting types the clipboard's text into the BK, so it needs a machine to type into.
    return {{.id = Command::Paste,
             .menu = "&Edit",
             .text = "&Paste\tCtrl+Shift+V",
             .keys = {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V)},
             .run = [this] { PasteText(QGuiApplication::clipboard()->text()); },
             .enabled = HasMachine(*m_session)}};
}

CMainWindow::CommandRows CMainWindow::CpuCommands()
{
    // Alt+C is the tape manager's key, so the menu's mnemonic is P.
    const char* menu = "C&PU";
    // Every lambda below holds the session by reference, so the rows are only valid while
    // m_session owns the same session.
    CEmulatorSession& session = *m_session;
    // The radio marks: one variant or, without a machine, none.
    const auto variant = [&session, menu](Command id, int type, const char* text, bool separatorBefore) {
        // All four variants are radio rows: CreateMenus puts them in one exclusive-optional group.
        // The check mark goes to the variant whose type equals the session's machine type, so at
        // most one is marked, and none before a machine exists.
        return CommandRow{.id = id,
                          .menu = menu,
                          .separatorBefore = separatorBefore,
                          .text = text,
                          .run = [&session, type] { session.BuildMachine(type); },
                          .checked = [&session, type] { return session.MachineType() == type; },
                          .radio = true};
    };
    // Real time times the multiple, until Accelerate, Slow Down or another preset.
    const auto speed = [&session, menu](Command id, int32_t multiple, const char* text) {
        // A preset stores the multiple times the normal factor. For example, Speed ×4 sets 4 ×
        // kNormalSpeedFactor; then only the ×4 row matches, and ×2, ×8 and Normal are unmarked.
        return CommandRow{
            .id = id,
            .menu = menu,
            .text = text,
            .run = [&session, multiple] { session.SetSpeedFactor(multiple * CEmulatorSession::kNormalSpeedFactor); },
            .enabled = HasMachine(session),
            .checked =
                [&session, multiple] {
                    // Maximum speed leaves the factor as it was, so this extra test is what takes
                    // the mark off the preset while the maximum is on.
                    return session.SpeedFactor() == multiple * CEmulatorSession::kNormalSpeedFactor &&
                        !session.IsMaximumSpeed();
                }};
    };
    // RunCpu has no enabled function, so UpdateCommands never greys it, even when no machine
    // exists.
    return {
        {.id = Command::RunCpu,
         .menu = menu,
         .text = "&Run CPU\tF7",
         .keys = {QKeySequence(Qt::Key_F7)},
         .run = [&session] { session.RunCpu(); }},
        variant(Command::MachineBasic, kMachineBasic, "Run BK0010(01)", true),
        variant(Command::MachineFocal, kMachineFocal, "Run BK0010(01) with Focal", false),
        variant(Command::MachineExtended32K, kMachineExtended32, "Run BK0010(01) extended 32K", false),
        variant(Command::MachineFloppy, kMachineFloppy, "Run BK0010(01) with FDD + extended 16K", false),
        {.id = Command::Accelerate,
         .menu = menu,
         .separatorBefore = true,
         .text = "&Accelerate\t+",
         .keys = {QKeySequence(Qt::KeypadModifier | Qt::Key_Plus)},
         .run = [&session] { session.Accelerate(); },
         .enabled = [&session] { return session.CanAccelerate(); }},
        {.id = Command::SlowDown,
         .menu = menu,
         .text = "&Slow Down\t-",
         .keys = {QKeySequence(Qt::KeypadModifier | Qt::Key_Minus)},
         .run = [&session] { session.SlowDown(); },
         .enabled = [&session] { return session.CanSlowDown(); }},
        {.id = Command::NormalSpeed,
         .menu = menu,
         .text = "&Normal Speed",
         .run = [&session] { session.ResetSpeed(); },
         .enabled = HasMachine(session),
         .checked =
             [&session] {
                 // Normal Speed is the preset with multiple 1. Like the others, it loses its mark
                 // while Maximum Speed is on.
                 return session.SpeedFactor() == CEmulatorSession::kNormalSpeedFactor && !session.IsMaximumSpeed();
             }},
        speed(Command::SpeedX2, 2, "Speed \u00d7&2"),
        speed(Command::SpeedX4, 4, "Speed \u00d7&4"),
        speed(Command::SpeedX8, 8, "Speed \u00d7&8"),
        {.id = Command::MaximumSpeed,
         .menu = menu,
         .text = "&Maximum Speed",
         .run = [&session] { session.SetMaximumSpeed(!session.IsMaximumSpeed()); },
         .enabled = HasMachine(session),
         .checked = [&session] { return session.IsMaximumSpeed(); }},
    };
}

CMainWindow::CommandRows CMainWindow::OptionsCommands()
{
    const char* menu = "&Options";
    CEmulatorSession& session = *m_session;
    // This makes a check-mark row that flips one session option; rows that need a key or a
    // condition take it after they are built.
    const auto toggle = [&session, menu](Command id, OptionId option, const char* text, bool separatorBefore = false) {
        return CommandRow{.id = id,
                          .menu = menu,
                          .separatorBefore = separatorBefore,
                          .text = text,
                          .run = Flip(session, option),
                          .checked = IsOn(session, option)};
    };
    // The toggle helper takes no keys, so the Alt+S shortcut is added to the built row.
    CommandRow sound = toggle(Command::Sound, OptionId::Speaker, "Enable &Sound\tAlt+S");
    sound.keys = {QKeySequence(Qt::ALT | Qt::Key_S)};
    CommandRow savesDirectory = toggle(Command::SavesDirectory, OptionId::UseSavesDirectory,
                                       "Use Saves &directory as default (BASIC or Focal)", true);
    // The saves directory only matters while tape saving is emulated, so the row is greyed while
    // that option is off.
    savesDirectory.enabled = IsOn(session, OptionId::EmulateTapeSave);
    CommandRow performance =
        toggle(Command::ShowPerformance, OptionId::ShowPerformance, "Show &Performance on Status Bar", true);
    // This replaces the plain flip. When the option is turned off, the message pane gets the idle
    // text back, so the last performance line does not stay there.
    performance.run = [this, &session] {
        const bool on = !session.IsOptionOn(OptionId::ShowPerformance);
        session.SetOption(OptionId::ShowPerformance, on);
        if (!on) m_messagePane->setText(QString::fromLatin1(kIdleMessage));
    };
    // The order of this list is the Options menu's order; the moved rows sound, savesDirectory and
    // performance take their places here.
    return {
        sound,
        toggle(Command::Covox, OptionId::Covox, "Enable &Covox"),
        {.id = Command::Volume, .menu = menu, .text = "&Volume...", .run = [this] { ChooseVolume(); }},
        toggle(Command::NaturalKeyboard, OptionId::NaturalKeyboard, "&Natural Keyboard", true),
        toggle(Command::BkKeyboard, OptionId::EmulateBkKeyboard, "Emulate BK &Keyboard"),
        toggle(Command::Joystick, OptionId::Joystick, "Enable Jo&ystick"),
        savesDirectory,
        toggle(Command::EmulateTapeLoad, OptionId::EmulateTapeLoad, "Emulate Tape L&oading"),
        toggle(Command::EmulateTapeSave, OptionId::EmulateTapeSave, "Emulate Tape S&aving"),
        {.id = Command::ImageManager,
         .menu = menu,
         .separatorBefore = true,
         .text = "&Disk Image manager...\tAlt+I",
         .keys = {QKeySequence(Qt::ALT | Qt::Key_I)},
         .run = [this] { ShowImageManager(); }},
        {.id = Command::TapeManager,
         .menu = menu,
         .text = "&Tape manager...\tAlt+C",
         .keys = {QKeySequence(Qt::ALT | Qt::Key_C)},
         .run = [this] { ShowTapeManager(); }},
        {.id = Command::RecordTape,
         .menu = menu,
         .text = "&Record Tape\tAlt+R",
         .keys = {QKeySequence(Qt::ALT | Qt::Key_R)},
         .run = [this] { m_tapeBar->ClickRecord(); },
         .enabled = [this] { return m_tapeBar->IsRecordEnabled(); },
         .checked = [this] { return m_tapeBar->IsRecordPressed(); }},
        {.id = Command::Firmware, .menu = menu, .text = "&Firmware...", .run = [this] { ShowFirmware(); }},
        performance,
    };
}

CMainWindow::CommandRows CMainWindow::DebugCommands()
{
    // Alt+D is the Debug Window's key, so the menu's mnemonic is B.
    const char* menu = "De&bug";
    CEmulatorSession& session = *m_session;
    // The step rows and the Breakpoint row hold the debugger by reference. The session hands it
    // out, and it must stay the same object for as long as the rows exist.
    CDebugger& debugger = session.Debugger();
    // The work is a pointer to one of CDebugger's stepping members. The DebugCommand is the
    // debugger's own id for asking whether that step is possible now.
    const auto step = [this, &debugger, menu](Command id, const char* text, QKeySequence key, DebugCommand command,
                                        void (CDebugger::*work)()) {
        return CommandRow{.id = id,
                          .menu = menu,
                          .text = text,
                          .keys = {key},
                          .run =
                              [this, &debugger, work] {
                                  (debugger.*work)();
                                  // After each step, the panes are told to show the new run state;
                                  // the panes show the stopped or running state that the step
                                  // leaves.
                                  m_debugPanes->ShowRunState();
                              },
                          .enabled = [&debugger, command] { return debugger.IsEnabled(command); }};
    };
    // The Break row's text is not fixed: its label function asks the debugger, and UpdateCommands
    // sets it after every command, so the same row reads as break or continue.
    return {
        {.id = Command::Break,
         .menu = menu,
         .text = "&Break\tF5",
         .keys = {QKeySequence(Qt::Key_F5)},
         .run =
             [this, &session] {
                 // The debug view takes the keys of a stopped machine, the BK those of a running one.
                 if (session.BreakOrContinue() || !m_debugPanes->FocusDebugView()) setFocus();
                 // The focus is decided first: when BreakOrContinue returns true, or the debug
                 // view cannot take the focus, the window takes it, so the keys go to the BK.
                 m_debugPanes->ShowRunState();
             },
         .enabled = HasMachine(session),
         .label = [&debugger] { return debugger.BreakContinueMenuText(); }},
        step(Command::StepInto, "Step &Into\tF11", QKeySequence(Qt::Key_F11), DebugCommand::StepInto,
             &CDebugger::StepInto),
        step(Command::StepOver, "Step &Over\tF10", QKeySequence(Qt::Key_F10), DebugCommand::StepOver,
             &CDebugger::StepOver),
        step(Command::StepOut, "Step O&ut\tShift+F11", QKeySequence(Qt::SHIFT | Qt::Key_F11), DebugCommand::StepOut,
             &CDebugger::StepOut),
        step(Command::RunToCursor, "Run To &Cursor\tCtrl+F10", QKeySequence(Qt::CTRL | Qt::Key_F10),
             DebugCommand::RunToCursor, &CDebugger::RunToCursor),
        {.id = Command::Breakpoint,
         .menu = menu,
         .separatorBefore = true,
         .text = "Break&point\tF9",
         .keys = {QKeySequence(Qt::Key_F9)},
         .run =
             [this, &debugger] {
                 // The debug view is refreshed right after the toggle, so the breakpoint's mark
                 // shows at once.
                 debugger.ToggleBreakpoint();
                 m_debugPanes->View().Refresh();
             }},
        // Conditions beyond an address do not exist: the command is always greyed.
        {.id = Command::BreakpointCondition,
         .menu = menu,
         .text = "Breakpoint C&ondition...\tCtrl+F9",
         .run = [] {},
         .enabled = [] { return false; }},
        {.id = Command::SetDebugAddress,
         .menu = menu,
         .text = "Set &Address...\tF8",
         .keys = {QKeySequence(Qt::Key_F8)},
         .run = [this] { SetDebugAddress(); }},
    };
}

CMainWindow::CommandRows CMainWindow::ViewCommands()
{
    const char* menu = "&View";
    CEmulatorSession& session = *m_session;
    // The size rows share the Size submenu. The check mark is on the row whose scale equals the
    // configured windowScale, where 0 is Fit to Window.
    const auto size = [this, &session, menu](Command id, int scale, const char* text, bool separatorBefore) {
        return CommandRow{.id = id,
                          .menu = menu,
                          .submenu = "Si&ze",
                          .separatorBefore = separatorBefore,
                          .text = text,
                          .run = [this, scale] { SetWindowScale(scale); },
                          .checked = [&session, scale] { return session.GetSettings().windowScale == scale; }};
    };
    return {
        {.id = Command::ToolBar,
         .menu = menu,
         .text = "&Toolbar",
         .run =
             [this, &session] {
                 // Passing isHidden() to setVisible turns visibility over. The option is written
                 // only after that, from the new state, so the configuration keeps what is now
                 // shown.
                 m_toolBar->setVisible(m_toolBar->isHidden());
                 session.SetOption(OptionId::ShowToolBar, !m_toolBar->isHidden());
             },
         .checked = [this] { return !m_toolBar->isHidden(); }},
        {.id = Command::StatusBar,
         .menu = menu,
         .text = "&Status Bar",
         .run =
             [this, &session] {
                 // Works the same way as the tool bar row: it turns the status bar over, then
                 // stores the resulting visibility.
                 statusBar()->setVisible(statusBar()->isHidden());
                 session.SetOption(OptionId::ShowStatusBar, !statusBar()->isHidden());
             },
         .checked = [this] { return !statusBar()->isHidden(); }},
        {.id = Command::DebugWindow,
         .menu = menu,
         .text = "&Debug Window\tAlt+D",
         .keys = {QKeySequence(Qt::ALT | Qt::Key_D)},
         .run = [this] { m_debugPanes->ToggleDebugWindow(); },
         .checked = [this] { return m_debugPanes->IsDebugWindowShown(); }},
        {.id = Command::RegistersDump,
         .menu = menu,
         .text = "Registers and &Memory Dump\tAlt+M",
         .keys = {QKeySequence(Qt::ALT | Qt::Key_M)},
         .run = [this] { m_debugPanes->ToggleRegistersPane(); },
         .checked = [this] { return m_debugPanes->IsRegistersPaneShown(); }},
        {.id = Command::TapeControl,
         .menu = menu,
         .text = "Tap&e Control\tAlt+T",
         .keys = {QKeySequence(Qt::ALT | Qt::Key_T)},
         .run = [this] { m_tapeBar->setVisible(m_tapeBar->isHidden()); },
         .checked = [this] { return !m_tapeBar->isHidden(); }},
        {.id = Command::NextPane,
         .menu = menu,
         .text = "Ne&xt Pane\tF6",
         .keys = {QKeySequence(Qt::Key_F6)},
         .run = [this] { FocusNextPane(1); }},
        {.id = Command::PreviousPane,
         .menu = menu,
         .text = "Pre&vious Pane\tShift+F6",
         .keys = {QKeySequence(Qt::SHIFT | Qt::Key_F6)},
         .run = [this] { FocusNextPane(-1); }},
        {.id = Command::ColorMode,
         .menu = menu,
         .separatorBefore = true,
         .text = "C&olor Mode\tScroll Lock",
         .keys = {QKeySequence(Qt::Key_ScrollLock)},
         .run = Flip(session, OptionId::ColorMode),
         .checked = IsOn(session, OptionId::ColorMode)},
        {.id = Command::FullScreen,
         .menu = menu,
         .text = "&FullScreen Mode\tAlt+Enter",
         .keys = {QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::ALT | Qt::Key_Enter)},
         .run = [this] { m_fullScreen->Toggle(); }},
        // Ctrl+Scroll Lock and Ctrl+Pause are both Break on the PC.
        {.id = Command::AdaptiveBW,
         .menu = menu,
         .text = "&Adaptive B/W Mode\tCtrl+Scroll Lock",
         .keys = {QKeySequence(Qt::CTRL | Qt::Key_ScrollLock), QKeySequence(Qt::CTRL | Qt::Key_Pause)},
         .run = Flip(session, OptionId::AdaptiveBW),
         .checked = IsOn(session, OptionId::AdaptiveBW)},
        {.id = Command::PreserveMode,
         .menu = menu,
         .text = "&Preserve Current Mode (Slower)",
         .run = Flip(session, OptionId::PreserveMode),
         .enabled = [&session] { return session.GetSettings().preserveModeCommandEnabled; },
         .checked = IsOn(session, OptionId::PreserveMode)},
        size(Command::SizeX1, 1, "\u00d7&1 (512 \u00d7 384)", true),
        size(Command::SizeX2, 2, "\u00d7&2 (1024 \u00d7 768)", false),
        size(Command::SizeX3, 3, "\u00d7&3 (1536 \u00d7 1152)", false),
        size(Command::SizeX4, 4, "\u00d7&4 (2048 \u00d7 1536)", false),
        size(Command::SizeFit, 0, "&Fit to Window", true),
        {.id = Command::SmoothScaling,
         .menu = menu,
         .text = "S&mooth Scaling",
         .run =
             [this, &session] {
                 // The view is given the settings read back after the change, so it gets the new
                 // smoothing value together with the unchanged scale.
                 session.SetSmoothScaling(!session.GetSettings().smoothScaling);
                 m_screenView->SetScaling({session.GetSettings().windowScale, session.GetSettings().smoothScaling});
             },
         .checked = [&session] { return session.GetSettings().smoothScaling; }},
    };
}

CMainWindow::CommandRows CMainWindow::HelpCommands()
{
    const char* menu = "&Help";
    // The key map is on F1. The about box has no key and is reached through the menu or the tool
    // bar's About button.
    return {{.id = Command::KeyboardMap,
             .menu = menu,
             .text = "&BK Keyboard\tF1",
             .keys = {QKeySequence(Qt::Key_F1)},
             .run = [this] { ShowKeyboardMap(); }},
            {.id = Command::About, .menu = menu, .text = "&About Tervane...", .run = [this] { ShowAbout(); }}};
}

// Must run once, before CreateToolBar and any UpdateCommands or Action call, since those read the
// actions that it stores in m_commands.
void CMainWindow::CreateMenus()
{
    // The parts are taken in this order, so the menu bar reads File, Edit, CPU, Options, Debug,
    // View, Help, whatever order the parts are declared in.
    for (const auto part : {&CMainWindow::FileCommands, &CMainWindow::EditCommands, &CMainWindow::CpuCommands, &CMainWindow::OptionsCommands,
                            &CMainWindow::DebugCommands, &CMainWindow::ViewCommands, &CMainWindow::HelpCommands}) {
        CommandRows rows = (this->*part)();
        m_commands.insert(m_commands.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    }
    auto* variants = new QActionGroup(this);
    // ExclusiveOptional allows no checked action at all, which the variants need while no machine
    // has been built.
    variants->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    QMenu* menu = nullptr;
    QMenu* submenu = nullptr;
    for (CommandRow& row : m_commands) {
        // A new menu starts whenever the row's menu title differs from the one before, so each
        // part's rows must stay next to each other.
        if (!menu || menu->title() != QLatin1String(row.menu)) {
            menu = menuBar()->addMenu(QString::fromLatin1(row.menu));
            submenu = nullptr;
        }
        // A row without a submenu ends any open submenu, so later rows of the same menu go back to
        // the menu itself.
        if (!row.submenu) {
            submenu = nullptr;
        } else if (!submenu || submenu->title() != QLatin1String(row.submenu)) {
            // A submenu's first row that asks for a separator puts it in the parent menu, before
            // the submenu entry. That is how the Size submenu is set apart in View.
            if (row.separatorBefore && !menu->isEmpty()) menu->addSeparator();
            submenu = menu->addMenu(QString::fromLatin1(row.submenu));
        }
        QMenu* target = submenu ? submenu : menu;
        // A separator is never put at the top of an empty menu or submenu. Inside Size, Fit to
        // Window's separator lands between ×4 and Fit because the submenu is no longer empty
        // there.
        if (row.separatorBefore && !target->isEmpty()) target->addSeparator();
        row.action = CreateAction(row);
        target->addAction(row.action);
        if (row.radio) variants->addAction(row.action);
        // The Recent Files submenu goes directly after Open, in the same menu, and is filled at
        // once from the session's list.
        if (row.id == Command::Open) {
            m_recentMenu = menu->addMenu(QStringLiteral("Recent &Files"));
            UpdateRecentFilesMenu();
        }
    }
}

// Rebuilds the submenu from the session's recent files each time, in the session's order, so it
// must be called again whenever that list changes.
void CMainWindow::UpdateRecentFilesMenu()
{
    m_recentMenu->clear();
    for (const std::string& path : m_session->RecentFiles()) {
        // The stored path is turned into a file name for display the way QFile decodes local file
        // names.
        const QString name = QFile::decodeName(QByteArray::fromStdString(path));
        QAction* action = m_recentMenu->addAction(name);
        // The path is copied into the connection. Opening a file puts it first in the session's
        // list; the commands are then brought up to date, as after any command.
        connect(action, &QAction::triggered, this, [this, path] {
            OpenFile(path);
            UpdateCommands();
        });
    }
    // With no recent files, the whole submenu is greyed rather than left empty.
    m_recentMenu->setEnabled(!m_session->RecentFiles().empty());
}

QAction* CMainWindow::CreateAction(const CommandRow& row)
{
    auto* action = new QAction(QString::fromUtf8(row.text), this);
    action->setShortcuts(row.keys);
    // Only rows with a checked function get a check mark; UpdateCommands sets it later.
    action->setCheckable(static_cast<bool>(row.checked));
    // Without this, the shortcuts would only work through the menu bar.
    addAction(action);  // the keys work in full screen too, where the menu bar is hidden
    // Each command does its work and then shows the new state in the menus and the tool bar.
    connect(action, &QAction::triggered, this, [this, run = row.run] {
        run();
        UpdateCommands();
    });
    return action;
}

void CMainWindow::CreateToolBar()
{
    m_toolBar = addToolBar(QStringLiteral("Toolbar"));
    // The object name is what QMainWindow's saveState and restoreState use to identify a tool bar.
    m_toolBar->setObjectName(QStringLiteral("Toolbar"));
    for (const ToolButton& button : kToolBar) {
        if (!button.id) {
            m_toolBar->addSeparator();
            continue;
        }
        // This takes the same QAction the menus hold, so the button's enabled and checked states
        // follow UpdateCommands without further work. Action returns null before CreateMenus has
        // run.
        QAction* action = Action(*button.id);
        action->setIcon(button.icon());
        // The menus show check marks, which a picture would take the place of.
        action->setIconVisibleInMenu(false);
        action->setToolTip(QString::fromLatin1(button.tip));
        m_toolBar->addAction(action);
    }
}

// The ids come out in m_commands' order, the order of the menus as CreateMenus built them.
std::vector<Command> CMainWindow::Commands() const
{
    std::vector<Command> ids;
    for (const CommandRow& row : m_commands) ids.push_back(row.id);
    return ids;
}

QAction* CMainWindow::Action(Command id) const
{
    // A linear search by id. When two rows shared an id, the first would be found; an id not in
    // the table gives null.
    const auto found = std::ranges::find(m_commands, id, &CommandRow::id);
    return found == m_commands.end() ? nullptr : found->action;
}

// Rows without an enabled function are never touched here and keep the enabled state QAction
// starts with. The same holds for checked and label.
void CMainWindow::UpdateCommands()
{
    for (const CommandRow& row : m_commands) {
        if (row.enabled) row.action->setEnabled(row.enabled());
        if (row.checked) row.action->setChecked(row.checked());
        // The label's text is taken as Latin-1, unlike the row's fixed text, which CreateAction
        // reads as UTF-8.
        if (row.label) row.action->setText(QString::fromLatin1(row.label()));
    }
}

bool CMainWindow::TriggerCommandKey(const QKeyEvent& event)
{
    // The key and its modifiers make one sequence, so Ctrl+Scroll Lock matches Adaptive B/W and
    // not Color Mode.
    const QKeySequence pressed(event.keyCombination());
    for (const CommandRow& row : m_commands) {
        // The first enabled row whose keys contain the press wins; a disabled row is passed over.
        // trigger() goes through the same connection as a menu click, so UpdateCommands also runs.
        if (row.keys.contains(pressed) && row.action->isEnabled()) {
            row.action->trigger();
            return true;
        }
    }
    // False tells the caller that no enabled command has this key, so the key can go on to the BK.
    return false;
}

}  // namespace tervane
