#pragma once

#include <QDialog>
#include <memory>

class QTableWidget;
class QMenu;

namespace tervane {

class CDiskImageManager;
class CEmulatorSession;
class IHostDialogs;

// "Image manager": the disk images of the program directory's image folder with their
// drive letters, format and boot mark; the buttons and the right-click "Drives" menu put
// the selected image into a drive; OK writes the assignment into the configuration file's
// "Drives" section, where the running floppy machine finds it at its next disk transfer.
class CImageManagerDialog : public QDialog {
    Q_OBJECT

public:
    CImageManagerDialog(CEmulatorSession& session, IHostDialogs& dialogs, QWidget* parent = nullptr);
    ~CImageManagerDialog() override;

    QTableWidget& List() { return *m_list; }
    // The buttons' and the menu's work: the selected image into the drive 0..3 (A: to D:).
    void AssignDrive(int drive);
    void ClearAll();

    void accept() override;

private:
    void ShowRows();
    void OnSelectionChanged();
    void ShowDrivesMenu(const QPoint& position);

    CEmulatorSession& m_session;
    IHostDialogs& m_dialogs;
    std::unique_ptr<CDiskImageManager> m_manager;
    QTableWidget* m_list = nullptr;
    QMenu* m_drivesMenu = nullptr;
};

}  // namespace tervane
