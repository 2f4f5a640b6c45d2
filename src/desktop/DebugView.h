#pragma once

#include <QTableView>

namespace tervane {

class CDebugger;
class CDebugViewModel;

// The debug view: as many instruction rows as fit, from the debugger's top address on.
// Up on the first row and Down on the last scroll the code by moving the top address;
// the selected row is the debugger's, which Run To Cursor and Breakpoint use.
class CDebugView : public QTableView {
    Q_OBJECT

public:
    explicit CDebugView(CDebugger& debugger, QWidget* parent = nullptr);

    // Reads the rows again (after a stop, a new top address or a breakpoint change).
    void Refresh();
    CDebugViewModel& Model() { return *m_model; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FitRows();
    void SelectRow(int row);
    void OnCurrentRowChanged(const QModelIndex& current);

    CDebugger& m_debugger;
    CDebugViewModel* m_model = nullptr;
    bool m_fitting = false;  // a resize is rebuilding the rows
};

}  // namespace tervane
