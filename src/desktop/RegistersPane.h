#pragma once

#include <QWidget>
#include <cstdint>

class QLineEdit;

namespace tervane {

class CDebugger;
class CEditTableModel;
struct DebugViewData;

// The registers and memory dump pane: the processor's registers with the PSW as letters,
// the eight system registers, and 64 rows of memory from the dump address with their
// characters. Each value is edited in place by a double click; the edit is written to the
// machine through the debugger, and the pane then shows what the machine holds.
class CRegistersPane : public QWidget {
    Q_OBJECT

public:
    explicit CRegistersPane(CDebugger& debugger, QWidget* parent = nullptr);

    // Shows the machine as it is now. At a stop, the values that differ from those of the
    // previous stop turn red; otherwise (after an edit) the marks keep comparing with the
    // previous stop. A dump that moved to another address starts without marks.
    void Show(bool atStop);
    // Shows a machine just made, with nothing marked: none of its values has changed yet.
    void ShowNewMachine();

    CEditTableModel& CpuRegisters() { return *m_cpu; }
    CEditTableModel& SystemRegisters() { return *m_system; }
    CEditTableModel& Dump() { return *m_dump; }

signals:
    // An edit was written to the machine (the debug view may show other code now).
    void Edited();

private:
    void ShowData(const DebugViewData& shown);
    void OnCpuEdited(int column, const QString& text);
    void OnSystemEdited(int column, const QString& text);
    void OnDumpEdited(int row, int column, const QString& text);
    void OnDumpAddressTyped();

    CDebugger& m_debugger;
    CEditTableModel* m_cpu = nullptr;
    CEditTableModel* m_system = nullptr;
    CEditTableModel* m_dump = nullptr;
    QLineEdit* m_dumpAddress = nullptr;
    uint16_t m_shownDumpAddress;
};

}  // namespace tervane
