#pragma once

#include <QList>
#include <QObject>

class QDockWidget;
class QLabel;
class QMainWindow;
class QWidget;

namespace tervane {

class CDebugView;
class CEmulatorSession;
class CRegistersPane;

// The two debugger panes docked in the main window: the debug view under a line that says
// why the machine stopped, and the registers and memory dump. They read the machine only
// when told to, so they cost nothing while it runs. Each pane's visibility is a setting
// that the View menu's commands change and keep in the configuration file.
class CDebugPanes : public QObject {
    Q_OBJECT

public:
    // Docks both panes, shown as the settings say.
    CDebugPanes(QMainWindow& window, CEmulatorSession& session);

    // The machine stopped: both panes show it, with what changed since the last stop. Or a
    // new machine runs: they show it with nothing marked.
    void RefreshAtStop();
    // The views show the machine again after a change the user made (an edit, a breakpoint,
    // new addresses), keeping the marks of the last stop.
    void Reload();
    // The status line follows the machine after a command let it run.
    void ShowRunState();
    // After a break: the keyboard goes to the debug view when it is shown. False when it is not.
    bool FocusDebugView();

    // The panes shown, in their order, for F6 to pass the keyboard along.
    QList<QWidget*> ShownPanes() const;

    bool IsDebugWindowShown() const;
    bool IsRegistersPaneShown() const;
    void ToggleDebugWindow();
    void ToggleRegistersPane();

    CDebugView& View() { return *m_view; }
    CRegistersPane& Registers() { return *m_registers; }
    QLabel& StatusLine() { return *m_status; }

protected:
    // A pane closed by its own button is a pane hidden by its command.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CEmulatorSession& m_session;
    QDockWidget* m_debugDock = nullptr;
    QDockWidget* m_registersDock = nullptr;
    CDebugView* m_view = nullptr;
    CRegistersPane* m_registers = nullptr;
    QLabel* m_status = nullptr;
};

}  // namespace tervane
