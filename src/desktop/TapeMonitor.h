#pragma once

#include <QFrame>
#include <cstdint>
#include <span>

namespace tervane {

// The tape manager's picture of the last five seconds of sound: a vertical line for each
// column, as long as the sound under it swings from the middle.
class CTapeMonitor : public QFrame {
    Q_OBJECT

public:
    explicit CTapeMonitor(QWidget* parent = nullptr);

    // The sound to draw, which must live until the next call.
    void ShowSound(std::span<const uint8_t> sound);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::span<const uint8_t> m_sound;
};

}  // namespace tervane
