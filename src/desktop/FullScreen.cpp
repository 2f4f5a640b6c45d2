/*
 * Switches the main window between full screen and its normal window and back, remembering whether
 * it was maximized and which bars it hid, so that the return restores both. EnterFullScreen and
 * EnterWindowed each do nothing when the window is already in that state, and Toggle picks between
 * them by m_active. CFullScreenGuard leaves full screen when it is constructed and goes back to it
 * when destroyed, but only if full screen was active at construction.
 */
#include "desktop/FullScreen.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "desktop/ScreenWidget.h"

namespace tervane {

CFullScreen::CFullScreen(QMainWindow& window, CScreenWidget& view) : m_window(window), m_view(view) {}

void CFullScreen::EnterFullScreen()
{
    if (m_active) return;
    m_wasMaximized = m_window.isMaximized();
    QList<QWidget*> bars{m_window.menuBar(), m_window.statusBar()};
    for (QToolBar* bar : m_window.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) bars << bar;
    for (QDockWidget* dock : m_window.findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) bars << dock;
    m_hiddenBars.clear();
    for (QWidget* bar : bars) {
        // Bars that were already hidden are not recorded, so the return to the window leaves them
        // hidden.
        if (bar->isHidden()) continue;
        m_hiddenBars << bar;
        bar->hide();
    }
    m_view.SetLetterboxed(true);
    m_active = true;
    m_window.showFullScreen();
}

void CFullScreen::EnterWindowed()
{
    if (!m_active) return;
    if (m_wasMaximized)
        m_window.showMaximized();
    else
        m_window.showNormal();
    for (const QPointer<QWidget>& bar : m_hiddenBars) {
        if (bar) bar->show();
    }
    m_hiddenBars.clear();
    m_view.SetLetterboxed(false);
    m_active = false;
}

void CFullScreen::Toggle()
{
    if (m_active)
        EnterWindowed();
    else
        EnterFullScreen();
}

CFullScreenGuard::CFullScreenGuard(CFullScreen* fullScreen)
    : m_fullScreen(fullScreen), m_wasActive(fullScreen && fullScreen->IsActive())
{
    if (m_wasActive) m_fullScreen->EnterWindowed();
}

CFullScreenGuard::~CFullScreenGuard()
{
    if (m_wasActive) m_fullScreen->EnterFullScreen();
}

}  // namespace tervane
