/*
 * Draws print job pages through one QPainter, held open on the printer from construction until
 * Finish. All sizes and positions are in the printer's device units. The text and rule calls save
 * and restore the painter, so their font and pen do not carry over to later drawing.
 */
#include "desktop/PrinterCanvas.h"

#include <QPrinter>

#include "desktop/PictureImage.h"

namespace tervane {

CPrinterCanvas::CPrinterCanvas(QPrinter& printer) : m_printer(printer) { m_painter.begin(&printer); }

bool CPrinterCanvas::Finish() { return m_painter.end(); }

int CPrinterCanvas::PageWidth() const { return m_printer.width(); }

int CPrinterCanvas::PageHeight() const { return m_printer.height(); }

bool CPrinterCanvas::NewPage() { return m_printer.newPage(); }

void CPrinterCanvas::DrawText(const PrintRect& box, int fontHeight, std::string_view text, TextAlign align,
                              bool whiteOnBlack)
{
    const QRect rect(box.x, box.y, box.width, box.height);
    m_painter.save();
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(fontHeight);
    m_painter.setFont(font);
    if (whiteOnBlack) m_painter.fillRect(rect, Qt::black);
    m_painter.setPen(whiteOnBlack ? Qt::white : Qt::black);
    const int alignment = (align == TextAlign::kLeft ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignTop;
    // TextExpandTabs turns tab characters into tab stops instead of drawing them.
    m_painter.drawText(rect, alignment | Qt::TextExpandTabs,
                       QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    m_painter.restore();
}

void CPrinterCanvas::DrawRule(int x1, int x2, int y, int penWidth)
{
    m_painter.save();
    m_painter.setPen(QPen(Qt::black, penWidth));
    m_painter.drawLine(x1, y, x2, y);
    m_painter.restore();
}

void CPrinterCanvas::DrawPicture(const RgbPicture& picture, const PrintRect& box, bool invert)
{
    if (picture.IsEmpty()) return;
    QImage image = ImageOfPicture(picture);
    // Only the local image copy is inverted, before it is scaled to the box.
    if (invert) image.invertPixels();
    // drawImage stretches the image to fill the box, whatever the box's aspect.
    m_painter.drawImage(QRect(box.x, box.y, box.width, box.height), image);
}

}  // namespace tervane
