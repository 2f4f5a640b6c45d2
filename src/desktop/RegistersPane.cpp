/*
 * Shows the debugger's view of the machine in three edit tables: the CPU registers with the PSW,
 * the system registers and a memory dump. Each cell edit is sent back through CDebugger, and then
 * Edited is emitted. Data enters the tables only through ShowData, which both Show and
 * ShowNewMachine feed with the debugger's ViewData; edits come back through each model's
 * CellEdited signal. Dump cells are turned into addresses with m_shownDumpAddress, the address of
 * the rows on display, which ShowData keeps current.
 */
#include "desktop/RegistersPane.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

#include "debugger/Debugger.h"
#include "desktop/EditTableModel.h"

namespace tervane {

namespace {

// Columns 0..7 are R0..R5, SP and PC, and OnCpuEdited passes that column index to
// ApplyRegisterWrite as the register number; column 8 is the PSW, which is parsed as text rather
// than as octal.
constexpr int kPswColumn = 8;
constexpr int kDumpAddressColumn = 0;
constexpr int kDumpFirstWordColumn = 1;
// A dump row is its address, then one octal column per word, then one character column per word,
// so kDumpColumns is 1 + 2 * kDumpRowWords.
constexpr int kDumpFirstCharactersColumn = kDumpFirstWordColumn + DebugViewData::kDumpRowWords;
constexpr int kDumpColumns = kDumpFirstCharactersColumn + DebugViewData::kDumpRowWords;
// Each column holds six octal digits, or a word's characters ("... ..."), with room around them.
constexpr int kColumnCharacters = 10;

QString Octal(uint16_t value) { return QString::fromStdString(FormatOctal(value)); }

uint16_t TypedOctal(const QString& text) { return ParseOctal(text.toStdString()); }

QStringList SystemRegisterHeaders()
{
    QStringList headers;
    for (const uint16_t address : kPaneSystemRegisters) headers << Octal(address);
    return headers;
}

// Every column gets the same width, kColumnCharacters widths of the digit '0' in the fixed font.
// The minimum width is all columns plus both frame edges, so no column is cut off. Each row is the
// font's height plus 4 pixels.
QTableView* CreateTable(CEditTableModel* model, bool withHeader, QWidget* parent)
{
    auto* view = new QTableView(parent);
    view->setModel(model);
    view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    view->setEditTriggers(QAbstractItemView::DoubleClicked);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setWordWrap(false);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->horizontalHeader()->setVisible(withHeader);
    view->horizontalHeader()->setSectionsClickable(false);
    view->horizontalHeader()->setFont(view->font());
    const int width = kColumnCharacters * view->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (int column = 0; column < model->columnCount(); ++column) view->setColumnWidth(column, width);
    int tableWidth = 2 * view->frameWidth() + width * model->columnCount();
    view->setMinimumWidth(tableWidth);
    return view;
}

// A table whose rows all show, without scrolling.
void FitHeight(QTableView* view)
{
    // The height is both frame edges, plus the header if it is shown, plus every row; for a
    // one-row register table that is 2 * frame + header + one row, so there is nothing left to
    // scroll to.
    const int header = view->horizontalHeader()->isHidden() ? 0 : view->horizontalHeader()->sizeHint().height();
    view->setFixedHeight(2 * view->frameWidth() + header +
                         view->verticalHeader()->defaultSectionSize() * view->model()->rowCount());
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QLabel* Caption(const char* text, QWidget* parent) { return new QLabel(QString::fromLatin1(text), parent); }

}  // namespace

CRegistersPane::CRegistersPane(CDebugger& debugger, QWidget* parent)
    : QWidget(parent), m_debugger(debugger), m_shownDumpAddress(debugger.GetDumpAddress())
{
    m_cpu = new CEditTableModel({"R0", "R1", "R2", "R3", "R4", "R5", "SP", "PC", "PSW"}, 1, this);
    m_system = new CEditTableModel(SystemRegisterHeaders(), 1, this);
    QStringList dumpHeaders;
    for (int column = 0; column < kDumpColumns; ++column) dumpHeaders << QString();
    // Only the word columns of the dump are editable; the address and character columns follow
    // from the words and the dump address.
    m_dump = new CEditTableModel(dumpHeaders, DebugViewData::kDumpRows, this);
    m_dump->SetLabelColumn(kDumpAddressColumn);
    m_dump->SetColumnEditable(kDumpAddressColumn, false);
    for (int column = kDumpFirstCharactersColumn; column < kDumpColumns; ++column)
        m_dump->SetColumnEditable(column, false);

    auto* cpuView = CreateTable(m_cpu, true, this);
    auto* systemView = CreateTable(m_system, true, this);
    auto* dumpView = CreateTable(m_dump, false, this);
    FitHeight(cpuView);
    FitHeight(systemView);
    // The pane, given the keyboard (F6), hands it to the registers.
    setFocusProxy(cpuView);

    m_dumpAddress = new QLineEdit(this);
    m_dumpAddress->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_dumpAddress->setMaxLength(6);
    m_dumpAddress->setFixedWidth(kColumnCharacters * m_dumpAddress->fontMetrics().horizontalAdvance(QLatin1Char('0')) + 8);
    m_dumpAddress->setToolTip(QStringLiteral("The dump's first address, in octal"));

    auto* dumpCaption = new QHBoxLayout;
    dumpCaption->addWidget(Caption("Memory Dump", this));
    dumpCaption->addStretch(1);
    auto* addressLabel = Caption("&Address:", this);
    addressLabel->setBuddy(m_dumpAddress);
    dumpCaption->addWidget(addressLabel);
    dumpCaption->addWidget(m_dumpAddress);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Caption("CPU Registers", this));
    layout->addWidget(cpuView);
    layout->addWidget(Caption("System Registers", this));
    layout->addWidget(systemView);
    layout->addLayout(dumpCaption);
    layout->addWidget(dumpView, 1);

    // The register models have a single row, so the row argument is dropped and the column alone
    // picks the register.
    connect(m_cpu, &CEditTableModel::CellEdited, this,
            [this](int, int column, const QString& text) { OnCpuEdited(column, text); });
    connect(m_system, &CEditTableModel::CellEdited, this,
            [this](int, int column, const QString& text) { OnSystemEdited(column, text); });
    connect(m_dump, &CEditTableModel::CellEdited, this, &CRegistersPane::OnDumpEdited);
    connect(m_dumpAddress, &QLineEdit::returnPressed, this, &CRegistersPane::OnDumpAddressTyped);

    // Until the first stop the dump shows zero words from its address.
    DebugViewData blank;
    blank.dumpAddress = m_shownDumpAddress;
    ShowData(blank);
}

void CRegistersPane::Show(bool atStop)
{
    // At a stop, marking comes before the new texts are set. For a dump that moved, marking comes
    // after them, which leaves the new rows unmarked, just as ShowNewMachine does for every table.
    if (atStop) {
        for (CEditTableModel* model : {m_cpu, m_system, m_dump}) model->MarkStop();
    }
    const DebugViewData now = m_debugger.ViewData();
    const bool dumpMoved = now.dumpAddress != m_shownDumpAddress;
    ShowData(now);
    if (dumpMoved) m_dump->MarkStop();
}

void CRegistersPane::ShowNewMachine()
{
    ShowData(m_debugger.ViewData());
    for (CEditTableModel* model : {m_cpu, m_system, m_dump}) model->MarkStop();
}

void CRegistersPane::ShowData(const DebugViewData& shown)
{
    QStringList cpu;
    for (const uint16_t value : shown.registers) cpu << Octal(value);
    cpu << QString::fromStdString(FormatPsw(shown.psw));
    m_cpu->SetRowTexts(0, cpu);

    QStringList system;
    for (const uint16_t value : shown.systemRegisters) system << Octal(value);
    m_system->SetRowTexts(0, system);

    for (int row = 0; row < DebugViewData::kDumpRows; ++row) {
        // Each row starts 8 bytes after the one above it, and the sum is cut to 16 bits, so a dump
        // at 0177770 shows 0 on its second row.
        QStringList texts = {Octal(static_cast<uint16_t>(shown.dumpAddress + 8 * row))};
        const auto* words = &shown.dump[static_cast<size_t>(row * DebugViewData::kDumpRowWords)];
        for (int word = 0; word < DebugViewData::kDumpRowWords; ++word) texts << Octal(words[word]);
        for (int word = 0; word < DebugViewData::kDumpRowWords; ++word)
            texts << QString::fromStdString(DumpCharacters(words[word]));
        m_dump->SetRowTexts(row, texts);
    }
    m_shownDumpAddress = shown.dumpAddress;
    // The field is left alone while it has the focus, so an address being typed is not overwritten
    // by a refresh.
    if (!m_dumpAddress->hasFocus()) m_dumpAddress->setText(Octal(shown.dumpAddress));
}

void CRegistersPane::OnCpuEdited(int column, const QString& text)
{
    if (column == kPswColumn)
        m_debugger.ApplyPswWrite(ParsePsw(text.toStdString()));
    else
        m_debugger.ApplyRegisterWrite(column, TypedOctal(text));
    emit Edited();
}

void CRegistersPane::OnSystemEdited(int column, const QString& text)
{
    // A column outside kPaneSystemRegisters is ignored instead of being used as an index.
    if (column < 0 || column >= static_cast<int>(kPaneSystemRegisters.size())) return;
    m_debugger.ApplyWrite(kPaneSystemRegisters[static_cast<size_t>(column)], TypedOctal(text));
    emit Edited();
}

void CRegistersPane::OnDumpEdited(int row, int column, const QString& text)
{
    // Address and character cells are not words of memory, so edits there are dropped.
    if (column < kDumpFirstWordColumn || column >= kDumpFirstCharactersColumn) return;
    // The offset is 8 bytes per row and 2 per word: row 2, column 3 gives 16 + 4 = 20 bytes past
    // the shown address, cut to 16 bits like the row labels.
    const int offset = 8 * row + 2 * (column - kDumpFirstWordColumn);
    m_debugger.ApplyWrite(static_cast<uint16_t>(m_shownDumpAddress + offset), TypedOctal(text));
    emit Edited();
}

void CRegistersPane::OnDumpAddressTyped()
{
    // The field is rewritten here with whatever the debugger holds after the set, because ShowData
    // skips the field while it still has the focus. Show(false) then refreshes without a stop, and
    // a dump that moved starts unmarked.
    m_debugger.SetDumpAddress(TypedOctal(m_dumpAddress->text()));
    m_dumpAddress->setText(Octal(m_debugger.GetDumpAddress()));
    Show(false);
}

}  // namespace tervane
