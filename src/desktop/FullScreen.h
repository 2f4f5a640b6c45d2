#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QMainWindow;

namespace tervane {

class CEmulatorSession;
class CScreenWidget;

// Window and full-screen presentation of the BK's screen. In full screen the main window
// covers the screen with the picture alone (menu bar, tool bar, status bar and panes
// hidden), composed at the full-screen scale (2 across, 3 down) and letterboxed with its
// aspect kept; in a window the picture is composed at 1 across and 2 down. Each switch
// redraws the picture from video memory at the new scale.
class CFullScreen {
public:
    CFullScreen(QMainWindow& window, CScreenWidget& view, CEmulatorSession& session);

    bool IsActive() const { return m_active; }
    void EnterFullScreen();
    void EnterWindowed();
    void Toggle();

private:
    void Redraw();

    QMainWindow& m_window;
    CScreenWidget& m_view;
    CEmulatorSession& m_session;
    bool m_active = false;
    bool m_wasMaximized = false;
    QList<QPointer<QWidget>> m_hiddenBars;  // shown again on return to the window
};

// Leaves full screen around a modal dialog and returns to it afterwards, so that the
// dialog is seen beside the window it belongs to.
class CFullScreenGuard {
public:
    // Does nothing without a full-screen presentation.
    explicit CFullScreenGuard(CFullScreen* fullScreen);
    ~CFullScreenGuard();
    CFullScreenGuard(const CFullScreenGuard&) = delete;
    CFullScreenGuard& operator=(const CFullScreenGuard&) = delete;

private:
    CFullScreen* m_fullScreen;
    bool m_wasActive;
};

}  // namespace tervane
