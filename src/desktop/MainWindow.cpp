#include "desktop/MainWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <optional>

#include "common/HostDialogs.h"
#include "common/Paths.h"
#include "common/Strings.h"
#include "desktop/AboutBox.h"
#include "desktop/AudioCaptureSource.h"
#include "desktop/CommandLine.h"
#include "desktop/DebugAddressDialog.h"
#include "desktop/DebugPanes.h"
#include "desktop/DesktopDialogs.h"
#include "desktop/EmulationLoop.h"
#include "desktop/FirmwareDialog.h"
#include "desktop/FullScreen.h"
#include "desktop/ImageManagerDialog.h"
#include "desktop/KeyMapping.h"
#include "desktop/KeyboardMapDialog.h"
#include "desktop/LockKeys.h"
#include "desktop/PictureGeometry.h"
#include "desktop/PrintOptionsPanel.h"
#include "desktop/PrinterCanvas.h"
#include "desktop/ProgramIcons.h"
#include "desktop/ProgramInfo.h"
#include "desktop/ScreenWidget.h"
#include "desktop/VolumeDialog.h"
#include "desktop/TapeControlBar.h"
#include "desktop/TapeManagerDialog.h"
#include "session/EmulatorSession.h"
#include "session/FileChecks.h"
#include "sound/HeardSoundSink.h"

namespace tervane {

namespace {

// How often a hand-over that came while a dialog was open looks whether it has closed.
constexpr int kModalWaitMilliseconds = 100;
// How long a notice stands in the status line, over the message pane and its performance line.
constexpr int kNoticeMilliseconds = 15000;

constexpr int kComposeHorizontalFactor = 2;
constexpr int kComposeVerticalFactor = 3;
constexpr int kComposeBitsPerPixel = 32;

QString LocalName(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

QUrl FolderUrl(const std::string& path) { return QUrl::fromLocalFile(LocalName(path)); }

// The file that the files named from outside are best known by: the state or the program
// that the machine runs, else the tape, else the script; empty when none is named.
std::string LeadingName(const PendingNames& pending)
{
    for (const std::string* name : {&pending.state, &pending.program, &pending.tape, &pending.script}) {
        if (!name->empty()) return *name;
    }
    return std::string();
}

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
    setWindowTitle(QString::fromLatin1(kProgramName));
    setWindowIcon(ProgramIcon());
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);

    // The frame is composed at 1024 x 768, the monitor's 4:3 with whole factors (2 across,
    // 3 down), in the window as in full screen; the view scales it from there.
    m_session->Screen().SetDisplayMode(kComposeHorizontalFactor, kComposeVerticalFactor, kComposeBitsPerPixel);
    m_screenView = new CScreenWidget(m_session->Screen(), this);
    const Settings& settings = m_session->GetSettings();
    m_screenView->SetScaling({settings.windowScale, settings.smoothScaling});
    setCentralWidget(m_screenView);
    m_fullScreen = std::make_unique<CFullScreen>(*this, *m_screenView);
    m_loop = new CEmulationLoop(*m_session, this);
    connect(m_loop, &CEmulationLoop::SliceDone, this, &CMainWindow::OnSliceDone);
    m_debugPanes = new CDebugPanes(*this, *m_session);
    m_session->SetDebugRefreshHandler([this] { m_debugPanes->RefreshAtStop(); });
    m_tapeBar = new CTapeControlBar(*m_session, m_dialogs, this);
    addDockWidget(Qt::BottomDockWidgetArea, m_tapeBar);
    connect(m_tapeBar, &CTapeControlBar::FocusReturned, this, [this] { setFocus(); });

    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    m_toolBar->setVisible(m_session->GetSettings().showToolBar);
    statusBar()->setVisible(m_session->GetSettings().showStatusBar);
    UpdateCommands();
}

CMainWindow::~CMainWindow()
{
    // The panes go with the window's widgets, after the session that might still stop a machine.
    m_session->SetDebugRefreshHandler(nullptr);
}

void CMainWindow::ConnectDialogs(CDesktopDialogs& dialogs)
{
    dialogs.Attach(this, m_fullScreen.get());
    dialogs.SetFirmwareProblemHandler([this](const std::string& problem) {
        QTimer::singleShot(0, this, [this, problem] { ShowFirmware(problem); });
    });
    // Once the window is up: the status bar hides the panes under a notice only when shown.
    dialogs.SetNoticeHandler([this](const std::string& text) {
        QTimer::singleShot(0, this, [this, notice = QString::fromStdString(text)] {
            statusBar()->showMessage(notice, kNoticeMilliseconds);
        });
    });
}

void CMainWindow::Start(std::unique_ptr<ISoundSink> soundOutput)
{
    m_session->StartUp();
    ShowStartedFiles();
    // The panes show the first machine until its first stop.
    m_debugPanes->Reload();
    m_debugPanes->ShowRunState();
    m_soundOutput = std::move(soundOutput);
    const Settings& settings = m_session->GetSettings();
    m_heardSound = std::make_unique<CHeardSoundSink>(*m_soundOutput, SoundSampleRate(settings.cpuSetsPerSecond),
                                                     m_session->Speaker(), m_session->Covox());
    m_heardSound->SetVolume(settings.volume);
    m_session->AttachSoundSink(m_heardSound.get());
    // The picture at its scale (x2 for a picture that fits the window) where the screen has
    // room for it; Qt would otherwise hold a first window to two thirds of the screen.
    ResizeForScale(settings.windowScale > 0 ? settings.windowScale : Settings::kDefaultWindowScale);
    show();
    if (m_session->GetSettings().fullScreenAtStart) m_fullScreen->EnterFullScreen();
    setFocus();
    UpdateLockKeyPanes();
    m_loop->Start();
}

void CMainWindow::SetWindowScale(int scale)
{
    m_session->SetWindowScale(scale);
    const Settings& settings = m_session->GetSettings();
    m_screenView->SetScaling({settings.windowScale, settings.smoothScaling});
    if (settings.windowScale == 0 || m_fullScreen->IsActive()) return;
    if (isMaximized()) showNormal();
    ResizeForScale(settings.windowScale);
}

void CMainWindow::ResizeForScale(int scale)
{
    // Everything around the picture (bars, panes) and the window's frame, which is known
    // only once the window is shown.
    const QSize around = sizeHint() - m_screenView->sizeHint() + (frameGeometry().size() - size());
    const QScreen* shown = screen();
    const int fitting = shown ? LargestFittingScale(shown->availableGeometry().size() - around, scale) : scale;
    m_screenView->SetPreferredScale(fitting);
    resize(sizeHint());
}

QString CMainWindow::StatusText() const
{
    const QString notice = statusBar()->currentMessage();
    return notice.isEmpty() ? m_messagePane->text() : notice;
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
    // A notice takes the whole line, so that it is read whole in a window at its smallest.
    connect(statusBar(), &QStatusBar::messageChanged, this, [this](const QString& message) {
        for (QLabel* lockPane : {m_capsLockPane, m_numLockPane, m_scrollLockPane}) lockPane->setVisible(message.isEmpty());
    });
}

void CMainWindow::OnSliceDone()
{
    // The view is repainted only for a changed picture: a BK at its prompt costs little.
    if (const uint64_t frame = m_session->Screen().FrameNumber(); frame != m_shownFrame) {
        m_shownFrame = frame;
        m_screenView->update();
    }
    m_tapeBar->UpdateState();
    // The free firmware's notice goes with it.
    if (!m_session->IsFreeFirmwareRunning() &&
        statusBar()->currentMessage() == QLatin1String(CEmulatorSession::kFreeFirmwareNotice))
        statusBar()->clearMessage();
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
        AttachDisks(result.disks);
        m_session->StartNamedFiles();
        ShowStartedFiles();
        ReportUnknownFiles(result.unknownFiles);
    }
    BringToFront();
}

void CMainWindow::AttachDisks(const std::vector<NamedDisk>& disks)
{
    for (const NamedDisk& disk : disks) m_session->AttachDisk(disk.drive, disk.path);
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
        m_dialogs.AskOpenFile({m_session->GetSettings().memoryDirectory, kFilterMemoryStates, "", FilePreview::MemoryState});
    // A file that is refused leaves the machine as it was; the session says why.
    if (path && m_session->LoadMemoryState(*path)) ShowOpenedFile(*path);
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

void CMainWindow::OpenWithDialog()
{
    CFullScreenGuard guard(m_fullScreen.get());
    const std::vector<std::string>& recent = m_session->RecentFiles();
    const std::string folder = recent.empty() ? m_session->GetSettings().programsDirectory : DirectoryOfPath(recent.front());
    const std::optional<std::string> path = m_dialogs.AskOpenFile({folder, kFilterOpenFiles, ""});
    if (path) OpenFile(*path);
}

bool CMainWindow::OpenFile(const std::string& path)
{
    if (!m_session->OpenFileByType(path)) return false;
    m_session->AddRecentFile(path);
    UpdateRecentFilesMenu();
    ShowStartedFiles();
    m_debugPanes->Reload();
    return true;
}

void CMainWindow::ReportUnknownFiles(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths) m_dialogs.ShowError(UnknownKindMessage(path));
}

void CMainWindow::ShowFirmware(const std::string& problem)
{
    if (m_firmwareShown) return;
    m_firmwareShown = true;
    {
        CFullScreenGuard guard(m_fullScreen.get());
        CFirmwareDialog dialog(*m_session, QString::fromStdString(problem), this);
        dialog.exec();
    }
    m_firmwareShown = false;
    // The machine that was asked for starts once its firmware is there, without a restart;
    // one on the free firmware starts again on the BK's own.
    if (m_session->CanStartOnNewFirmware() && m_session->BuildMachine(m_session->RequestedMachineType())) {
        m_debugPanes->Reload();
        m_debugPanes->ShowRunState();
    }
    UpdateCommands();
}

void CMainWindow::LoadTape()
{
    CFullScreenGuard guard(m_fullScreen.get());
    const std::optional<std::string> path =
        m_dialogs.AskOpenFile({m_session->GetSettings().tapesDirectory, kFilterTapes, ".tap", FilePreview::Tape});
    // A file that is no tape leaves the tape as it was; the session says why.
    if (path && m_session->LoadTapeFile(*path)) ShowOpenedFile(*path);
}

void CMainWindow::Print()
{
    CFullScreenGuard guard(m_fullScreen.get());
    const CDebugger& debugger = m_session->Debugger();
    PrintRequest request = m_print;
    request.programLine = std::string(kProgramName) + " " + kProgramVersion;
    request.from = debugger.GetTopAddress();
    // Without rows in the debug view, the listing offers one page from its top.
    request.to = debugger.GetRowCount() > 0 ? debugger.RowAddress(debugger.GetRowCount())
                                            : ListingPageEnd(request.from, m_session->MemoryReader());

    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Print"));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    auto* options = new CPrintOptionsPanel(request, m_session->MemoryReader(), &dialog);
    dialog.setOptionTabs({options});
    if (dialog.exec() != QDialog::Accepted) return;
    request = options->Request();
    m_print.title = request.title;
    m_print.printScreen = request.printScreen;
    m_print.invers = request.invers;

    if (const std::string problem = PrintRequestProblem(request); !problem.empty()) {
        m_dialogs.ShowError(problem);
        return;
    }
    printer.setDocName(QString::fromStdString(request.title));
    CPrinterCanvas canvas(printer);
    if (!canvas.IsActive()) {
        m_dialogs.ShowError("The printer \"" + printer.printerName().toStdString() +
                            "\" could not start the document.");
        return;
    }
    const bool printed = m_session->Print(canvas, request);
    if (!canvas.Finish() || !printed)
        m_dialogs.ShowError("The printer stopped before the last page: the print is incomplete.");
}

void CMainWindow::ShowImageManager()
{
    CFullScreenGuard guard(m_fullScreen.get());
    CImageManagerDialog dialog(*m_session, m_dialogs, this);
    dialog.exec();
}

void CMainWindow::FocusNextPane(int step)
{
    // The window itself holds the keyboard for the BK's screen.
    const QList<QWidget*> panes = QList<QWidget*>{this} + m_debugPanes->ShownPanes();
    const QWidget* focused = QApplication::focusWidget();
    qsizetype current = 0;
    for (qsizetype i = 1; i < panes.size(); ++i)
        if (panes[i] == focused || panes[i]->isAncestorOf(focused)) current = i;
    panes[(current + step + panes.size()) % panes.size()]->setFocus(Qt::ShortcutFocusReason);
}

void CMainWindow::ShowTapeManager()
{
    CFullScreenGuard guard(m_fullScreen.get());
    CAudioCaptureSource source;
    CTapeManagerDialog dialog(*m_session, m_dialogs, source, this);
    dialog.show();
    dialog.StartCapture();
    dialog.exec();
}

void CMainWindow::SetDebugAddress()
{
    CFullScreenGuard guard(m_fullScreen.get());
    CDebugger& debugger = m_session->Debugger();
    CDebugAddressDialog dialog(QString::fromStdString(debugger.DebugAddressText()),
                               QString::fromStdString(debugger.DumpAddressText()), this);
    if (dialog.exec() != QDialog::Accepted) return;
    debugger.ApplyDebugAddresses(dialog.DebugAddress().toStdString(), dialog.DumpAddress().toStdString());
    m_debugPanes->Reload();
}

void CMainWindow::ChooseVolume()
{
    CFullScreenGuard guard(m_fullScreen.get());
    CVolumeDialog dialog(m_session->GetSettings().volume, this);
    if (dialog.exec() != QDialog::Accepted) return;
    m_session->SaveVolume(dialog.Volume());
    if (m_heardSound) m_heardSound->SetVolume(m_session->GetSettings().volume);
}

void CMainWindow::closeEvent(QCloseEvent* event)
{
    if (m_heardSound) m_heardSound->FadeOut();
    QMainWindow::closeEvent(event);
}

void CMainWindow::ShowAbout()
{
    CFullScreenGuard guard(m_fullScreen.get());
    const CAboutBox::Links links{FolderUrl(m_session->ProgramDirectory()),
                                 FolderUrl(m_session->GetSettings().programsDirectory), QUrl()};
    CAboutBox box(links, this);
    box.exec();
}

void CMainWindow::ShowKeyboardMap()
{
    CFullScreenGuard guard(m_fullScreen.get());
    CKeyboardMapDialog dialog(m_session->IsNaturalKeyboard(), this);
    dialog.exec();
}

void CMainWindow::ShowOpenedFile(const std::string& path)
{
    if (path.empty()) return;
    setWindowTitle(QFileInfo(LocalName(path)).fileName() + QStringLiteral(" - ") + QString::fromLatin1(kProgramName));
}

void CMainWindow::ShowStartedFiles()
{
    ShowOpenedFile(LeadingName(m_session->Pending()));
    UpdateCommands();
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
    // After the drop has finished: a message about the file must not hold the drag source.
    const std::string path = QFile::encodeName(file).toStdString();
    QTimer::singleShot(0, this, [this, path] {
        OpenFile(path);
        UpdateCommands();
    });
}

void CMainWindow::keyPressEvent(QKeyEvent* event)
{
    if (TriggerCommandKey(*event)) return;
    const std::optional<PcKey> key = PcKeyFromQt(event->key(), event->modifiers(), event->nativeScanCode());
    if (!key || IsWindowCommandKey(*key, event->modifiers())) return;
    m_session->KeyDown(*key, event->text().toStdU32String());
}

void CMainWindow::mouseReleaseEvent(QMouseEvent* event)
{
    // The X11 way: the middle button pastes the primary selection.
    if (event->button() == Qt::MiddleButton) {
        PasteText(QGuiApplication::clipboard()->text(QClipboard::Selection));
        return;
    }
    QMainWindow::mouseReleaseEvent(event);
}

void CMainWindow::PasteText(const QString& text)
{
    if (!text.isEmpty()) m_session->PasteText(text.toStdU32String());
}

void CMainWindow::keyReleaseEvent(QKeyEvent* event)
{
    UpdateLockKeyPanes();
    // The PC repeats a held key by presses alone; a key let go with Alt held is the
    // window's, as its press was.
    if (event->isAutoRepeat() || event->modifiers().testFlag(Qt::AltModifier)) return;
    const std::optional<PcKey> key = PcKeyFromQt(event->key(), event->modifiers(), event->nativeScanCode());
    if (!key) return;
    m_session->KeyUp(*key);
}

}  // namespace tervane
