#pragma once

#include <QAbstractTableModel>

namespace tervane {

class CTapeManager;

// The tape manager's list as a table: an icon for the file's type, the tape name, the
// address, length, time, wave length, checksum and the file's path.
class CTapeListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    CTapeListModel(const CTapeManager& manager, QObject* parent);

    // Rows came or went.
    void Reload();
    // Rows were checked: their texts change, the rows stay.
    void Refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const CTapeManager& m_manager;
};

}  // namespace tervane
