#pragma once

#include <QDialog>

class QLabel;
class QSlider;

namespace tervane {

// The "Volume" dialog: a slider for the loudness of the heard sound, in percent.
class CVolumeDialog : public QDialog {
    Q_OBJECT

public:
    explicit CVolumeDialog(int percent, QWidget* parent = nullptr);

    int Volume() const;

private:
    QSlider* m_slider;
    QLabel* m_value;
};

}  // namespace tervane
