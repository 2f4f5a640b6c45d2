/*
 * Owns a tape manager created by the session, starting in the current directory. The dialog shows
 * the manager's entries through CTapeListModel, its captured sound in a CTapeMonitor, and its log
 * in a text box. Entries arrive either from sound blocks, once StartCapture runs, or from
 * AddFiles. When the manager's checks are done, its callback is queued onto the dialog's thread as
 * OnChecksDone. The selected rows drive Remove and the save box. The destructor stops the sound
 * source and destroys the manager before the widgets go.
 */
#include "desktop/TapeManagerDialog.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>

#include "common/HostDialogs.h"
#include "common/Paths.h"
#include "desktop/FileFilters.h"
#include "desktop/TapeListModel.h"
#include "desktop/TapeMonitor.h"
#include "session/EmulatorSession.h"
#include "tape/TapeManager.h"

namespace tervane {

namespace {

// Each description is followed by its pattern, separated by '|'. NameFiltersFromTable turns these
// pairs into the dialog's filters.
constexpr const char* kFilterAddFiles =
    "Binary emulator file (.bin)|*.bin|BK tape file (*.tap)|*.tap|Microsoft Wave (.wav)|*.wav|All files (*.*)|*.*|";
// The save box: its resting item, then the formats in the order of TapeSaveFormat.
constexpr const char* kSaveItems[] = {"Save As...", "BK tape file (*.tap)", "Microsoft Wave (.wav)",
                                      "Binary emulator file (.bin)"};
// kSaveFormats[i] matches kSaveItems[i + 1], because item 0 is the resting "Save As..." entry.
constexpr TapeSaveFormat kSaveFormats[] = {TapeSaveFormat::Tape, TapeSaveFormat::Wave, TapeSaveFormat::Program};
// The list's column widths in characters, as the list is first shown.
constexpr int kColumnWidths[kTapeColumnCount] = {4, 17, 9, 9, 6, 12, 5, 40};

// Converts a Qt path to the local file-name encoding for the std::string interfaces.
std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

CTapeManagerDialog::CTapeManagerDialog(CEmulatorSession& session, IHostDialogs& dialogs, ITapeSoundSource& source,
                                       QWidget* parent)
    : QDialog(parent), m_dialogs(dialogs), m_source(source)
{
    setWindowTitle(QStringLiteral("Tape Manager"));
    // The callback may run away from the GUI thread. Queuing it makes OnChecksDone run later on
    // the dialog's own thread.
    m_manager = session.CreateTapeManager(WithOneTrailingSlash(LocalPath(QDir::currentPath())), [this] {
        QMetaObject::invokeMethod(this, &CTapeManagerDialog::OnChecksDone, Qt::QueuedConnection);
    });

    m_monitor = new CTapeMonitor(this);
    m_model = new CTapeListModel(*m_manager, this);
    m_list = new QTableView(this);
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->verticalHeader()->hide();
    m_list->setShowGrid(false);
    m_list->setWordWrap(false);
    const int character = fontMetrics().averageCharWidth();
    for (int column = 0; column < kTapeColumnCount; ++column) {
        // Wide enough for the column's title too, in the header's own font.
        const QString title = m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        // Each width is the larger of the column's width in characters and its title plus three
        // characters. For example, "Wave Length" against 12 characters.
        const int titleWidth = m_list->horizontalHeader()->fontMetrics().horizontalAdvance(title) + 3 * character;
        m_list->setColumnWidth(column, std::max(kColumnWidths[column] * character, titleWidth));
    }
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_listMenu = new QMenu(this);
    m_listMenu->addAction(QStringLiteral("Select &All"), this, &CTapeManagerDialog::SelectAll);
    m_listMenu->addAction(QStringLiteral("Remove Selection"), this, &CTapeManagerDialog::RemoveSelection);
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_listMenu->popup(m_list->viewport()->mapToGlobal(at)); });
    // A model reset empties the selection, so the buttons are updated on reset as well as on
    // selection changes.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &CTapeManagerDialog::UpdateButtons);
    connect(m_model, &QAbstractItemModel::modelReset, this, &CTapeManagerDialog::UpdateButtons);

    m_log = new QPlainTextEdit(this);
    m_log->setReadOnly(true);
    m_log->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_destination = new QLineEdit(QString::fromStdString(m_manager->Destination()), this);
    m_destination->setReadOnly(true);
    auto* browse = new QPushButton(QStringLiteral("Browse..."), this);
    connect(browse, &QPushButton::clicked, this, &CTapeManagerDialog::Browse);
    auto* add = new QPushButton(QStringLiteral("&Add files..."), this);
    connect(add, &QPushButton::clicked, this, &CTapeManagerDialog::ChooseFiles);
    m_remove = new QPushButton(QStringLiteral("Remove files"), this);
    connect(m_remove, &QPushButton::clicked, this, &CTapeManagerDialog::RemoveSelection);
    m_saveBox = new QComboBox(this);
    for (const char* item : kSaveItems) m_saveBox->addItem(QString::fromLatin1(item));
    m_saveBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated fires even when the same item is picked again, which matters because the box
    // always falls back to item 0.
    connect(m_saveBox, &QComboBox::activated, this, &CTapeManagerDialog::OnSaveChosen);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Attach tape-recorder and press PLAY"), this), 0, 0, 1, 4);
    layout->addWidget(m_monitor, 1, 0, 1, 4);
    layout->addWidget(m_list, 2, 0, 1, 4);
    layout->addWidget(m_log, 3, 0, 1, 4);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(QStringLiteral("Destination folder:"), this));
    folderRow->addWidget(m_destination, 1);
    folderRow->addWidget(browse);
    layout->addLayout(folderRow, 4, 0, 1, 4);
    layout->addWidget(add, 5, 0);
    layout->addWidget(m_remove, 5, 1);
    layout->addWidget(m_saveBox, 5, 2);
    layout->addWidget(close, 5, 3);
    // The list takes three parts of the spare height and the log takes one.
    layout->setRowStretch(2, 3);
    layout->setRowStretch(3, 1);
    resize(character * 150, fontMetrics().height() * 36);
    // Nothing is selected yet, so Remove and Save start out greyed.
    UpdateButtons();
}

CTapeManagerDialog::~CTapeManagerDialog()
{
    // The source is stopped first so that no more blocks call into the manager or the widgets
    // while they are torn down.
    m_source.Stop();
    m_list->setModel(nullptr);
    // The checking thread ends here, before the widgets it reports to.
    m_manager.reset();
}

void CTapeManagerDialog::StartCapture()
{
    // Each captured block goes to the manager. When the manager reports new rows, the model is
    // reset. The monitor is handed the capture history, which must stay alive until the next
    // block.
    const bool started = m_source.Start([this](std::span<const uint8_t> block) {
        if (m_manager->AddCaptureBlock(block)) m_model->Reload();
        m_monitor->ShowSound(m_manager->Capture().History());
        ShowLog();
    });
    // The failure is only reported. Listing, checking and saving still work without a device.
    if (!started) m_dialogs.ShowError("Could not initialize capture device!");
}

QString CTapeManagerDialog::LogText() const { return m_log->toPlainText(); }

void CTapeManagerDialog::AddFiles(const std::vector<std::string>& paths)
{
    // The manager returns one line for each file it refused. These are collected into a single
    // error message after the list and log are refreshed.
    const std::vector<std::string> refused = m_manager->AddFiles(paths);
    m_model->Reload();
    ShowLog();
    if (refused.empty()) return;
    std::string message = "These files are not added:";
    for (const std::string& problem : refused) message += "\n" + problem;
    m_dialogs.ShowError(message);
}

void CTapeManagerDialog::SelectAll() { m_list->selectAll(); }

void CTapeManagerDialog::RemoveSelection()
{
    // The rows are passed sorted. The model is reset afterwards because the rows are gone.
    m_manager->RemoveRows(SelectedRows());
    m_model->Reload();
}

void CTapeManagerDialog::SetDestination(const std::string& folder)
{
    // The folder is stored with exactly one trailing slash. The field shows what the manager kept,
    // not the raw input.
    m_manager->SetDestination(WithOneTrailingSlash(folder));
    m_destination->setText(QString::fromStdString(m_manager->Destination()));
}

void CTapeManagerDialog::OnChecksDone()
{
    // The manager may already be gone, or may report nothing applied, and in either case nothing
    // is redrawn. Only texts change here, so Refresh is used rather than Reload.
    if (!m_manager || !m_manager->ApplyCheckResults()) return;
    m_model->Refresh();
    ShowLog();
}

void CTapeManagerDialog::OnSaveChosen(int index)
{
    // The box returns to "Save As..." before any work, so it acts like a menu. For example, index
    // 2 saves the selection as Wave (kSaveFormats[1]); index 0 does nothing.
    m_saveBox->setCurrentIndex(0);
    if (index <= 0 || index > static_cast<int>(std::size(kSaveFormats))) return;
    m_manager->SaveRows(SelectedRows(), kSaveFormats[index - 1]);
    ShowLog();
}

void CTapeManagerDialog::ChooseFiles()
{
    // The file dialog starts in the destination folder.
    QFileDialog dialog(this, QStringLiteral("Add files"), QString::fromStdString(m_manager->Destination()));
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(NameFiltersFromTable(kFilterAddFiles));
    if (dialog.exec() != QDialog::Accepted) return;
    std::vector<std::string> paths;
    for (const QString& path : dialog.selectedFiles()) paths.push_back(LocalPath(path));
    AddFiles(paths);
}

void CTapeManagerDialog::Browse()
{
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Select folder to copy"), QString::fromStdString(m_manager->Destination()),
        QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    // A cancelled dialog returns an empty string, which leaves the destination unchanged.
    if (!folder.isEmpty()) SetDestination(LocalPath(folder));
}

void CTapeManagerDialog::UpdateButtons()
{
    const bool selected = !SelectedRows().empty();
    m_remove->setEnabled(selected);
    m_saveBox->setEnabled(selected);
}

void CTapeManagerDialog::ShowLog()
{
    const QString text = QString::fromStdString(m_manager->LogText());
    // The manager's whole log is compared with the shown text. It is replaced, and scrolled to its
    // end, only when it differs.
    if (text == m_log->toPlainText()) return;
    m_log->setPlainText(text);
    m_log->verticalScrollBar()->setValue(m_log->verticalScrollBar()->maximum());
}

std::vector<int> CTapeManagerDialog::SelectedRows() const
{
    std::vector<int> rows;
    // selectedRows gives one index per fully selected row in selection order. Sorting puts them in
    // ascending row order.
    for (const QModelIndex& index : m_list->selectionModel()->selectedRows()) rows.push_back(index.row());
    std::ranges::sort(rows);
    return rows;
}

}  // namespace tervane
