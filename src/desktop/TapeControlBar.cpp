/*
 * Docks a cassette deck over the session's tape: four buttons, two detection check boxes, a
 * position label and a level bar. Play, Rewind and Stop call the tape directly, and each action
 * ends by emitting FocusReturned so that keys go back to the machine. The checkable Record button
 * holds the bar's recording state. Checking it starts a recording through the session. Unchecking
 * it runs FinishRecording, which stops the tape, asks for a file and saves. The unchecking can
 * come from a click, from Stop, or from the timer once the tape stops recording by itself.
 * UpdateState is called from outside to follow the emulation, and also from inside after each
 * change.
 */
#include "desktop/TapeControlBar.h"

#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

#include "common/HostDialogs.h"
#include "common/Paths.h"
#include "common/Strings.h"
#include "desktop/ProgramIcons.h"
#include "session/EmulatorSession.h"
#include "tape/TapeInfo.h"

namespace tervane {

namespace {

// How often the bar looks whether the recording has ended by itself.
constexpr int kAutoEndMilliseconds = 300;
// The level bar's top value. UpdateState hands the tape's level to the bar as it stands, with no
// scaling.
constexpr int kLevelRange = 128;

// Turns a sample count into seconds with one decimal by way of TapeMilliseconds. For example,
// 12345 ms gives "12.3".
QString Seconds(size_t samples) { return QString::number(double(TapeMilliseconds(samples)) / 1000, 'f', 1); }

// NoFocus lets a click leave the keyboard focus where it was, so typing keeps going to the
// machine.
QToolButton* Button(QWidget* parent, TapeButton kind, const char* tip)
{
    auto* button = new QToolButton(parent);
    button->setIcon(TapeButtonIcon(kind));
    button->setToolTip(QString::fromLatin1(tip));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

// The save dialog first opens in the settings' tapes folder. After that, it opens in the folder of
// the last successful save.
CTapeControlBar::CTapeControlBar(CEmulatorSession& session, IHostDialogs& dialogs, QWidget* parent)
    : QDockWidget(QStringLiteral("Tape control"), parent),
      m_session(session),
      m_dialogs(dialogs),
      m_folder(session.GetSettings().tapesDirectory)
{
    setObjectName(QStringLiteral("TapeControl"));
    auto* content = new QWidget(this);
    // The button's checked state is what tells whether a recording is under way. Both OnStop and
    // the auto-end timer end a recording only by unchecking it.
    m_record = Button(content, TapeButton::Record, "Record the BK's tape output (Alt+R)");
    m_record->setCheckable(true);
    m_stop = Button(content, TapeButton::Stop, "Stop");
    m_play = Button(content, TapeButton::Play, "Play the tape");
    m_rewind = Button(content, TapeButton::Rewind, "Rewind the tape");

    Settings& settings = session.GetSettings();
    m_autoStart = new QCheckBox(QStringLiteral("Tape auto &start detection"), content);
    m_autoStart->setChecked(settings.tapeAutoStartDetection);
    m_autoEnd = new QCheckBox(QStringLiteral("Tape auto &end detection"), content);
    m_autoEnd->setChecked(settings.tapeAutoEndDetection);
    for (QCheckBox* box : {m_autoStart, m_autoEnd}) box->setFocusPolicy(Qt::NoFocus);
    // The lambdas write straight into the session's settings object, so that object must outlive
    // the bar.
    connect(m_autoStart, &QCheckBox::toggled, this, [&settings](bool on) { settings.tapeAutoStartDetection = on; });
    connect(m_autoEnd, &QCheckBox::toggled, this, [&settings](bool on) { settings.tapeAutoEndDetection = on; });

    m_position = new QLabel(content);
    m_position->setObjectName(QStringLiteral("tapePosition"));
    // The label is fixed to the width of the widest expected text, so the row does not shift as
    // the digits change.
    m_position->setFixedWidth(m_position->fontMetrics().horizontalAdvance(QStringLiteral("0000.0 / 0000.0 s")));
    m_level = new QProgressBar(content);
    m_level->setRange(0, kLevelRange);
    m_level->setTextVisible(false);
    // The bar is eight digits wide and half a text line high, which keeps it as small as the deck
    // row.
    m_level->setFixedSize(m_level->fontMetrics().horizontalAdvance(QStringLiteral("00000000")),
                          m_level->fontMetrics().height() / 2);
    m_level->setToolTip(QStringLiteral("Level"));

    // Two rows, so that the bar is no wider than the picture at its smallest size.
    auto* deck = new QHBoxLayout;
    for (QWidget* widget : std::initializer_list<QWidget*>{m_record, m_stop, m_play, m_rewind}) deck->addWidget(widget);
    deck->addSpacing(8);
    deck->addWidget(m_position);
    deck->addWidget(m_level);
    deck->addStretch(1);
    auto* detection = new QHBoxLayout;
    detection->addWidget(m_autoStart);
    detection->addWidget(m_autoEnd);
    detection->addStretch(1);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    layout->addLayout(deck);
    layout->addLayout(detection);
    setWidget(content);

    // toggled fires both on clicks and on setChecked, so every way of releasing Record passes
    // through OnRecordToggled.
    connect(m_record, &QToolButton::toggled, this, &CTapeControlBar::OnRecordToggled);
    connect(m_stop, &QToolButton::clicked, this, &CTapeControlBar::OnStop);
    connect(m_play, &QToolButton::clicked, this, [this] {
        m_session.Tape().StartPlayback();
        emit FocusReturned();
    });
    connect(m_rewind, &QToolButton::clicked, this, [this] {
        m_session.Tape().Rewind();
        emit FocusReturned();
    });
    // The timer polls all the time, recording or not. OnAutoEndTimer does nothing unless Record is
    // pressed.
    m_autoEndTimer.setInterval(kAutoEndMilliseconds);
    connect(&m_autoEndTimer, &QTimer::timeout, this, &CTapeControlBar::OnAutoEndTimer);
    m_autoEndTimer.start();
    UpdateState();
}

void CTapeControlBar::UpdateState()
{
    const CTape& tape = m_session.Tape();
    // A recording under way can always be ended; a new one waits while saving is emulated.
    m_record->setEnabled(m_record->isChecked() || !m_session.GetSettings().emulateTapeSave);
    // Play needs a tape with samples and no recording running.
    m_play->setEnabled(!tape.IsRecording() && tape.GetWaveLength() > 0);
    m_rewind->setEnabled(!tape.IsRecording());
    // While recording, the label reads like "REC 3.2 s". Otherwise it shows position over length,
    // like "1.5 / 20.0 s".
    const QString text = tape.IsRecording()
                             ? QStringLiteral("REC %1 s").arg(Seconds(tape.GetRecordedLength()))
                             : QStringLiteral("%1 / %2 s").arg(Seconds(tape.GetPlayPosition()), Seconds(tape.GetWaveLength()));
    // Text and value are written only when they change, because this method runs again and again
    // as the emulation goes on.
    if (text != m_position->text()) m_position->setText(text);
    if (m_level->value() != tape.GetLevel()) m_level->setValue(tape.GetLevel());
}

void CTapeControlBar::ClickRecord()
{
    // click() flips the checked state and emits toggled, so Alt+R starts or ends a recording just
    // as the mouse would. A greyed button ignores it.
    if (m_record->isEnabled()) m_record->click();
}

bool CTapeControlBar::IsRecordPressed() const { return m_record->isChecked(); }

bool CTapeControlBar::IsRecordEnabled() const { return m_record->isEnabled(); }

QString CTapeControlBar::PositionText() const { return m_position->text(); }

void CTapeControlBar::OnRecordToggled(bool pressed)
{
    if (pressed) {
        m_session.StartTapeRecording();
        UpdateState();
        emit FocusReturned();
    } else {
        FinishRecording();
    }
}

// While recording, unchecking Record leads to FinishRecording, which emits FocusReturned itself.
// That is why this branch returns early.
void CTapeControlBar::OnStop()
{
    if (m_record->isChecked()) {
        m_record->setChecked(false);  // ends the recording and offers to save it
        return;
    }
    m_session.Tape().StopPlayback();
    UpdateState();
    emit FocusReturned();
}

void CTapeControlBar::OnAutoEndTimer()
{
    // This covers the tape having stopped recording on its own while the button is still down.
    // Releasing the button then runs the usual finish-and-save path.
    if (m_record->isChecked() && !m_session.Tape().IsRecording()) m_record->setChecked(false);
}

void CTapeControlBar::FinishRecording()
{
    // The recording is stopped, and the bar refreshed, before the save dialog opens. A cancelled
    // dialog leaves the recording unsaved.
    m_session.Tape().StopRecording();
    UpdateState();
    const std::optional<std::string> path = m_dialogs.AskSaveFile({m_folder, kFilterTapes, ".tap"});
    if (path) {
        if (m_session.SaveTape(*path)) {
            // The folder is remembered only after a successful write, and only when the path has a
            // folder part. A failed write keeps the old folder.
            if (std::string folder = DirectoryOfPath(*path); !folder.empty()) m_folder = std::move(folder);
        } else {
            m_dialogs.ShowError("The recording could not be written to \"" + *path + "\".");
        }
    }
    emit FocusReturned();
}

}  // namespace tervane
