#pragma once

#include <QAbstractTableModel>
#include <QPixmap>
#include <array>
#include <cstdint>
#include <vector>

#include "debugger/Disassembler.h"

namespace tervane {

class CDebugger;

// The debug view's rows: the instructions from the debugger's top address on, each with
// its markers, address, mnemonic and arguments. The rows are read from the machine only
// by Refresh, so showing them costs nothing while the machine runs.
class CDebugViewModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { kMarkers, kAddress, kCommand, kArguments, kComments, kColumnCount };

    explicit CDebugViewModel(CDebugger& debugger, QObject* parent = nullptr);

    // Reads the rows again from the debugger's top address, and the markers.
    void Refresh();
    // The number of rows the view shows; the debugger learns it too.
    void SetRowCount(int rows);
    uint16_t RowAddress(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Row {
        uint16_t address = 0;
        DisassembledInstruction instruction;
        bool breakpoint = false;
        bool current = false;
    };

    CDebugger& m_debugger;
    std::vector<Row> m_rows;
    // Indexed by breakpoint + 2 * current.
    std::array<QPixmap, 4> m_markers;
};

}  // namespace tervane
