/*
 * Presents the tape manager's entries as a flat table without copying them. Every rowCount and
 * data call reads the manager's current list. Reload resets the whole model when rows were added
 * or removed. Refresh only reports every cell as changed when the texts changed in place. Cell
 * text comes from TapeColumnText, and the icon from TapeEntryIcon.
 */
#include "desktop/TapeListModel.h"

#include "desktop/ProgramIcons.h"
#include "tape/TapeManager.h"

namespace tervane {

namespace {

// The header titles are indexed by TapeColumn, so their order must follow it.
constexpr const char* kHeaders[kTapeColumnCount] = {" ", "Name", "Address", "Length", "Time", "Wave Length", "CRC", "File Path"};

// The numeric columns are right-aligned so their digits line up.
bool IsRightAligned(TapeColumn column)
{
    return column == TapeColumn::Address || column == TapeColumn::Length || column == TapeColumn::Time ||
           column == TapeColumn::WaveLength;
}

}  // namespace

CTapeListModel::CTapeListModel(const CTapeManager& manager, QObject* parent)
    : QAbstractTableModel(parent), m_manager(manager)
{
}

void CTapeListModel::Reload()
{
    // The manager's list has already changed by now. The empty reset makes the views read
    // everything again, and it empties their selection.
    beginResetModel();
    endResetModel();
}

void CTapeListModel::Refresh()
{
    // With no rows there is nothing to report, since index(-1, …) would be invalid.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, kTapeColumnCount - 1));
}

int CTapeListModel::rowCount(const QModelIndex& parent) const
{
    // Only the invisible root has children, which keeps the table flat.
    return parent.isValid() ? 0 : static_cast<int>(m_manager.Entries().size());
}

int CTapeListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kTapeColumnCount; }

QVariant CTapeListModel::data(const QModelIndex& index, int role) const
{
    // A row past the manager's current list gets an empty value rather than an out-of-range read.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const TapeListEntry& entry = m_manager.Entries()[static_cast<size_t>(index.row())];
    const auto column = static_cast<TapeColumn>(index.column());
    switch (role) {
    case Qt::DisplayRole: return QString::fromStdString(TapeColumnText(entry, column));
    case Qt::DecorationRole:
        // Only the Icon column has a picture, chosen by the entry's type.
        if (column == TapeColumn::Icon) return TapeEntryIcon(static_cast<int>(entry.type));
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter | (IsRightAligned(column) ? Qt::AlignRight : Qt::AlignLeft));
    default: return {};
    }
}

QVariant CTapeListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display titles are given. The vertical header gets nothing.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kTapeColumnCount) return {};
    return QString::fromLatin1(kHeaders[section]);
}

}  // namespace tervane
