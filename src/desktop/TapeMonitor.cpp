/*
 * Keeps the span from ShowSound and asks for a repaint. paintEvent reduces that span to one level
 * per pixel column with MonitorLevels. It then draws each level as a vertical line centred on the
 * middle.
 */
#include "desktop/TapeMonitor.h"

#include <QPainter>

#include "tape/TapeCapture.h"

namespace tervane {

CTapeMonitor::CTapeMonitor(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setMinimumHeight(60);
}

void CTapeMonitor::ShowSound(std::span<const uint8_t> sound)
{
    m_sound = sound;
    update();
}

void CTapeMonitor::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    const QRect box = contentsRect().adjusted(1, 1, -1, -1);
    QPainter painter(this);
    painter.fillRect(box, Qt::white);
    painter.setPen(Qt::black);
    const std::vector<uint8_t> levels = MonitorLevels(m_sound, box.width());
    const int middle = box.top() + box.height() / 2;
    for (size_t x = 0; x < levels.size(); ++x) {
        // The reach is half the height scaled by level/128, in integer math. For example, a height
        // of 58 and a level of 64 give 14 pixels each way.
        const int reach = box.height() / 2 * levels[x] / 128;
        const int column = box.left() + static_cast<int>(x);
        painter.drawLine(column, middle - reach, column, middle + reach);
    }
}

}  // namespace tervane
