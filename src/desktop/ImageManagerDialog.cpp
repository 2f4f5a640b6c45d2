/*
 * Shows the disk-image table kept by a CDiskImageManager and lets the user put the selected image
 * into a drive, clear all drives, and commit. The manager holds the rows, their order and the
 * selection, and the table only mirrors them. Every change (sort, assign, clear) goes to the
 * manager first, and ShowRows then rebuilds the whole table from it. A selection made in the table
 * flows back to the manager through OnSelectionChanged. Assignments stay in the manager until
 * accept hands them to the session, so Cancel drops them.
 */
#include "desktop/ImageManagerDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <filesystem>

#include "common/HostDialogs.h"
#include "floppy/DiskImageManager.h"
#include "session/EmulatorSession.h"
#include "session/ProgramDirectory.h"

namespace tervane {

namespace {

// In dialog units: a quarter of the font's average character width each.
constexpr int kColumnWidths[CDiskImageManager::kColumnCount] = {40, 120, 100, 100};
// Indexed by drive number 0..3; the & marks each button's mnemonic letter.
const char* const kDriveButtons[kDriveCount] = {"Drive [&A:]", "Drive [&B:]", "Drive [&C:]", "Drive [&D:]"};
const char* const kDriveItems[kDriveCount] = {"Drive A:", "Drive B:", "Drive C:", "Drive D:"};

}  // namespace

CImageManagerDialog::CImageManagerDialog(CEmulatorSession& session, IHostDialogs& dialogs, QWidget* parent)
    : QDialog(parent),
      m_session(session),
      m_dialogs(dialogs),
      m_manager(std::make_unique<CDiskImageManager>(session.ProgramDirectory(), session.ConfiguredDriveValues()))
{
    setWindowTitle(QStringLiteral("Image manager"));

    m_list = new QTableWidget(0, CDiskImageManager::kColumnCount, this);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    QStringList titles;
    for (int column = 0; column < CDiskImageManager::kColumnCount; ++column) {
        titles << QString::fromLatin1(CDiskImageManager::ColumnTitle(column));
        // Dialog units to pixels: with an average character width of 8 pixels, the second column's
        // 120 becomes 120 * 8 / 4 = 240 pixels.
        m_list->setColumnWidth(column, kColumnWidths[column] * fontMetrics().averageCharWidth() / 4);
    }
    m_list->setHorizontalHeaderLabels(titles);
    m_list->horizontalHeader()->setSectionsClickable(true);
    m_list->horizontalHeader()->setStretchLastSection(true);
    // Sorting happens in the manager, not in the table, so the table's row numbers stay those of
    // the manager's Rows(); ShowRows then redraws the rows in their new order.
    connect(m_list->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        m_manager->SortByColumn(column);
        ShowRows();
    });
    connect(m_list, &QTableWidget::itemSelectionChanged, this, &CImageManagerDialog::OnSelectionChanged);
    connect(m_list, &QWidget::customContextMenuRequested, this, &CImageManagerDialog::ShowDrivesMenu);

    m_drivesMenu = new QMenu(QStringLiteral("Drives"), this);
    auto* buttons = new QVBoxLayout;
    for (int drive = 0; drive < kDriveCount; ++drive) {
        auto* button = new QPushButton(QString::fromLatin1(kDriveButtons[drive]), this);
        // Without auto-default, a focused drive button does not become the dialog's default
        // button, so Enter does not assign a drive.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, drive] { AssignDrive(drive); });
        buttons->addWidget(button);
        m_drivesMenu->addAction(QString::fromLatin1(kDriveItems[drive]), this, [this, drive] { AssignDrive(drive); });
    }
    auto* clear = new QPushButton(QStringLiteral("Clear A&ll"), this);
    clear->setAutoDefault(false);
    connect(clear, &QPushButton::clicked, this, &CImageManagerDialog::ClearAll);
    buttons->addWidget(clear);
    buttons->addStretch(1);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    buttons->addWidget(box);

    auto* listSide = new QVBoxLayout;
    listSide->addWidget(m_list, 1);
    listSide->addWidget(new QLabel(QStringLiteral("Right mouse click to remap drive"), this));
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(listSide, 1);
    layout->addLayout(buttons);
    // At least 110 average characters wide and 18 text lines high, or larger if the layout asks
    // for more.
    resize(sizeHint().expandedTo(QSize(fontMetrics().averageCharWidth() * 110, fontMetrics().height() * 18)));
    ShowRows();
}

CImageManagerDialog::~CImageManagerDialog() = default;

void CImageManagerDialog::ShowRows()
{
    // Blocked because rebuilding and reselecting rows would otherwise reach OnSelectionChanged and
    // overwrite the manager's selection with an intermediate state, such as none while the rows
    // are replaced.
    const QSignalBlocker blocker(m_list);
    const auto& rows = m_manager->Rows();
    m_list->setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        for (int column = 0; column < CDiskImageManager::kColumnCount; ++column)
            m_list->setItem(row, column,
                            new QTableWidgetItem(QString::fromStdString(rows[size_t(row)].cells[size_t(column)])));
    }
    if (m_manager->Selection() == CDiskImageManager::kNoSelection)
        m_list->clearSelection();
    else
        m_list->selectRow(m_manager->Selection());
}

void CImageManagerDialog::OnSelectionChanged()
{
    const QList<QTableWidgetSelectionRange> ranges = m_list->selectedRanges();
    // SingleSelection with SelectRows gives at most one range, so its top row is the selected row;
    // no range maps to kNoSelection.
    m_manager->Select(ranges.isEmpty() ? CDiskImageManager::kNoSelection : ranges.constFirst().topRow());
}

void CImageManagerDialog::ShowDrivesMenu(const QPoint& position)
{
    const bool selected = m_manager->Selection() != CDiskImageManager::kNoSelection;
    // Without a selection the menu still opens, but with its drive items disabled.
    for (QAction* item : m_drivesMenu->actions()) item->setEnabled(selected);
    // The requested position is in the viewport's coordinates, so it is mapped from the viewport
    // and not from the table.
    m_drivesMenu->popup(m_list->viewport()->mapToGlobal(position));
}

void CImageManagerDialog::AssignDrive(int drive)
{
    const int selected = m_manager->Selection();
    if (selected != CDiskImageManager::kNoSelection) {
        // The list was read when the dialog opened; the file may have gone since.
        const std::string& name = m_manager->Rows()[size_t(selected)].Name();
        const std::string path = m_session.ProgramDirectory() + kImageFolder + "/" + name;
        std::error_code error;
        // The error_code overload does not throw: a file that cannot be examined counts as gone,
        // and the drive is left as it was.
        if (!std::filesystem::is_regular_file(path, error)) {
            m_dialogs.ShowError("The disk image \"" + name + "\" is no longer in the folder " +
                                m_session.ProgramDirectory() + kImageFolder + "/: it was not put in a drive.");
            return;
        }
    }
    m_manager->AssignDrive(drive);
    ShowRows();
}

void CImageManagerDialog::ClearAll()
{
    m_manager->ClearAll();
    ShowRows();
}

void CImageManagerDialog::accept()
{
    // On failure the dialog stays open with its pending assignments, so the user can try OK again
    // or cancel.
    if (!m_session.AssignDrives(m_manager->AssignedDriveValues())) {
        m_dialogs.ShowError("The drive assignment could not be written to " + m_session.ProgramDirectory() +
                            kConfigurationFileName + "; the drives keep their images.");
        return;
    }
    QDialog::accept();
}

}  // namespace tervane
