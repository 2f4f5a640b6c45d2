#include "desktop/FullScreen.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "desktop/ScreenWidget.h"
#include "session/EmulatorSession.h"

namespace tervane {

namespace {

constexpr int kWindowHorizontalFactor = 1;
constexpr int kWindowVerticalFactor = 2;
constexpr int kFullScreenHorizontalFactor = 2;
constexpr int kFullScreenVerticalFactor = 3;
constexpr int kBitsPerPixel = 32;

}  // namespace

CFullScreen::CFullScreen(QMainWindow& window, CScreenWidget& view, CEmulatorSession& session)
    : m_window(window), m_view(view), m_session(session)
{
}

void CFullScreen::EnterFullScreen()
{
    if (m_active) return;
    m_wasMaximized = m_window.isMaximized();
    QList<QWidget*> bars{m_window.menuBar(), m_window.statusBar()};
    for (QToolBar* bar : m_window.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) bars << bar;
    for (QDockWidget* dock : m_window.findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) bars << dock;
    m_hiddenBars.clear();
    for (QWidget* bar : bars) {
        if (bar->isHidden()) continue;
        m_hiddenBars << bar;
        bar->hide();
    }
    m_session.Screen().SetDisplayMode(kFullScreenHorizontalFactor, kFullScreenVerticalFactor, kBitsPerPixel);
    m_view.SetLetterboxed(true);
    m_active = true;
    Redraw();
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
    m_session.Screen().SetDisplayMode(kWindowHorizontalFactor, kWindowVerticalFactor, kBitsPerPixel);
    m_view.SetLetterboxed(false);
    m_active = false;
    Redraw();
}

void CFullScreen::Toggle()
{
    if (m_active)
        EnterWindowed();
    else
        EnterFullScreen();
}

void CFullScreen::Redraw()
{
    // The new scale applies to bytes converted from now on: convert all of video memory
    // again and compose a frame, so the picture is whole even while no slice runs.
    m_session.RefreshScreen();
    m_session.Screen().DrawFrame();
    m_view.update();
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
