#pragma once

#include <QKeySequence>
#include <QList>
#include <QMainWindow>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/CommandLine.h"
#include "desktop/Commands.h"
#include "session/Printing.h"

class QAction;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QMenu;
class QToolBar;

namespace tervane {

class CDebugPanes;
class CDesktopDialogs;
class CEmulationLoop;
class CEmulatorSession;
class CFullScreen;
class CScreenWidget;
class CTapeControlBar;
class IHostDialogs;
class CHeardSoundSink;
class ISoundSink;

// The emulator's main window: the BK's screen in the middle, the menus with the commands
// and their keys, the tool bar and the status bar with the performance line and the lock
// key panes. It owns the emulator session and its slice loop, and gives the BK every key
// that is not a command.
class CMainWindow : public QMainWindow {
    Q_OBJECT

public:
    // Reads the configuration of the program directory; the dialogs answer the session's
    // questions. No machine exists until Start.
    CMainWindow(std::string programDirectory, IHostDialogs& dialogs);
    ~CMainWindow() override;

    // Makes the dialogs the window's: they open over it, missing firmware opens the
    // firmware dialog once the window is up, and notices go to the status line.
    void ConnectDialogs(CDesktopDialogs& dialogs);

    // Starts the files named from outside (the session's pending names) and builds the
    // first machine, hands the slices' sound as a listener hears it (at the configured
    // volume) to the output, whose pace is the emulation's,
    // shows the window (in full screen when so configured) and starts the slices.
    void Start(std::unique_ptr<ISoundSink> soundOutput);

    CEmulatorSession& Session() { return *m_session; }
    CFullScreen& FullScreen() { return *m_fullScreen; }
    CScreenWidget& ScreenView() { return *m_screenView; }
    CDebugPanes& DebugPanes() { return *m_debugPanes; }
    CTapeControlBar& TapeBar() { return *m_tapeBar; }
    // The commands in the order of the menus, and a command's action.
    std::vector<Command> Commands() const;
    QAction* Action(Command id) const;
    // What the status bar's message part shows: a notice standing there, else the message
    // pane.
    QString StatusText() const;

    // Brings the commands' enabled, checked and text states up to date with the session.
    void UpdateCommands();

    // A command line handed over by a second start of the program: its files are started
    // as if named at this one's start, and the window comes to the front. Waits while a
    // dialog is open, for the machine may be in the middle of a slice then.
    void TakeOverCommandLine(const std::string& handOverText);
    // Puts the disks named on a command line into the floppy drives for this run.
    void AttachDisks(const std::vector<NamedDisk>& disks);
    // Tells the user of files on a command line that are of no kind the emulator opens.
    void ReportUnknownFiles(const std::vector<std::string>& paths);

    // Opens a file by its kind, as File, Open... and a dropped file do; a file opened is
    // put first in the recent files. False, with the user told why, when it was not opened.
    bool OpenFile(const std::string& path);
    // The firmware dialog; problem says why it comes up (empty when the user asked). Once
    // it closes, a machine that could not start for want of firmware starts.
    void ShowFirmware(const std::string& problem = {});
    // The File menu's recent files, newest first.
    QMenu* RecentFilesMenu() const { return m_recentMenu; }

protected:
    bool event(QEvent* event) override;
    // Local files dragged onto the window: the first one is opened by its type.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The sound fades to silence before the window goes.
    void closeEvent(QCloseEvent* event) override;

private:
    static constexpr const char* kIdleMessage = "Ready";

    // A row of the command table, which the menus, the tool bar, the command keys and
    // UpdateCommands all read.
    struct CommandRow {
        Command id;
        const char* menu;              // the title of the menu that lists it
        const char* submenu = nullptr;  // the title of the submenu there that lists it
        bool separatorBefore = false;  // in its menu
        const char* text = "";         // the menu text, with the key's name after a tab
        QList<QKeySequence> keys{};
        std::function<void()> run{};
        std::function<bool()> enabled{};       // none: always enabled
        std::function<bool()> checked{};       // none: no check mark
        bool radio = false;                    // one of the machine variants, of which one is marked
        std::function<const char*()> label{};  // none: the menu text never changes
        QAction* action = nullptr;
    };
    using CommandRows = std::vector<CommandRow>;
    // The command table, a part for each menu in the menu's order.
    CommandRows FileCommands();
    CommandRows CpuCommands();
    CommandRows EditCommands();
    CommandRows OptionsCommands();
    CommandRows DebugCommands();
    CommandRows ViewCommands();
    CommandRows HelpCommands();
    void CreateMenus();
    QAction* CreateAction(const CommandRow& row);
    void CreateToolBar();
    void CreateStatusBar();
    void OnSliceDone();
    // The picture at the scale (0 fits the window), kept in the configuration; a window
    // not in full screen takes the picture's size.
    void SetWindowScale(int scale);
    // Sizes the window for the picture at the scale, or the largest below it that the
    // screen has room for.
    void ResizeForScale(int scale);
    void BringToFront();
    // The commands with dialogs; each leaves full screen while its dialog is open.
    void LoadState();
    void SaveState();
    void LoadTape();
    void OpenWithDialog();
    void UpdateRecentFilesMenu();
    // The print dialog with the emulator's options, then the print job.
    void Print();
    void ShowImageManager();
    void ShowTapeManager();
    void SetDebugAddress();
    // Passes the keyboard to the next pane (-1: the one before) of the BK's screen and the
    // debugger's panes shown, round.
    void FocusNextPane(int step);
    void ChooseVolume();
    void ShowAbout();
    void ShowKeyboardMap();
    // Types the text into the machine through the type-ahead queue.
    void PasteText(const QString& text);
    // The window's title names the file last opened (a path or a file name; empty names none).
    void ShowOpenedFile(const std::string& path);
    // The title and the commands once the files named from outside have started.
    void ShowStartedFiles();
    void UpdateLockKeyPanes();
    // Runs the enabled command whose key was pressed, for the keys that the window system's
    // shortcut matching lets through (X11 passes Scroll Lock on as a plain key press).
    bool TriggerCommandKey(const QKeyEvent& event);

    IHostDialogs& m_dialogs;
    std::unique_ptr<ISoundSink> m_soundOutput;  // outlives the session that hands it blocks
    std::unique_ptr<CHeardSoundSink> m_heardSound;  // the slices' blocks, as heard, to the output
    std::unique_ptr<CEmulatorSession> m_session;
    CScreenWidget* m_screenView = nullptr;
    uint64_t m_shownFrame = 0;  // the screen's frame number the view last painted
    std::unique_ptr<CFullScreen> m_fullScreen;
    CEmulationLoop* m_loop = nullptr;
    CDebugPanes* m_debugPanes = nullptr;
    CTapeControlBar* m_tapeBar = nullptr;

    // The title, screen or code and invers of the last print, offered by the next.
    PrintRequest m_print;

    CommandRows m_commands;
    QToolBar* m_toolBar = nullptr;
    QMenu* m_recentMenu = nullptr;
    bool m_firmwareShown = false;  // the firmware dialog is open or about to be
    QLabel* m_messagePane = nullptr;
    QLabel* m_capsLockPane = nullptr;
    QLabel* m_numLockPane = nullptr;
    QLabel* m_scrollLockPane = nullptr;
};

}  // namespace tervane
