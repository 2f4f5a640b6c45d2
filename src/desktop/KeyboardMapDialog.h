#pragma once

#include <QDialog>

namespace tervane {

// Help's keyboard map: the BK's keyboard drawn key by key, each key with the PC key that
// types it in the keyboard mode now chosen (natural or BK layout).
class CKeyboardMapDialog : public QDialog {
    Q_OBJECT

public:
    CKeyboardMapDialog(bool natural, QWidget* parent = nullptr);
};

}  // namespace tervane
