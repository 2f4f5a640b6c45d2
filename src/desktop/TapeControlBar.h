#pragma once

#include <QDockWidget>
#include <QTimer>
#include <string>

class QCheckBox;
class QLabel;
class QProgressBar;
class QToolButton;

namespace tervane {

class CEmulatorSession;
class IHostDialogs;

// "Tape control": the cassette deck docked in the main window. Record takes what the
// machine sends to its tape output until it is released, Stop is pressed or the tape goes
// quiet (auto end), then offers to save the recording as ".tap" or ".wav" in the bar's own
// folder. Play, stop and rewind work the tape loaded; the bar shows the tape's position,
// its length and the level of the sound while it plays or records.
class CTapeControlBar : public QDockWidget {
    Q_OBJECT

public:
    CTapeControlBar(CEmulatorSession& session, IHostDialogs& dialogs, QWidget* parent);

    // Follows the emulation: the record button is greyed while tape saving is emulated;
    // position and level.
    void UpdateState();
    // The Alt+R command: presses or releases the record button.
    void ClickRecord();
    bool IsRecordPressed() const;
    bool IsRecordEnabled() const;

    // For the tests.
    QToolButton& RecordButton() { return *m_record; }
    QToolButton& StopButton() { return *m_stop; }
    QString PositionText() const;
    const std::string& Folder() const { return m_folder; }

signals:
    // The keyboard goes back to the machine after the buttons.
    void FocusReturned();

private:
    void OnRecordToggled(bool pressed);
    void OnStop();
    void OnAutoEndTimer();
    // The recording becomes the tape; then the save dialog.
    void FinishRecording();

    CEmulatorSession& m_session;
    IHostDialogs& m_dialogs;
    std::string m_folder;  // where the save dialog opens
    QToolButton* m_record = nullptr;
    QToolButton* m_stop = nullptr;
    QToolButton* m_play = nullptr;
    QToolButton* m_rewind = nullptr;
    QCheckBox* m_autoStart = nullptr;
    QCheckBox* m_autoEnd = nullptr;
    QLabel* m_position = nullptr;
    QProgressBar* m_level = nullptr;
    QTimer m_autoEndTimer;
};

}  // namespace tervane
