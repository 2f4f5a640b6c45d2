#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QTableWidget;

namespace tervane {

class CEmulatorSession;

// Options, Firmware...: the firmware modules, each found (by its name or its checksum),
// an unknown dump, unusable or missing (the monitor then Tervane's own), whether the
// machine runs Tervane's free firmware, and the import of files the user picks, which are
// checked and copied into the program directory under the names the configuration gives.
class CFirmwareDialog : public QDialog {
    Q_OBJECT

public:
    // problem: why the dialog came up (a machine could not start), shown above the list;
    // empty when the user asked for it.
    CFirmwareDialog(CEmulatorSession& session, const QString& problem, QWidget* parent = nullptr);

    // Imports the files (each told apart by its checksum, or taken for the selected module
    // when it is no known dump and a module is selected), then shows the list afresh and
    // what became of each file.
    void Import(const QStringList& paths, bool forSelectedModule);
    // What the last import said, one line a file.
    QString Report() const;
    QTableWidget& Table() { return *m_table; }
    // What the dialog says above the list: why it came up, or that the machine starts
    // once it closes; and the notice that the free firmware runs, when it does. Empty
    // when not shown.
    QString ProblemText() const;
    QString FreeFirmwareText() const;

private:
    void Reload();
    void ChooseFiles(bool forSelectedModule);

    CEmulatorSession& m_session;
    QLabel* m_problem = nullptr;
    QLabel* m_freeFirmware = nullptr;
    QLabel* m_report = nullptr;
    QTableWidget* m_table = nullptr;
};

}  // namespace tervane
