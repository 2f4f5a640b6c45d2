#pragma once

#include <QDialog>
#include <memory>
#include <vector>

class QComboBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace tervane {

class CEmulatorSession;
class CTapeListModel;
class CTapeManager;
class CTapeMonitor;
class IHostDialogs;
class ITapeSoundSource;

// "Tape Manager": listens to a cassette recorder through the sound source, cuts what it
// plays into files and checks them, lists them with files added from disk, and saves the
// selected ones into a folder as tape, wave or program files. Without a sound source it
// still lists, checks and saves.
class CTapeManagerDialog : public QDialog {
    Q_OBJECT

public:
    CTapeManagerDialog(CEmulatorSession& session, IHostDialogs& dialogs, ITapeSoundSource& source,
                       QWidget* parent = nullptr);
    ~CTapeManagerDialog() override;

    // Starts listening; without a device, says so and goes on without.
    void StartCapture();

    CTapeManager& Manager() { return *m_manager; }
    QTableView& List() { return *m_list; }
    QComboBox& SaveBox() { return *m_saveBox; }
    QString LogText() const;
    // The work of "Add files..." once the files are chosen, and of the list's menu.
    void AddFiles(const std::vector<std::string>& paths);
    void SelectAll();
    void RemoveSelection();
    void SetDestination(const std::string& folder);

private:
    void OnCaptureBlock();
    void OnChecksDone();
    void OnSaveChosen(int index);
    void ChooseFiles();
    void Browse();
    void UpdateButtons();
    void ShowLog();
    std::vector<int> SelectedRows() const;

    IHostDialogs& m_dialogs;
    ITapeSoundSource& m_source;
    std::unique_ptr<CTapeManager> m_manager;
    CTapeListModel* m_model = nullptr;
    CTapeMonitor* m_monitor = nullptr;
    QTableView* m_list = nullptr;
    QPlainTextEdit* m_log = nullptr;
    QLineEdit* m_destination = nullptr;
    QPushButton* m_remove = nullptr;
    QComboBox* m_saveBox = nullptr;
    QMenu* m_listMenu = nullptr;
};

}  // namespace tervane
