/*
 * Shows the debug view model as a fixed-font table that never scrolls vertically. Its rows are as
 * many as fit the height, rebuilt on each resize, and moving past the first or last row shifts the
 * debugger's top address instead. The selected row lives in the debugger. FitRows and SelectRow
 * write it and set the view's selection to match, and the user's moves of the current row write it
 * through OnCurrentRowChanged.
 */
#include "desktop/DebugView.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QKeyEvent>
#include <algorithm>

#include "debugger/Debugger.h"
#include "desktop/DebugViewModel.h"

namespace tervane {

namespace {

// Column widths in characters of the fixed font, with the marker column a little wider
// than its 16-pixel picture.
constexpr int kColumnCharacters[CDebugViewModel::kColumnCount] = {0, 8, 8, 18, 24};
// The marker column's width in pixels, against the 16-pixel marker pictures.
constexpr int kMarkerColumnWidth = 22;
constexpr int kMarkerSide = 16;
constexpr int kHeaderMargin = 8;

}  // namespace

CDebugView::CDebugView(CDebugger& debugger, QWidget* parent)
    : QTableView(parent), m_debugger(debugger), m_model(new CDebugViewModel(debugger, this))
{
    setModel(m_model);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setShowGrid(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setIconSize(QSize(kMarkerSide, kMarkerSide));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Each row is tall enough for a line of text plus 4 pixels and for a marker with a pixel on
    // each side. For example, a 15-pixel font gives max(19, 18) = 19.
    verticalHeader()->setDefaultSectionSize(std::max(fontMetrics().height() + 4, kMarkerSide + 2));
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    // The width of a digit stands for one character of the fixed font.
    const int character = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    const QFontMetrics headerMetrics = horizontalHeader()->fontMetrics();
    setColumnWidth(CDebugViewModel::kMarkers, kMarkerColumnWidth);
    for (int column = CDebugViewModel::kAddress; column < CDebugViewModel::kColumnCount; ++column) {
        // Wide enough for the header's name too.
        const int header = headerMetrics.horizontalAdvance(m_model->headerData(column, Qt::Horizontal).toString());
        // For example, with 7-pixel digits the address column is max(56, header width + 16).
        setColumnWidth(column, std::max(kColumnCharacters[column] * character, header + 2 * kHeaderMargin));
    }
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { OnCurrentRowChanged(current); });
}

void CDebugView::Refresh() { m_model->Refresh(); }

void CDebugView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    FitRows();
}

void CDebugView::FitRows()
{
    if (m_fitting) return;
    m_fitting = true;
    // The remembered row is read before the model reset clears the selection. It is dropped when
    // it no longer fits, as row 12 would be in a view now 10 rows high.
    const int remembered = m_debugger.GetSelectedRow();
    // At least one row even when the view is squeezed flat; for example, 200 / 19 gives 10 rows.
    const int rows = std::max(1, viewport()->height() / verticalHeader()->defaultSectionSize());
    m_model->SetRowCount(rows);
    SelectRow(remembered < rows ? remembered : CDebugger::kNoRow);
    m_fitting = false;
}

void CDebugView::SelectRow(int row)
{
    if (row == CDebugger::kNoRow) {
        selectionModel()->clearCurrentIndex();
        clearSelection();
    } else {
        selectionModel()->setCurrentIndex(m_model->index(row, CDebugViewModel::kAddress),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // The debugger gets the row in both cases, kNoRow included, so it and the view agree.
    m_debugger.SetSelectedRow(row);
}

void CDebugView::OnCurrentRowChanged(const QModelIndex& current)
{
    // A rebuild of the rows drops the selection, which FitRows puts back itself.
    if (m_fitting) return;
    m_debugger.SetSelectedRow(current.isValid() ? current.row() : CDebugger::kNoRow);
}

void CDebugView::keyPressEvent(QKeyEvent* event)
{
    const int row = currentIndex().isValid() ? currentIndex().row() : CDebugger::kNoRow;
    const int last = m_model->rowCount() - 1;
    // Keypad arrows carry KeypadModifier, so they scroll like the plain arrows. Any other
    // modifier, key or row falls through to QTableView's own moves.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Up && row == 0) {
            // After the scroll the rows are read again and the same edge row is reselected, so
            // holding the key keeps scrolling.
            m_debugger.ScrollUp();
            Refresh();
            SelectRow(0);
            return;
        }
        if (event->key() == Qt::Key_Down && row == last) {
            m_debugger.ScrollDown();
            Refresh();
            SelectRow(last);
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

}  // namespace tervane
