/*
 * Paints the emulated screen's latest frame into the rectangle that PictureRect computes from the
 * widget's size and scaling, and fills the rest as a border. The setters either repaint or ask the
 * layout for a new size; paintEvent reads the frame straight from CScreen on each paint.
 */
#include "desktop/ScreenWidget.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include "video/Screen.h"

namespace tervane {

CScreenWidget::CScreenWidget(const CScreen& screen, QWidget* parent) : QWidget(parent), m_screen(screen)
{
    setFocusPolicy(Qt::NoFocus);
    // An opaque widget must cover every pixel itself, so paintEvent paints the border and then
    // either the picture or black in its place.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CScreenWidget::SetLetterboxed(bool letterboxed)
{
    m_letterboxed = letterboxed;
    update();
}

void CScreenWidget::SetScaling(const PictureScaling& scaling)
{
    m_scaling = scaling;
    update();
}

void CScreenWidget::SetPreferredScale(int scale)
{
    m_preferredScale = scale;
    // sizeHint follows the preferred scale, so the layout is asked to recompute rather than the
    // widget being repainted.
    updateGeometry();
}

QRect CScreenWidget::PictureRect() const
{
    // Full screen fills the screen as far as the scaling allows.
    return tervane::PictureRect(size(), m_letterboxed ? PictureScaling{0, m_scaling.smooth} : m_scaling);
}

QSize CScreenWidget::sizeHint() const { return PictureSize(m_preferredScale); }

void CScreenWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect target = PictureRect();
    // The border is filled only outside the picture, so the picture's area is not painted twice.
    painter.setClipRegion(QRegion(rect()).subtracted(target));
    painter.fillRect(rect(), m_letterboxed ? QColor(Qt::black) : palette().color(QPalette::Button));
    painter.setClipping(false);

    const uint8_t* frame = m_screen.FrameBytes();
    if (frame && m_screen.GetBitsPerPixel() == 32) {
        // X8R8G8B8 words are what Qt calls RGB32.
        const QImage image(frame, m_screen.FrameWidth(), m_screen.FrameHeight(),
                           static_cast<qsizetype>(m_screen.FramePitch()), QImage::Format_RGB32);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, m_scaling.smooth);
        painter.drawImage(target, image);
    } else {
        painter.fillRect(target, Qt::black);
    }
}

}  // namespace tervane
