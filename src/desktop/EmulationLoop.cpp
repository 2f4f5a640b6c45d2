#include "desktop/EmulationLoop.h"

#include <QApplication>

#include "session/EmulatorSession.h"

namespace tervane {

namespace {

// How often a stopped loop looks whether the modal dialog has closed.
constexpr int kModalPollMilliseconds = 50;
// The frames' interval at maximum speed: 50 a second.
constexpr qint64 kFrameMilliseconds = 20;

}  // namespace

CEmulationLoop::CEmulationLoop(CEmulatorSession& session, QObject* parent)
    : QObject(parent), m_session(session)
{
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &CEmulationLoop::OnTimer);
}

void CEmulationLoop::Start()
{
    m_sinceFrame.start();
    m_timer.start();
}

void CEmulationLoop::OnTimer()
{
    if (QApplication::activeModalWidget()) {
        m_timer.setInterval(kModalPollMilliseconds);
        return;
    }
    m_timer.setInterval(0);
    const bool frame = !m_session.IsMaximumSpeed() || m_sinceFrame.hasExpired(kFrameMilliseconds);
    if (frame) m_sinceFrame.restart();
    m_session.RunSlice(frame);
    if (frame) emit SliceDone();
}

}  // namespace tervane
