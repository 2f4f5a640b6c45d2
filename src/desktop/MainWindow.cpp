#include "desktop/MainWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <functional>
#include <optional>

#include "desktop/CommandLine.h"
#include "session/EmulatorSession.h"
#include "common/HostDialogs.h"
#include "common/Paths.h"
#include "common/Strings.h"
#include "desktop/AboutBox.h"
#include "desktop/DebugAddressDialog.h"
#include "desktop/EmulationLoop.h"
#include "desktop/FullScreen.h"
#include "desktop/KeyMapping.h"
#include "desktop/LockKeys.h"
#include "desktop/ProgramIcons.h"
#include "desktop/ScreenWidget.h"

namespace tervane {

namespace {

constexpr const char* kIdleMessage = "Ready";
// How often a hand-over that came while a dialog was open looks whether it has closed.
constexpr int kModalWaitMilliseconds = 100;

// The machine variants of the CPU menu, in their order, with their numbers.
struct MachineVariant {
    CMainWindow::Command id;
    int type;
    const char* text;
};
constexpr MachineVariant kMachineVariants[] = {
    {CMainWindow::ID_CPU_BK0010, 1, "Run BK0010(01)"},
    {CMainWindow::ID_CPU_FOCAL, 2, "Run BK0010(01) with Focal"},
    {CMainWindow::ID_CPU_EXTENDED_32K, 3, "Run BK0010(01) extended 32K"},
    {CMainWindow::ID_CPU_FDD, 4, "Run BK0010(01) with FDD + extended 16K"},
};

QUrl FolderUrl(const std::string& path) { return QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path))); }

// The first local file that the dragged data names; empty when it names none.
QString FirstLocalFile(const QMimeData* data)
{
    if (!data || !data->hasUrls()) return QString();
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) return url.toLocalFile();
    }
    return QString();
}

}  // namespace

CMainWindow::CMainWindow(std::string programDirectory, IHostDialogs& dialogs)
    : m_dialogs(dialogs), m_session(std::make_unique<CEmulatorSession>(std::move(programDirectory), dialogs))
{
    setWindowTitle(QString::fromLatin1(LoadString(IDR_MAINFRAME)));
    setWindowIcon(ProgramIcon());
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);

    m_screenView = new CScreenWidget(m_session->Screen(), this);
    setCentralWidget(m_screenView);
    m_fullScreen = std::make_unique<CFullScreen>(*this, *m_screenView, *m_session);
    m_loop = new CEmulationLoop(*m_session, this);
    connect(m_loop, &CEmulationLoop::SliceDone, this, &CMainWindow::OnSliceDone);

    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    UpdateCommands();
}

CMainWindow::~CMainWindow() = default;

void CMainWindow::Start(std::unique_ptr<ISoundSink> soundOutput)
{
    m_session->StartUp();
    UpdateCommands();
    m_soundOutput = std::move(soundOutput);
    m_session->AttachSoundSink(m_soundOutput.get());
    // The picture at its natural size; Qt would otherwise hold a first window to two thirds
    // of the screen, which squeezes the picture on small screens.
    resize(sizeHint());
    show();
    if (m_session->GetSettings().fullScreenAtStart) m_fullScreen->EnterFullScreen();
    setFocus();
    UpdateLockKeyPanes();
    m_loop->Start();
}

QAction* CMainWindow::Action(Command id) const
{
    const auto found = m_actions.find(id);
    return found == m_actions.end() ? nullptr : found->second;
}

QString CMainWindow::StatusText() const { return m_messagePane->text(); }

QAction* CMainWindow::AddCommand(QMenu* menu, Command id, const char* text, const QList<QKeySequence>& keys)
{
    // The text carries its key after a tab, as the menu shows it.
    auto* action = new QAction(QString::fromLatin1(text), this);
    action->setShortcuts(keys);
    menu->addAction(action);
    addAction(action);  // the keys work in full screen too, where the menu bar is hidden
    m_actions[id] = action;
    return action;
}

void CMainWindow::CreateMenus()
{
    // Each command does its work and then shows the new state in the menus and the tool bar.
    const auto on = [this](QAction* action, std::function<void()> work) {
        connect(action, &QAction::triggered, this, [this, work = std::move(work)] {
            work();
            UpdateCommands();
        });
    };
    CEmulatorSession& session = *m_session;

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    on(AddCommand(file, ID_FILE_LOAD_STATE, "&Load State..."), [this] { LoadState(); });
    on(AddCommand(file, ID_FILE_SAVE_STATE, "&Save State..."), [this] { SaveState(); });
    file->addSeparator();
    on(AddCommand(file, ID_FILE_LOAD_TAPE, "Load &Tape..."), [this] { LoadTape(); });
    file->addSeparator();
    on(AddCommand(file, ID_APP_EXIT, "E&xit\tAlt+F4", {QKeySequence(Qt::ALT | Qt::Key_F4)}), [this] { close(); });

    QMenu* cpu = menuBar()->addMenu(QStringLiteral("&CPU"));
    on(AddCommand(cpu, ID_CPU_RUN, "&Run CPU\tF7", {QKeySequence(Qt::Key_F7)}), [&session] { session.RunCpu(); });
    cpu->addSeparator();
    // The radio marks: one variant or, without a machine, none.
    auto* variants = new QActionGroup(this);
    variants->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (const MachineVariant& variant : kMachineVariants) {
        QAction* action = AddCommand(cpu, variant.id, variant.text);
        action->setCheckable(true);
        variants->addAction(action);
        on(action, [&session, type = variant.type] { session.BuildMachine(type); });
    }
    cpu->addSeparator();
    // The speed commands are greyed without a machine.
    on(AddCommand(cpu, ID_CPU_ACCELERATE, "&Accelerate\t+", {QKeySequence(Qt::KeypadModifier | Qt::Key_Plus)}),
       [&session] { session.Accelerate(); });
    on(AddCommand(cpu, ID_CPU_SLOW_DOWN, "&Slow Down\t-", {QKeySequence(Qt::KeypadModifier | Qt::Key_Minus)}),
       [&session] { session.SlowDown(); });
    on(AddCommand(cpu, ID_CPU_NORMAL_SPEED, "&Normal Speed"), [&session] { session.ResetSpeed(); });

    QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
    CSpeaker& speaker = session.Speaker();
    CCovox& covox = session.Covox();
    on(AddCommand(options, ID_OPTIONS_SOUND, "Enable &Sound\tAlt+S", {QKeySequence(Qt::ALT | Qt::Key_S)}),
       [&speaker] { speaker.SetEnabled(!speaker.IsEnabled()); });
    on(AddCommand(options, ID_OPTIONS_COVOX, "Enable &Covox"), [&covox] { covox.SetEnabled(!covox.IsEnabled()); });
    options->addSeparator();
    CKeyboard& keyboard = session.Keyboard();
    on(AddCommand(options, ID_OPTIONS_BK_KEYBOARD, "Emulate BK &Keyboard"),
       [&keyboard] { keyboard.SetEmulateBkKeyboard(!keyboard.EmulatesBkKeyboard()); });
    on(AddCommand(options, ID_OPTIONS_JOYSTICK, "Enable Jo&ystick"),
       [&keyboard] { keyboard.SetJoystickEnabled(!keyboard.IsJoystickEnabled()); });
    options->addSeparator();
    Settings& settings = session.GetSettings();
    const auto toggle = [](bool& flag) { return [&flag] { flag = !flag; }; };
    on(AddCommand(options, ID_OPTIONS_SAVES_DIRECTORY, "Use Saves &directory as default (BASIC or Focal)"),
       toggle(settings.useSavesDirectoryAsDefault));
    on(AddCommand(options, ID_OPTIONS_EMULATE_TAPE_LOAD, "Emulate Tape L&oading"), toggle(settings.emulateTapeLoad));
    on(AddCommand(options, ID_OPTIONS_EMULATE_TAPE_SAVE, "Emulate Tape S&aving"), toggle(settings.emulateTapeSave));
    options->addSeparator();
    on(AddCommand(options, ID_OPTIONS_PERFORMANCE, "Show &Perfomance on Status Bar"), [this, &settings] {
        settings.showPerformance = !settings.showPerformance;
        if (!settings.showPerformance) m_messagePane->setText(QString::fromLatin1(kIdleMessage));
    });

    QMenu* debug = menuBar()->addMenu(QStringLiteral("&Debug"));
    on(AddCommand(debug, ID_DEBUG_BREAK, "&Break\tF5", {QKeySequence(Qt::Key_F5)}), [this, &session] {
        session.BreakOrContinue();
        setFocus();
    });
    CDebugger& debugger = session.Debugger();
    on(AddCommand(debug, ID_DEBUG_STEP_INTO, "Step &Into\tF11", {QKeySequence(Qt::Key_F11)}),
       [&debugger] { debugger.StepInto(); });
    on(AddCommand(debug, ID_DEBUG_STEP_OVER, "Step &Over\tF10", {QKeySequence(Qt::Key_F10)}),
       [&debugger] { debugger.StepOver(); });
    on(AddCommand(debug, ID_DEBUG_STEP_OUT, "Step O&ut\tShift+F11", {QKeySequence(Qt::SHIFT | Qt::Key_F11)}),
       [&debugger] { debugger.StepOut(); });
    debug->addSeparator();
    // Conditions beyond an address do not exist: the command is always greyed.
    AddCommand(debug, ID_DEBUG_BREAKPOINT_CONDITION, "Breakpoint C&ondition...\tCtrl+F9")->setEnabled(false);
    on(AddCommand(debug, ID_DEBUG_SET_ADDRESS, "Set &Address...\tF8", {QKeySequence(Qt::Key_F8)}),
       [this] { SetDebugAddress(); });

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    on(AddCommand(view, ID_VIEW_TOOLBAR, "&Toolbar"), [this] { m_toolBar->setVisible(m_toolBar->isHidden()); });
    on(AddCommand(view, ID_VIEW_STATUS_BAR, "&Status Bar"), [this] { statusBar()->setVisible(statusBar()->isHidden()); });
    view->addSeparator();
    CScreen& screen = session.Screen();
    on(AddCommand(view, ID_VIEW_COLOR_MODE, "C&olor Mode\tScroll Lock", {QKeySequence(Qt::Key_ScrollLock)}),
       [&session, &screen] { session.SetColorMode(!screen.IsColorMode()); });
    on(AddCommand(view, ID_VIEW_FULL_SCREEN, "&FullScreen Mode\tAlt+Enter",
                  {QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::ALT | Qt::Key_Enter)}),
       [this] { m_fullScreen->Toggle(); });
    // Ctrl+Scroll Lock and Ctrl+Pause are both Break on the PC.
    on(AddCommand(view, ID_VIEW_ADAPTIVE_BW, "&Adaptive B/W Mode\tCtrl+Scroll Lock",
                  {QKeySequence(Qt::CTRL | Qt::Key_ScrollLock), QKeySequence(Qt::CTRL | Qt::Key_Pause)}),
       [&session, &screen] { session.SetAdaptiveBW(!screen.IsAdaptiveBW()); });
    on(AddCommand(view, ID_VIEW_PRESERVE_MODE, "&Preserve Current Mode (Slower)"),
       [&screen] { screen.SetPreserveMode(!screen.IsPreserveMode()); });

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    on(AddCommand(help, ID_APP_ABOUT, "&About Tervane..."), [this] { ShowAbout(); });

    for (const Command id : {ID_OPTIONS_SOUND, ID_OPTIONS_COVOX, ID_OPTIONS_BK_KEYBOARD, ID_OPTIONS_JOYSTICK,
                             ID_OPTIONS_SAVES_DIRECTORY, ID_OPTIONS_EMULATE_TAPE_LOAD, ID_OPTIONS_EMULATE_TAPE_SAVE,
                             ID_OPTIONS_PERFORMANCE, ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, ID_VIEW_COLOR_MODE,
                             ID_VIEW_ADAPTIVE_BW, ID_VIEW_PRESERVE_MODE})
        Action(id)->setCheckable(true);
}

void CMainWindow::CreateToolBar()
{
    m_toolBar = addToolBar(QStringLiteral("Toolbar"));
    m_toolBar->setObjectName(QStringLiteral("Toolbar"));
    const auto button = [this](Command id, const QIcon& icon, const char* tip) {
        QAction* action = Action(id);
        action->setIcon(icon);
        // The menus show check marks, which a picture would take the place of.
        action->setIconVisibleInMenu(false);
        action->setToolTip(QString::fromLatin1(tip));
        m_toolBar->addAction(action);
    };
    button(ID_FILE_LOAD_STATE, LoadStateIcon(), "Load Emulator State");
    button(ID_FILE_SAVE_STATE, SaveStateIcon(), "Save Emulator State");
    button(ID_FILE_LOAD_TAPE, LoadTapeIcon(), "Load BK Tape");
    m_toolBar->addSeparator();
    button(ID_CPU_RUN, ResetCpuIcon(), "Reset CPU");
    m_toolBar->addSeparator();
    button(ID_VIEW_FULL_SCREEN, FullScreenIcon(), "Full Screen Mode");
    button(ID_VIEW_COLOR_MODE, ColorModeIcon(), " Switch Color Mode");
    m_toolBar->addSeparator();
    button(ID_APP_ABOUT, AboutIcon(), "About");
}

void CMainWindow::CreateStatusBar()
{
    m_messagePane = new QLabel(QString::fromLatin1(kIdleMessage), this);
    statusBar()->addWidget(m_messagePane, 1);
    const auto pane = [this](const char* text) {
        auto* label = new QLabel(QString::fromLatin1(text), this);
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 8);
        label->setEnabled(false);
        statusBar()->addPermanentWidget(label);
        return label;
    };
    m_capsLockPane = pane("CAP");
    m_numLockPane = pane("NUM");
    m_scrollLockPane = pane("SCRL");
}

void CMainWindow::UpdateCommands()
{
    const bool machine = m_session->MachineType() != 0;
    const CScreen& screen = m_session->Screen();
    const CKeyboard& keyboard = m_session->Keyboard();
    const Settings& settings = m_session->GetSettings();
    const CDebugger& debugger = m_session->Debugger();

    Action(ID_FILE_LOAD_TAPE)->setEnabled(!settings.emulateTapeLoad);

    Action(ID_CPU_RUN)->setEnabled(machine);
    for (const MachineVariant& variant : kMachineVariants)
        Action(variant.id)->setChecked(m_session->MachineType() == variant.type);
    Action(ID_CPU_ACCELERATE)->setEnabled(m_session->CanAccelerate());
    Action(ID_CPU_SLOW_DOWN)->setEnabled(m_session->CanSlowDown());
    Action(ID_CPU_NORMAL_SPEED)->setEnabled(machine);

    Action(ID_OPTIONS_SOUND)->setChecked(m_session->Speaker().IsEnabled());
    Action(ID_OPTIONS_COVOX)->setChecked(m_session->Covox().IsEnabled());
    Action(ID_OPTIONS_BK_KEYBOARD)->setChecked(keyboard.EmulatesBkKeyboard());
    Action(ID_OPTIONS_JOYSTICK)->setChecked(keyboard.IsJoystickEnabled());
    Action(ID_OPTIONS_SAVES_DIRECTORY)->setChecked(settings.useSavesDirectoryAsDefault);
    Action(ID_OPTIONS_SAVES_DIRECTORY)->setEnabled(settings.emulateTapeSave);
    Action(ID_OPTIONS_EMULATE_TAPE_LOAD)->setChecked(settings.emulateTapeLoad);
    Action(ID_OPTIONS_EMULATE_TAPE_SAVE)->setChecked(settings.emulateTapeSave);
    Action(ID_OPTIONS_PERFORMANCE)->setChecked(settings.showPerformance);

    QAction* breakAction = Action(ID_DEBUG_BREAK);
    breakAction->setEnabled(machine);
    breakAction->setText(QString::fromLatin1(debugger.BreakContinueMenuText()));
    Action(ID_DEBUG_STEP_INTO)->setEnabled(debugger.IsEnabled(DebugCommand::StepInto));
    Action(ID_DEBUG_STEP_OVER)->setEnabled(debugger.IsEnabled(DebugCommand::StepOver));
    Action(ID_DEBUG_STEP_OUT)->setEnabled(debugger.IsEnabled(DebugCommand::StepOut));

    Action(ID_VIEW_TOOLBAR)->setChecked(!m_toolBar->isHidden());
    Action(ID_VIEW_STATUS_BAR)->setChecked(!statusBar()->isHidden());
    Action(ID_VIEW_COLOR_MODE)->setChecked(screen.IsColorMode());
    Action(ID_VIEW_ADAPTIVE_BW)->setChecked(screen.IsAdaptiveBW());
    Action(ID_VIEW_PRESERVE_MODE)->setChecked(screen.IsPreserveMode());
    Action(ID_VIEW_PRESERVE_MODE)->setEnabled(settings.preserveModeCommandEnabled);
}

void CMainWindow::OnSliceDone()
{
    m_screenView->update();
    if (m_session->GetSettings().showPerformance) {
        const QString text = QString::fromStdString(m_session->PerformanceText());
        if (text != m_messagePane->text()) m_messagePane->setText(text);
    }
    UpdateCommands();
}

void CMainWindow::TakeOverCommandLine(const std::string& handOverText)
{
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(kModalWaitMilliseconds, this, [this, handOverText] { TakeOverCommandLine(handOverText); });
        return;
    }
    const std::optional<CommandLine> commandLine = FromHandOverText(handOverText);
    if (!commandLine) return;
    const CommandLineResult result = ParseCommandLine(*commandLine);
    if (result.action == CommandLineAction::Continue) {
        result.files.ApplyTo(m_session->Pending(), m_session->GetSettings());
        m_session->StartNamedFiles();
        UpdateCommands();
    }
    BringToFront();
}

void CMainWindow::BringToFront()
{
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void CMainWindow::LoadState()
{
    CFullScreenGuard guard(m_fullScreen.get());
    const std::optional<std::string> path =
        m_dialogs.AskOpenFile({m_session->GetSettings().memoryDirectory, kFilterMemoryStates, ""});
    // A file that is refused leaves the machine as it was, without a word.
    if (path) m_session->LoadMemoryState(*path);
}

void CMainWindow::SaveState()
{
    CFullScreenGuard guard(m_fullScreen.get());
    Settings& settings = m_session->GetSettings();
    const std::optional<std::string> path = m_dialogs.AskSaveFile({settings.memoryDirectory, kFilterMemoryStates, ".msf"});
    if (!path) return;
    m_session->SaveMemoryState(*path);
    if (std::string folder = DirectoryOfPath(*path); !folder.empty()) settings.memoryDirectory = std::move(folder);
}

void CMainWindow::LoadTape()
{
    CFullScreenGuard guard(m_fullScreen.get());
    const std::optional<std::string> path =
        m_dialogs.AskOpenFile({m_session->GetSettings().tapesDirectory, kFilterTapes, ".tap"});
    if (path) m_session->LoadTapeFile(*path);
}

void CMainWindow::SetDebugAddress()
{
    CFullScreenGuard guard(m_fullScreen.get());
    CDebugger& debugger = m_session->Debugger();
    CDebugAddressDialog dialog(QString::fromStdString(debugger.DebugAddressText()),
                               QString::fromStdString(debugger.DumpAddressText()), this);
    if (dialog.exec() == QDialog::Accepted)
        debugger.ApplyDebugAddresses(dialog.DebugAddress().toStdString(), dialog.DumpAddress().toStdString());
}

void CMainWindow::ShowAbout()
{
    CFullScreenGuard guard(m_fullScreen.get());
    const CAboutBox::Links links{FolderUrl(m_session->ProgramDirectory()),
                                 FolderUrl(m_session->GetSettings().programsDirectory), QUrl()};
    CAboutBox box(links, this);
    box.exec();
}

void CMainWindow::UpdateLockKeyPanes()
{
    const LockKeyLights lights = ReadLockKeyLights().value_or(LockKeyLights{});
    m_capsLockPane->setEnabled(lights.capsLock);
    m_numLockPane->setEnabled(lights.numLock);
    m_scrollLockPane->setEnabled(lights.scrollLock);
}

bool CMainWindow::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // Every key goes to the BK's keyboard, Tab included (no focus moves by keys here).
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    case QEvent::WindowActivate:
        UpdateLockKeyPanes();
        break;
    default:
        break;
    }
    return QMainWindow::event(event);
}

void CMainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (FirstLocalFile(event->mimeData()).isEmpty()) return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void CMainWindow::dropEvent(QDropEvent* event)
{
    const QString file = FirstLocalFile(event->mimeData());
    if (file.isEmpty()) return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    m_session->OpenFileByType(QFile::encodeName(file).toStdString());
    UpdateCommands();
}

bool CMainWindow::TriggerCommandKey(const QKeyEvent& event)
{
    const QKeySequence pressed(event.keyCombination());
    for (const auto& [id, action] : m_actions) {
        if (action->isEnabled() && action->shortcuts().contains(pressed)) {
            action->trigger();
            return true;
        }
    }
    return false;
}

void CMainWindow::keyPressEvent(QKeyEvent* event)
{
    if (TriggerCommandKey(*event)) return;
    const std::optional<PcKey> key = PcKeyFromQt(event->key(), event->modifiers(), event->nativeScanCode());
    if (!key || IsWindowCommandKey(*key, event->modifiers())) return;
    m_session->KeyDown(key->virtualKey, key->extended);
}

void CMainWindow::keyReleaseEvent(QKeyEvent* event)
{
    UpdateLockKeyPanes();
    // The PC repeats a held key by presses alone; a key let go with Alt held is the
    // window's, as its press was.
    if (event->isAutoRepeat() || event->modifiers().testFlag(Qt::AltModifier)) return;
    const std::optional<PcKey> key = PcKeyFromQt(event->key(), event->modifiers(), event->nativeScanCode());
    if (!key) return;
    m_session->KeyUp(key->virtualKey, key->extended);
}

}  // namespace tervane
