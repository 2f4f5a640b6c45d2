#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

namespace tervane {

// A table of texts for the registers pane, editable in place cell by cell. Texts set by
// the program are not edits: only an edit committed in the view reaches CellEdited. A cell
// whose text differs from the one it showed at the previous stop is drawn in red.
class CEditTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    CEditTableModel(QStringList headers, int rows, QObject* parent = nullptr);

    void SetColumnEditable(int column, bool editable);
    // A column of labels rather than values, drawn on the button face.
    void SetLabelColumn(int column);

    // The texts of one row from the machine.
    void SetRowTexts(int row, const QStringList& texts);
    // The texts shown now become those that later texts are compared with.
    void MarkStop();

    QString Text(int row, int column) const;
    bool IsChanged(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // An edit committed in the view: it is handed on, and the cell shows the machine's
    // value once the owner has applied it.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    void CellEdited(int row, int column, const QString& text);

private:
    struct Cell {
        QString text;
        QString atStop;  // the text at the previous stop
    };
    Cell& At(int row, int column);
    const Cell& At(int row, int column) const;
    bool IsInside(int row, int column) const;

    QStringList m_headers;
    int m_rows = 0;
    std::vector<Cell> m_cells;
    std::vector<bool> m_editable;
    int m_labelColumn = -1;
};

}  // namespace tervane
