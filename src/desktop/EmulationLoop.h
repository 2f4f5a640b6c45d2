#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace tervane {

class CEmulatorSession;

// The emulator's heartbeat in the Qt event loop: one slice whenever no event waits (a
// zero-time timer), so the emulation goes on while a menu is open or the window is moved,
// and stands still while a modal dialog is open. Each slice waits until the sound output
// takes its block of sound, which keeps the BK at real speed; at maximum speed the slices
// follow one another without waiting, and a frame is composed and shown only as often as
// a real-time run would.
class CEmulationLoop : public QObject {
    Q_OBJECT

public:
    explicit CEmulationLoop(CEmulatorSession& session, QObject* parent = nullptr);

    void Start();

signals:
    // A slice has run and composed a new frame.
    void SliceDone();

private:
    void OnTimer();

    CEmulatorSession& m_session;
    QTimer m_timer;
    QElapsedTimer m_sinceFrame;
};

}  // namespace tervane
