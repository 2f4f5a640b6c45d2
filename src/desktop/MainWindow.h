#pragma once

#include <QMainWindow>
#include <map>
#include <memory>
#include <string>

class QAction;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QMenu;
class QToolBar;

namespace tervane {

class CEmulationLoop;
class CEmulatorSession;
class CFullScreen;
class CScreenWidget;
class IHostDialogs;
class ISoundSink;

// The emulator's main window: the BK's screen in the middle, the menus with the commands
// and their keys, the tool bar and the status bar with the performance line and the lock
// key panes. It owns the emulator session and its slice loop, and gives the BK every key
// that is not a command.
class CMainWindow : public QMainWindow {
    Q_OBJECT

public:
    // The commands by their numbers.
    enum Command : int {
        ID_FILE_LOAD_STATE = 32799,
        ID_FILE_SAVE_STATE = 32800,
        ID_FILE_LOAD_TAPE = 32806,
        ID_APP_EXIT = 57665,
        ID_CPU_RUN = 32787,
        ID_CPU_BK0010 = 32788,
        ID_CPU_FOCAL = 32791,
        ID_CPU_EXTENDED_32K = 32793,
        ID_CPU_FDD = 32796,
        ID_CPU_ACCELERATE = 32797,
        ID_CPU_SLOW_DOWN = 32798,
        ID_CPU_NORMAL_SPEED = 32802,
        ID_OPTIONS_SOUND = 32789,
        ID_OPTIONS_COVOX = 32828,
        ID_OPTIONS_BK_KEYBOARD = 32795,
        ID_OPTIONS_JOYSTICK = 32818,
        ID_OPTIONS_SAVES_DIRECTORY = 32821,
        ID_OPTIONS_EMULATE_TAPE_LOAD = 32804,
        ID_OPTIONS_EMULATE_TAPE_SAVE = 32805,
        ID_OPTIONS_PERFORMANCE = 32792,
        ID_DEBUG_BREAK = 32771,
        ID_DEBUG_STEP_INTO = 32772,
        ID_DEBUG_STEP_OVER = 32773,
        ID_DEBUG_STEP_OUT = 32774,
        ID_DEBUG_BREAKPOINT_CONDITION = 32779,
        ID_DEBUG_SET_ADDRESS = 32808,
        ID_VIEW_TOOLBAR = 59392,
        ID_VIEW_STATUS_BAR = 59393,
        ID_VIEW_COLOR_MODE = 32784,
        ID_VIEW_FULL_SCREEN = 32785,
        ID_VIEW_ADAPTIVE_BW = 32786,
        ID_VIEW_PRESERVE_MODE = 32803,
        ID_APP_ABOUT = 57664,
    };

    // Reads the configuration of the program directory; the dialogs answer the session's
    // questions. No machine exists until Start.
    CMainWindow(std::string programDirectory, IHostDialogs& dialogs);
    ~CMainWindow() override;

    // Starts the files named from outside (the session's pending names) and builds the
    // first machine, hands the slices' sound to the output (whose pace is the emulation's),
    // shows the window (in full screen when so configured) and starts the slices.
    void Start(std::unique_ptr<ISoundSink> soundOutput);

    CEmulatorSession& Session() { return *m_session; }
    CFullScreen& FullScreen() { return *m_fullScreen; }
    CScreenWidget& ScreenView() { return *m_screenView; }
    // The command's action; null for a command the window does not have.
    QAction* Action(Command id) const;
    // The message pane of the status bar.
    QString StatusText() const;

    // Brings the commands' enabled, checked and text states up to date with the session.
    void UpdateCommands();

    // A command line handed over by a second start of the program: its files are started
    // as if named at this one's start, and the window comes to the front. Waits while a
    // dialog is open, for the machine may be in the middle of a slice then.
    void TakeOverCommandLine(const std::string& handOverText);

protected:
    bool event(QEvent* event) override;
    // Local files dragged onto the window: the first one is opened by its type.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    QAction* AddCommand(QMenu* menu, Command id, const char* text, const QList<QKeySequence>& keys = {});
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void OnSliceDone();
    void BringToFront();
    // The commands with dialogs; each leaves full screen while its dialog is open.
    void LoadState();
    void SaveState();
    void LoadTape();
    void SetDebugAddress();
    void ShowAbout();
    void UpdateLockKeyPanes();
    // Runs the enabled command whose key was pressed, for the keys that the window system's
    // shortcut matching lets through (X11 passes Scroll Lock on as a plain key press).
    bool TriggerCommandKey(const QKeyEvent& event);

    IHostDialogs& m_dialogs;
    std::unique_ptr<ISoundSink> m_soundOutput;  // outlives the session that hands it blocks
    std::unique_ptr<CEmulatorSession> m_session;
    CScreenWidget* m_screenView = nullptr;
    std::unique_ptr<CFullScreen> m_fullScreen;
    CEmulationLoop* m_loop = nullptr;

    std::map<Command, QAction*> m_actions;
    QToolBar* m_toolBar = nullptr;
    QLabel* m_messagePane = nullptr;
    QLabel* m_capsLockPane = nullptr;
    QLabel* m_numLockPane = nullptr;
    QLabel* m_scrollLockPane = nullptr;
};

}  // namespace tervane
