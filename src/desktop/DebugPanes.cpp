/*
 * Builds the two debugger docks around the session's debugger and keeps their visibility in step
 * with the settings. The constructor docks the debug view with its status label on the left and
 * the registers pane on the right, shown as the settings say, and watches both docks for closing.
 * RefreshAtStop, Reload and ShowRunState push the debugger's state into the panes only when
 * called. An edit in the registers pane triggers Reload.
 */
#include "desktop/DebugPanes.h"

#include <QDockWidget>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QVBoxLayout>

#include "desktop/DebugView.h"
#include "desktop/RegistersPane.h"
#include "session/EmulatorSession.h"

namespace tervane {

namespace {

QDockWidget* CreateDock(QMainWindow& window, const char* title, const char* name, QWidget* content)
{
    auto* dock = new QDockWidget(QString::fromLatin1(title), &window);
    // QMainWindow tells docks apart by object name when it saves and restores its layout, so each
    // dock gets a distinct one.
    dock->setObjectName(QString::fromLatin1(name));
    dock->setWidget(content);
    return dock;
}

}  // namespace

CDebugPanes::CDebugPanes(QMainWindow& window, CEmulatorSession& session) : QObject(&window), m_session(session)
{
    CDebugger& debugger = session.Debugger();

    auto* debugContent = new QWidget(&window);
    m_status = new QLabel(debugContent);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_view = new CDebugView(debugger, debugContent);
    auto* layout = new QVBoxLayout(debugContent);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_status);
    // Stretch factor 1 gives the view all the height the status line does not need.
    layout->addWidget(m_view, 1);
    m_debugDock = CreateDock(window, "Debug", "DebugWindow", debugContent);

    m_registers = new CRegistersPane(debugger, &window);
    m_registersDock = CreateDock(window, "Registers and Memory Dump", "RegistersAndMemoryDump", m_registers);

    window.addDockWidget(Qt::LeftDockWidgetArea, m_debugDock);
    window.addDockWidget(Qt::RightDockWidgetArea, m_registersDock);
    const Settings& settings = session.GetSettings();
    m_debugDock->setVisible(settings.showDebugWindow);
    m_registersDock->setVisible(settings.showRegistersAndMemoryDump);
    // The filter sees closes made with a dock's own button, which bypass the toggle commands.
    m_debugDock->installEventFilter(this);
    m_registersDock->installEventFilter(this);

    connect(m_registers, &CRegistersPane::Edited, this, &CDebugPanes::Reload);
}

void CDebugPanes::RefreshAtStop()
{
    m_view->Refresh();
    // Told while the machine runs, the news is a new machine, not a stop.
    if (m_session.IsStopped())
        m_registers->Show(true);
    else
        m_registers->ShowNewMachine();
    ShowRunState();
}

void CDebugPanes::Reload()
{
    m_view->Refresh();
    m_registers->Show(false);
}

void CDebugPanes::ShowRunState()
{
    const QString text = QString::fromStdString(m_session.Debugger().StopDescription());
    // The label is touched only when the text differs, so repeated calls leave an unchanged line
    // alone.
    if (text != m_status->text()) m_status->setText(text);
}

bool CDebugPanes::FocusDebugView()
{
    if (m_debugDock->isHidden()) return false;
    m_view->setFocus();
    return true;
}

QList<QWidget*> CDebugPanes::ShownPanes() const
{
    QList<QWidget*> panes;
    if (!m_debugDock->isHidden()) panes << m_view;
    if (!m_registersDock->isHidden()) panes << m_registers;
    return panes;
}

bool CDebugPanes::IsDebugWindowShown() const { return !m_debugDock->isHidden(); }

bool CDebugPanes::IsRegistersPaneShown() const { return !m_registersDock->isHidden(); }

void CDebugPanes::ToggleDebugWindow()
{
    // The new state is the opposite of the current one, and it goes to the settings as well as to
    // the dock.
    const bool shown = m_debugDock->isHidden();
    m_debugDock->setVisible(shown);
    m_session.SetOption(OptionId::ShowDebugWindow, shown);
}

void CDebugPanes::ToggleRegistersPane()
{
    const bool shown = m_registersDock->isHidden();
    m_registersDock->setVisible(shown);
    m_session.SetOption(OptionId::ShowRegistersAndMemoryDump, shown);
}

bool CDebugPanes::eventFilter(QObject* watched, QEvent* event)
{
    // Only closing is acted on, and the event still passes on, so the dock closes as usual.
    if (event->type() == QEvent::Close) {
        if (watched == m_debugDock) m_session.SetOption(OptionId::ShowDebugWindow, false);
        if (watched == m_registersDock) m_session.SetOption(OptionId::ShowRegistersAndMemoryDump, false);
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tervane
