#pragma once

#include <QDialog>

class QLineEdit;

namespace tervane {

// The "Set debug address" dialog: where the debug view starts and where the memory dump
// starts, both typed in octal.
class CDebugAddressDialog : public QDialog {
    Q_OBJECT

public:
    CDebugAddressDialog(const QString& debugAddress, const QString& dumpAddress, QWidget* parent = nullptr);

    QString DebugAddress() const;
    QString DumpAddress() const;

private:
    QLineEdit* m_debugAddress;
    QLineEdit* m_dumpAddress;
};

}  // namespace tervane
