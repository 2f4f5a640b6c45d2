/*
 * Paints the program's icons and the debugger's row markers with QPainter at run time. Each icon
 * is drawn by a lambda into a transparent, antialiased pixmap through PaintedPixmap, on a 32-point
 * grid, or a 16-point grid for markers. The program icon alone is drawn at four sizes from one
 * layout in 16 units. DrawMonitor, DrawChip and DrawArrow are shared pieces that several icons
 * combine.
 */
#include "desktop/ProgramIcons.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QPixmap>
#include <cmath>

namespace tervane {

namespace {

constexpr int kSide = 32;
constexpr int kMarkerSide = 16;

// The painter lives in its own block, so painting ends before the pixmap is returned.
template <typename Draw>
QPixmap PaintedPixmap(int side, Draw draw)
{
    QPixmap pixmap(side, side);
    // The transparent fill leaves see-through whatever the drawing does not cover.
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter);
    }
    return pixmap;
}

template <typename Draw>
QIcon Painted(int side, Draw draw)
{
    return QIcon(PaintedPixmap(side, draw));
}

// A monitor of the BK's colours: a picture of blue, green and red lines on black.
void DrawMonitor(QPainter& painter, const QRectF& frame)
{
    painter.setPen(QPen(QColor(60, 60, 60), 1.5));
    painter.setBrush(QColor(200, 200, 190));
    painter.drawRoundedRect(frame, 2, 2);
    // The screen is inset by 12% of the frame's width at the sides and by 14% of its height at top
    // and bottom.
    const QRectF screen = frame.adjusted(frame.width() * 0.12, frame.height() * 0.14, -frame.width() * 0.12,
                                         -frame.height() * 0.14);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRect(screen);
    const QColor colors[] = {QColor(0, 0, 255), QColor(0, 255, 0), QColor(255, 0, 0)};
    // The screen's height is split in sevenths. The bars fill rows 1, 3 and 5 with a one-line gap
    // between them, and shrink from 0.8 to 0.6 to 0.4 of the screen's width.
    const qreal line = screen.height() / 7;
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(colors[i]);
        painter.drawRect(QRectF(screen.left() + line, screen.top() + line * (1 + 2 * i),
                                screen.width() * (0.8 - 0.2 * i), line));
    }
}

// A memory chip: the machine's state.
void DrawChip(QPainter& painter, const QRectF& body)
{
    painter.setPen(QPen(QColor(150, 150, 150), 1.5));
    const int pins = 4;
    for (int i = 0; i < pins; ++i) {
        // Each pin sits in the middle of its quarter: for a body 24 wide at x 4, the pins fall at
        // 7, 13, 19 and 25.
        const qreal x = body.left() + body.width() * (i + 0.5) / pins;
        // The pins run 3 past both edges and are drawn before the body, which then covers their
        // middles.
        painter.drawLine(QPointF(x, body.top() - 3), QPointF(x, body.bottom() + 3));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 40, 40));
    painter.drawRect(body);
}

// An arrow of the colour from one point to another, its head at the second.
void DrawArrow(QPainter& painter, const QPointF& from, const QPointF& to, const QColor& color)
{
    painter.setPen(QPen(color, 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(from, to);
    // This is the unit vector along the arrow, so from and to must differ. The across vector is
    // the same vector turned a quarter turn.
    const QPointF along = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF across(-along.y(), along.x());
    QPainterPath head;
    // The head's tip lies 3 past the end point and its base 4 behind it, 10 wide. The round-capped
    // end of the shaft therefore lies under the head.
    head.moveTo(to + along * 3);
    head.lineTo(to - along * 4 + across * 5);
    head.lineTo(to - along * 4 - across * 5);
    head.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(head);
}

}  // namespace

QIcon ProgramIcon()
{
    QIcon icon;
    // One layout in a 16-unit grid is scaled by side/16. At 32, the monitor is 28 x 20 at (2, 2)
    // and the keyboard is 30 x 6 at (1, 24).
    for (const int side : {16, 32, 48, 64}) {
        icon.addPixmap(Painted(side, [side](QPainter& painter) {
                           const qreal unit = side / 16.0;
                           DrawMonitor(painter, QRectF(unit, unit, 14 * unit, 10 * unit));
                           painter.setPen(QPen(QColor(60, 60, 60), unit * 0.6));
                           painter.setBrush(QColor(90, 90, 90));
                           painter.drawRect(QRectF(unit * 0.5, 12 * unit, 15 * unit, 3 * unit));  // keyboard
                       }).pixmap(side));
    }
    return icon;
}

QIcon LoadStateIcon()
{
    return Painted(kSide, [](QPainter& painter) {
        // Load shows the arrow pointing down into the chip. Save puts the chip on top, with the
        // arrow leaving it downwards.
        DrawChip(painter, QRectF(4, 16, 24, 10));
        DrawArrow(painter, QPointF(16, 2), QPointF(16, 10), QColor(0, 110, 0));
    });
}

QIcon SaveStateIcon()
{
    return Painted(kSide, [](QPainter& painter) {
        DrawChip(painter, QRectF(4, 6, 24, 10));
        DrawArrow(painter, QPointF(16, 20), QPointF(16, 27), QColor(30, 80, 200));
    });
}

QIcon LoadTapeIcon()
{
    return Painted(kSide, [](QPainter& painter) {
        // A cassette: its shell, the label window and the two reels.
        painter.setPen(QPen(QColor(60, 60, 60), 1.5));
        painter.setBrush(QColor(70, 70, 80));
        painter.drawRoundedRect(QRectF(2, 7, 28, 19), 2, 2);
        painter.setBrush(QColor(230, 220, 180));
        painter.drawRect(QRectF(6, 10, 20, 10));
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPointF(11, 15), 3, 3);
        painter.drawEllipse(QPointF(21, 15), 3, 3);
    });
}

QIcon PrintIcon()
{
    return Painted(kSide, [](QPainter& painter) {
        // A printer with a sheet coming out.
        painter.setPen(QPen(QColor(60, 60, 60), 1.5));
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(9, 3, 14, 10));
        painter.setBrush(QColor(150, 150, 155));
        painter.drawRoundedRect(QRectF(3, 12, 26, 11), 2, 2);
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(9, 19, 14, 10));
        painter.drawLine(QPointF(12, 23), QPointF(20, 23));
        painter.drawLine(QPointF(12, 26), QPointF(20, 26));
    });
}

QIcon ResetCpuIcon()
{
    return Painted(kSide, [](QPainter& painter) {
        // A circular arrow: run from the start again.
        painter.setPen(QPen(QColor(0, 110, 0), 4, Qt::SolidLine, Qt::RoundCap));
        // Angles are in sixteenths of a degree, counterclockwise from three o'clock. The arc
        // starts at 60 degrees and runs 300 more, leaving the gap from 0 to 60 degrees at the
        // upper right, where the head is drawn.
        painter.drawArc(QRectF(6, 6, 20, 20), 60 * 16, 300 * 16);
        QPainterPath head;
        head.moveTo(17, 1);
        head.lineTo(25, 7);
        head.lineTo(16, 11);
        head.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 110, 0));
        painter.drawPath(head);
    });
}

QIcon FullScreenIcon()
{
    return Painted(kSide, [](QPainter& painter) {
        DrawMonitor(painter, QRectF(2, 5, 28, 22));
        // Arrows out of the corners.
        painter.setPen(QPen(Qt::white, 2));
        painter.drawLine(QPointF(10, 11), QPointF(6, 8));
        painter.drawLine(QPointF(22, 21), QPointF(26, 24));
    });
}

QIcon ColorModeIcon()
{
    return Painted(kSide, [](QPainter& painter) {
        // The BK's four colours.
        const QColor colors[] = {Qt::black, QColor(0, 0, 255), QColor(0, 255, 0), QColor(255, 0, 0)};
        painter.setPen(QPen(QColor(60, 60, 60), 1));
        for (int i = 0; i < 4; ++i) {
            painter.setBrush(colors[i]);
            // i % 2 picks the column and i / 2 the row, so the four 13-point squares tile a 2 x 2
            // grid from 3 to 29.
            painter.drawRect(QRectF(3 + (i % 2) * 13, 3 + (i / 2) * 13, 13, 13));
        }
    });
}

QIcon AboutIcon()
{
    return Painted(kSide, [](QPainter& painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(30, 80, 200));
        painter.drawEllipse(QRectF(2, 2, 28, 28));
        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(20);
        painter.setFont(font);
        painter.drawText(QRectF(2, 2, 28, 28), Qt::AlignCenter, QStringLiteral("?"));
    });
}

QIcon TapeButtonIcon(TapeButton button)
{
    return Painted(kSide, [button](QPainter& painter) {
        painter.setPen(QPen(QColor(40, 40, 40), 1.5));
        // Each of the four buttons gets its own shape. Rewind is two left-pointing triangles that
        // touch at x 16.
        switch (button) {
        case TapeButton::Record:
            painter.setBrush(QColor(220, 30, 30));
            painter.drawEllipse(QPointF(16, 16), 9, 9);
            break;
        case TapeButton::Stop:
            painter.setBrush(QColor(60, 60, 60));
            painter.drawRect(QRectF(8, 8, 16, 16));
            break;
        case TapeButton::Play:
            painter.setBrush(QColor(30, 150, 60));
            painter.drawPolygon(QPolygonF({QPointF(9, 6), QPointF(26, 16), QPointF(9, 26)}));
            break;
        case TapeButton::Rewind:
            painter.setBrush(QColor(30, 80, 200));
            painter.drawPolygon(QPolygonF({QPointF(16, 8), QPointF(16, 24), QPointF(4, 16)}));
            painter.drawPolygon(QPolygonF({QPointF(28, 8), QPointF(28, 24), QPointF(16, 16)}));
            break;
        }
    });
}

QIcon TapeEntryIcon(int type)
{
    // Types 2 and 3 reuse the cassette icon. Type 1 gets the wave sheet, and any other type gets
    // the lined sheet.
    if (type == 2 || type == 3) return LoadTapeIcon();
    return Painted(kSide, [type](QPainter& painter) {
        // A sheet of paper: a sound wave on it for a wave file, lines of code for a program.
        painter.setPen(QPen(QColor(60, 60, 60), 1.5));
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(7, 3, 18, 26));
        if (type == 1) {
            painter.setPen(QPen(QColor(30, 80, 200), 2));
            QPainterPath wave;
            wave.moveTo(9, 16);
            // The wave runs over x 9 to 23 in 0.9-radian steps, about two periods, 6 points above
            // and below y 16. Subtracting puts positive sine values upwards, since y grows down.
            for (int x = 9; x <= 23; ++x) wave.lineTo(x, 16 - 6 * std::sin((x - 9) * 0.9));
            painter.drawPath(wave);
        } else {
            painter.setPen(QPen(QColor(30, 120, 60), 2));
            // The lines sit at y 9, 13, 17 and 21; the next step, 25, is past the limit.
            for (int y = 9; y <= 23; y += 4) painter.drawLine(QPointF(10, y), QPointF(y % 8 ? 22 : 18, y));
        }
    });
}

QPixmap DebugRowMarker(bool breakpoint, bool current)
{
    return PaintedPixmap(kMarkerSide, [breakpoint, current](QPainter& painter) {
        // Both parts may be drawn. The arrow comes second, so it lies over the breakpoint dot;
        // with neither part, the marker stays fully transparent.
        if (breakpoint) {
            painter.setPen(QPen(QColor(120, 0, 0), 1));
            painter.setBrush(QColor(220, 30, 30));
            painter.drawEllipse(QRectF(2, 2, 12, 12));
        }
        if (current) {
            QPainterPath arrow;
            // The arrow has a shaft 5 high, from y 5.5 to 10.5, and a head from x 8 to its tip at
            // (14.5, 8).
            arrow.moveTo(2, 5.5);
            arrow.lineTo(8, 5.5);
            arrow.lineTo(8, 2);
            arrow.lineTo(14.5, 8);
            arrow.lineTo(8, 14);
            arrow.lineTo(8, 10.5);
            arrow.lineTo(2, 10.5);
            arrow.closeSubpath();
            painter.setPen(QPen(QColor(90, 70, 0), 1));
            painter.setBrush(QColor(255, 220, 0));
            painter.drawPath(arrow);
        }
    });
}

}  // namespace tervane
