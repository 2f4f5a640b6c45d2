/*
 * Lists the session's firmware modules in a read-only table and imports the files the user picks
 * through the session. Each import is followed by Reload, which rebuilds every row from the
 * session's current module list. Reload also replaces the problem text once the machine can start.
 * The labels carry the dialog's state, and ProblemText, FreeFirmwareText and Report read it back
 * from them.
 */
#include "desktop/FirmwareDialog.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "session/EmulatorSession.h"
#include "session/FirmwareCatalog.h"

namespace tervane {

namespace {

enum Column { kColumnModule, kColumnState, kColumnFile, kColumnCount };

// Paths are kept in the local 8-bit file-name encoding and are decoded for display.
QString LocalName(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

QString StateText(const FirmwareModule& module)
{
    switch (module.state) {
    case FirmwareState::Found: return QStringLiteral("found");
    case FirmwareState::FoundByChecksum: return QStringLiteral("found by checksum");
    case FirmwareState::UnknownDump: return QStringLiteral("unknown dump");
    case FirmwareState::Unusable: return QStringLiteral("unusable");
    case FirmwareState::Missing: return QStringLiteral("missing");
    // The state is a missing module for which the free monitor stands in.
    case FirmwareState::BuiltIn: return QStringLiteral("missing: the built-in free monitor is used");
    }
    // Reached only for a value the switch does not list; it leaves the state cell empty.
    return QString();
}

}  // namespace

CFirmwareDialog::CFirmwareDialog(CEmulatorSession& session, const QString& problem, QWidget* parent)
    : QDialog(parent), m_session(session)
{
    setWindowTitle(QStringLiteral("Firmware"));
    auto* layout = new QVBoxLayout(this);
    m_problem = new QLabel(problem, this);
    m_problem->setWordWrap(true);
    // An empty problem means the user opened the dialog, so the label starts hidden.
    m_problem->setVisible(!problem.isEmpty());
    layout->addWidget(m_problem);
    m_freeFirmware = new QLabel(QString::fromLatin1(CEmulatorSession::kFreeFirmwareNotice), this);
    m_freeFirmware->setVisible(session.IsFreeFirmwareRunning());
    layout->addWidget(m_freeFirmware);
    auto* hint = new QLabel(QStringLiteral("The BK firmware (ROM dumps) is not part of Tervane. Import your files: the "
                                           "dumps Tervane knows are recognised by their checksum, whatever their names."),
                            this);
    hint->setWordWrap(true);
    layout->addWidget(hint);

    // Rows are added by Reload, and each row holds a module, its state and its file.
    m_table = new QTableWidget(0, kColumnCount, this);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Module"), QStringLiteral("State"), QStringLiteral("File")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_table);

    m_report = new QLabel(this);
    m_report->setWordWrap(true);
    m_report->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_report);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* importFiles = buttons->addButton(QStringLiteral("&Import Files..."), QDialogButtonBox::ActionRole);
    QPushButton* importForModule =
        buttons->addButton(QStringLiteral("Import for &Selected Module..."), QDialogButtonBox::ActionRole);
    connect(importFiles, &QPushButton::clicked, this, [this] { ChooseFiles(false); });
    connect(importForModule, &QPushButton::clicked, this, [this] { ChooseFiles(true); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The table has to be filled before the sizes below are taken from it.
    Reload();
    // Room for the seven modules and their paths.
    m_table->setMinimumHeight(m_table->horizontalHeader()->sizeHint().height() + 8 * m_table->verticalHeader()->defaultSectionSize());
    // The width is 130 widths of 'x', and the height is whatever the layout needs.
    resize(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 130, sizeHint().height());
}

void CFirmwareDialog::Reload()
{
    const std::vector<FirmwareModule> modules = m_session.FirmwareModules();
    m_table->setRowCount(static_cast<int>(modules.size()));
    for (int row = 0; row < static_cast<int>(modules.size()); ++row) {
        const FirmwareModule& module = modules[static_cast<size_t>(row)];
        // A module without a file shows the path it is expected under. A recognised dump adds its
        // description, as in "path (description)".
        QString file = LocalName(module.path.empty() ? module.expectedPath : module.path);
        if (module.dump) file += QStringLiteral(" (%1)").arg(QString::fromLatin1(module.dump->description));
        m_table->setItem(row, kColumnModule, new QTableWidgetItem(QString::fromLatin1(module.key)));
        auto* state = new QTableWidgetItem(StateText(module));
        // The state cell's tooltip says what is wrong with the module.
        state->setToolTip(QString::fromStdString(module.problem));
        m_table->setItem(row, kColumnState, state);
        m_table->setItem(row, kColumnFile, new QTableWidgetItem(file));
    }
    m_table->resizeColumnsToContents();
    // Stretching is set again because resizeColumnsToContents has just given the last column a
    // fixed width.
    m_table->horizontalHeader()->setStretchLastSection(true);
    // Runs only when something was already said above the list or the free firmware runs. It then
    // replaces the text with the news that the machine now starts on closing.
    if (m_session.CanStartOnNewFirmware() && (!m_problem->isHidden() || m_session.IsFreeFirmwareRunning())) {
        m_problem->setText(QStringLiteral("The machine has all its firmware now: it starts when this window closes."));
        m_problem->setVisible(true);
    }
}

void CFirmwareDialog::ChooseFiles(bool forSelectedModule)
{
    QFileDialog dialog(this, QStringLiteral("Import Firmware"));
    dialog.setOptions(QFileDialog::DontUseNativeDialog);
    // A single file can be taken for the selected module, while the plain import accepts several
    // at once.
    dialog.setFileMode(forSelectedModule ? QFileDialog::ExistingFile : QFileDialog::ExistingFiles);
    // Dumps go by any name; the checksum tells them apart.
    dialog.setNameFilters({QStringLiteral("All files (*)"), QStringLiteral("ROM images (*.rom *.ROM *.bin *.BIN)")});
    if (dialog.exec() == QDialog::Accepted) Import(dialog.selectedFiles(), forSelectedModule);
}

void CFirmwareDialog::Import(const QStringList& paths, bool forSelectedModule)
{
    const int row = m_table->currentRow();
    const std::vector<const char*>& keys = CRomModuleLocator::ModuleKeys();
    // The current row is used as an index into ModuleKeys, which relies on Reload listing the
    // modules in that order. No selection, a row out of range or a plain import leaves the key
    // null, and the session then recognises each file by its checksum alone.
    const char* key = forSelectedModule && row >= 0 && row < static_cast<int>(keys.size()) ? keys[static_cast<size_t>(row)] : nullptr;
    QStringList lines;
    for (const QString& path : paths)
        lines << QString::fromStdString(m_session.ImportFirmware(QFile::encodeName(path).toStdString(), key).message);
    m_report->setText(lines.join(u'\n'));
    // The list is rebuilt so that the new states and paths show, and the problem line may switch
    // to the start notice.
    Reload();
}

QString CFirmwareDialog::Report() const { return m_report->text(); }

// A hidden label counts as saying nothing.
QString CFirmwareDialog::ProblemText() const { return m_problem->isHidden() ? QString() : m_problem->text(); }

QString CFirmwareDialog::FreeFirmwareText() const { return m_freeFirmware->isHidden() ? QString() : m_freeFirmware->text(); }

}  // namespace tervane
