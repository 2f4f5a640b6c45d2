#pragma once

#include <QWidget>

class QLineEdit;

namespace tervane {

// The side panel of the Load Tape dialog: the type, duration and first record (name, load
// address, length) of the tape under the cursor. A folder, or a file that is neither a
// wave file nor a tape file, leaves the fields as they were.
class CTapeInfoPanel : public QWidget {
    Q_OBJECT

public:
    enum Field { Type, Name, Address, Length, Time, kFieldCount };

    explicit CTapeInfoPanel(QWidget* parent = nullptr);

    // The file now selected in the dialog.
    void ShowFile(const QString& path);
    QString FieldText(Field field) const;

private:
    QLineEdit* m_fields[kFieldCount] = {};
};

}  // namespace tervane
