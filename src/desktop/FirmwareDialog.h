#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QTableWidget;

namespace tervane {

class CEmulatorSession;

// Options, Firmware...: the firmware modules, each found (by its name or its checksum),
// an unknown dump, unusable or missing, and the import of files the user picks, which are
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

private:
    void Reload();
    void ChooseFiles(bool forSelectedModule);

    CEmulatorSession& m_session;
    QLabel* m_problem = nullptr;
    QLabel* m_report = nullptr;
    QTableWidget* m_table = nullptr;
};

}  // namespace tervane
