#include "desktop/ScreenWidget.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include "video/Screen.h"

namespace tervane {

namespace {

// The picture scaled to the client area's width or height, whichever bounds it.
QSize ScaledToFit(const QSize& client, const QSize& picture)
{
    if (picture.isEmpty()) return {0, 0};
    const qint64 cw = client.width(), ch = client.height(), w = picture.width(), h = picture.height();
    if (cw * h < ch * w) return QSize(int(cw), int(cw * h / w));
    return QSize(int(ch * w / h), int(ch));
}

QRect Centred(const QSize& client, const QSize& size)
{
    return QRect(QPoint((client.width() - size.width()) / 2, (client.height() - size.height()) / 2), size);
}

}  // namespace

QRect FittedRect(const QSize& client, const QSize& picture)
{
    return Centred(client, ScaledToFit(client, picture).boundedTo(picture));
}

QRect LetterboxRect(const QSize& client, const QSize& picture)
{
    return Centred(client, ScaledToFit(client, picture));
}

CScreenWidget::CScreenWidget(const CScreen& screen, QWidget* parent) : QWidget(parent), m_screen(screen)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CScreenWidget::SetLetterboxed(bool letterboxed)
{
    m_letterboxed = letterboxed;
    update();
}

QRect CScreenWidget::PictureRect() const
{
    const QSize picture(m_screen.FrameWidth(), m_screen.FrameHeight());
    return m_letterboxed ? LetterboxRect(size(), picture) : FittedRect(size(), picture);
}

QSize CScreenWidget::sizeHint() const { return QSize(m_screen.FrameWidth(), m_screen.FrameHeight()); }

void CScreenWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect target = PictureRect();
    painter.setClipRegion(QRegion(rect()).subtracted(target));
    painter.fillRect(rect(), m_letterboxed ? QColor(Qt::black) : palette().color(QPalette::Button));
    painter.setClipping(false);

    const uint8_t* frame = m_screen.FrameBytes();
    if (frame && m_screen.GetBitsPerPixel() == 32) {
        // X8R8G8B8 words are what Qt calls RGB32.
        const QImage image(frame, m_screen.FrameWidth(), m_screen.FrameHeight(),
                           static_cast<qsizetype>(m_screen.FramePitch()), QImage::Format_RGB32);
        painter.drawImage(target, image);
    } else {
        painter.fillRect(target, Qt::black);
    }
}

}  // namespace tervane
