/*
 * Holds one cached row per visible line of the debug view, each with its address, disassembly and
 * two marks, and serves them to the table. SetRowCount passes the count to the debugger and
 * rebuilds the cache only when the count changes. Refresh reads every row again from the debugger
 * and reports all cells changed.
 */
#include "desktop/DebugViewModel.h"

#include <algorithm>

#include "debugger/Debugger.h"
#include "desktop/ProgramIcons.h"

namespace tervane {

namespace {

constexpr const char* kHeaders[CDebugViewModel::kColumnCount] = {" ", "Address", "Command", "Arguments", "Comments"};

}  // namespace

CDebugViewModel::CDebugViewModel(CDebugger& debugger, QObject* parent) : QAbstractTableModel(parent), m_debugger(debugger)
{
    // The picture index has bit 0 for a breakpoint and bit 1 for the current instruction, so index
    // 3 carries both marks.
    for (size_t i = 0; i < m_markers.size(); ++i) m_markers[i] = DebugRowMarker((i & 1) != 0, (i & 2) != 0);
    SetRowCount(m_debugger.GetRowCount());
}

void CDebugViewModel::Refresh()
{
    const uint16_t pc = m_debugger.GetPc();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        Row& row = m_rows[i];
        row.address = m_debugger.RowAddress(static_cast<int>(i));
        row.instruction = m_debugger.Disassemble(row.address);
        row.breakpoint = m_debugger.HasBreakpoint(row.address);
        row.current = row.address == pc;
    }
    // With no rows, index(0, 0) would be invalid, so no signal is sent.
    if (!m_rows.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, kColumnCount - 1));
}

void CDebugViewModel::SetRowCount(int rows)
{
    rows = std::max(rows, 0);
    m_debugger.SetRowCount(rows);
    // The debugger learns the count on every call, but the model resets only when the count
    // changes.
    if (static_cast<size_t>(rows) == m_rows.size()) return;
    beginResetModel();
    m_rows.assign(static_cast<size_t>(rows), Row{});
    endResetModel();
    // After the reset the rows are blank, so they are read at once.
    Refresh();
}

uint16_t CDebugViewModel::RowAddress(int row) const
{
    // A row outside the table gives address 0.
    return row >= 0 && row < rowCount() ? m_rows[static_cast<size_t>(row)].address : 0;
}

int CDebugViewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CDebugViewModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant CDebugViewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) return QVariant();
    const Row& row = m_rows[static_cast<size_t>(index.row())];
    if (role == Qt::DecorationRole && index.column() == kMarkers) {
        if (!row.breakpoint && !row.current) return QVariant();
        // For example, a breakpoint on the current instruction gives 1 + 2 = 3.
        return m_markers[(row.breakpoint ? 1 : 0) + (row.current ? 2 : 0)];
    }
    if (role != Qt::DisplayRole) return QVariant();
    switch (index.column()) {
    case kAddress:
        return QString::fromStdString(FormatOctal(row.address));
    case kCommand:
        return QString::fromStdString(row.instruction.mnemonic);
    case kArguments:
        return QString::fromStdString(row.instruction.arguments);
    // The markers and comments columns show no text.
    default:
        return QString();
    }
}

QVariant CDebugViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display text for the five columns; anything else gets an empty QVariant.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumnCount)
        return QVariant();
    return QString::fromLatin1(kHeaders[section]);
}

}  // namespace tervane
