#include "desktop/MainWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <optional>

#include "common/HostDialogs.h"
#include "common/Paths.h"
#include "common/Strings.h"
#include "desktop/AboutBox.h"
#include "desktop/CommandLine.h"
#include "desktop/DebugAddressDialog.h"
#include "desktop/DebugPanes.h"
#include "desktop/EmulationLoop.h"
#include "desktop/FirmwareDialog.h"
#include "desktop/FullScreen.h"
#include "desktop/ImageManagerDialog.h"
#include "desktop/KeyMapping.h"
#include "desktop/KeyboardMapDialog.h"
#include "desktop/LockKeys.h"
#include "desktop/PrintOptionsPanel.h"
#include "desktop/PrinterCanvas.h"
#include "desktop/ProgramIcons.h"
#include "desktop/ProgramInfo.h"
#include "desktop/ScreenWidget.h"
#include "session/EmulatorSession.h"
#include "session/FileChecks.h"

namespace tervane {

namespace {

// How often a hand-over that came while a dialog was open looks whether it has closed.
constexpr int kModalWaitMilliseconds = 100;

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

    m_screenView = new CScreenWidget(m_session->Screen(), this);
    setCentralWidget(m_screenView);
    m_fullScreen = std::make_unique<CFullScreen>(*this, *m_screenView, *m_session);
    m_loop = new CEmulationLoop(*m_session, this);
    connect(m_loop, &CEmulationLoop::SliceDone, this, &CMainWindow::OnSliceDone);
    m_debugPanes = new CDebugPanes(*this, *m_session);
    m_session->SetDebugRefreshHandler([this] { m_debugPanes->RefreshAtStop(); });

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

void CMainWindow::Start(std::unique_ptr<ISoundSink> soundOutput)
{
    m_session->StartUp();
    ShowStartedFiles();
    // The panes show the first machine until its first stop.
    m_debugPanes->Reload();
    m_debugPanes->ShowRunState();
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

QString CMainWindow::StatusText() const { return m_messagePane->text(); }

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
        m_dialogs.AskOpenFile({m_session->GetSettings().memoryDirectory, kFilterMemoryStates, "", true});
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
    // The machine that was asked for starts once its firmware is there, without a restart.
    const int type = m_session->RequestedMachineType();
    if (m_session->MachineType() == 0 && m_session->FirmwareProblem(type).empty() && m_session->BuildMachine(type)) {
        m_debugPanes->Reload();
        m_debugPanes->ShowRunState();
    }
    UpdateCommands();
}

void CMainWindow::LoadTape()
{
    CFullScreenGuard guard(m_fullScreen.get());
    const std::optional<std::string> path =
        m_dialogs.AskOpenFile({m_session->GetSettings().tapesDirectory, kFilterTapes, ".tap"});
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
