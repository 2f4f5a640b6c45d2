#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QMainWindow;

namespace tervane {

class CScreenWidget;

// Window and full-screen presentation of the BK's screen. In full screen the main window
// covers the screen with the picture alone (menu bar, tool bar, status bar and panes
// hidden), as large as the screen and the scaling allow with the monitor's aspect kept.
// Both show the same composed frame.
class CFullScreen {
public:
    CFullScreen(QMainWindow& window, CScreenWidget& view);

    bool IsActive() const { return m_active; }
    void EnterFullScreen();
    void EnterWindowed();
    void Toggle();

private:
    QMainWindow& m_window;
    CScreenWidget& m_view;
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
