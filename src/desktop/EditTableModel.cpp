/*
 * Keeps a fixed grid of rows × header columns of texts, one Cell per position in a row-major
 * vector. The program fills rows through SetRowTexts, and MarkStop takes a snapshot that IsChanged
 * and the red foreground compare against. An edit in the view never writes a cell: setData only
 * emits CellEdited, and the owner's next SetRowTexts brings the applied value back.
 */
#include "desktop/EditTableModel.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QPalette>
#include <algorithm>

namespace tervane {

// The cell count is rows times the number of headers, and every column starts editable.
CEditTableModel::CEditTableModel(QStringList headers, int rows, QObject* parent)
    : QAbstractTableModel(parent),
      m_headers(std::move(headers)),
      m_rows(rows),
      m_cells(static_cast<size_t>(rows) * static_cast<size_t>(m_headers.size())),
      m_editable(static_cast<size_t>(m_headers.size()), true)
{
}

void CEditTableModel::SetColumnEditable(int column, bool editable)
{
    // An index outside the columns is ignored.
    if (column >= 0 && column < columnCount()) m_editable[static_cast<size_t>(column)] = editable;
}

// The default of -1 matches no column, so no cell gets the label background.
void CEditTableModel::SetLabelColumn(int column) { m_labelColumn = column; }

bool CEditTableModel::IsInside(int row, int column) const
{
    return row >= 0 && row < m_rows && column >= 0 && column < columnCount();
}

CEditTableModel::Cell& CEditTableModel::At(int row, int column)
{
    // Row-major with no bounds check; callers test IsInside first. With 3 columns, row 2, column 1
    // is cell 2 * 3 + 1 = 7.
    return m_cells[static_cast<size_t>(row) * static_cast<size_t>(columnCount()) + static_cast<size_t>(column)];
}

const CEditTableModel::Cell& CEditTableModel::At(int row, int column) const
{
    return m_cells[static_cast<size_t>(row) * static_cast<size_t>(columnCount()) + static_cast<size_t>(column)];
}

void CEditTableModel::SetRowTexts(int row, const QStringList& texts)
{
    if (row < 0 || row >= m_rows) return;
    // Texts beyond the last column are ignored, and columns past the end of a short list keep
    // their old text. An empty list emits no dataChanged.
    const int columns = std::min(static_cast<int>(texts.size()), columnCount());
    for (int column = 0; column < columns; ++column) At(row, column).text = texts[column];
    if (columns > 0) emit dataChanged(index(row, 0), index(row, columns - 1));
}

void CEditTableModel::MarkStop()
{
    // No dataChanged is emitted here, so the red marks already drawn stay until the view next
    // repaints those cells.
    for (Cell& cell : m_cells) cell.atStop = cell.text;
}

QString CEditTableModel::Text(int row, int column) const
{
    return IsInside(row, column) ? At(row, column).text : QString();
}

bool CEditTableModel::IsChanged(int row, int column) const
{
    // A position outside the table never counts as changed.
    return IsInside(row, column) && At(row, column).text != At(row, column).atStop;
}

int CEditTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int CEditTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_headers.size());
}

QVariant CEditTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !IsInside(index.row(), index.column())) return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return At(index.row(), index.column()).text;
    case Qt::ForegroundRole:
        if (IsChanged(index.row(), index.column())) return QBrush(QColor(255, 0, 0));
        return QVariant();
    case Qt::BackgroundRole:
        if (index.column() == m_labelColumn) return QApplication::palette().button();
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant CEditTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return QVariant();
    return m_headers[section];
}

Qt::ItemFlags CEditTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || !IsInside(index.row(), index.column())) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_editable[static_cast<size_t>(index.column())]) flags |= Qt::ItemIsEditable;
    return flags;
}

bool CEditTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Invalid or out-of-range indexes get NoItemFlags from flags(), so they are refused along with
    // read-only columns.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    // The cell's text stays as it was; true only tells the view that the edit was accepted.
    emit CellEdited(index.row(), index.column(), value.toString());
    return true;
}

}  // namespace tervane
