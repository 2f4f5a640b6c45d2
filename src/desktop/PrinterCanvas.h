#pragma once

#include <QPainter>

#include "session/PrintCanvas.h"

class QPrinter;

namespace tervane {

// The print job's pages on a Qt printer (a real one or a PDF file), in its device units.
class CPrinterCanvas : public IPrintCanvas {
public:
    // Begins the document; IsActive is false when the printer could not start it.
    explicit CPrinterCanvas(QPrinter& printer);
    bool IsActive() const { return m_painter.isActive(); }
    // Ends the document; false when the printer failed.
    bool Finish();

    int PageWidth() const override;
    int PageHeight() const override;
    bool NewPage() override;
    void DrawText(const PrintRect& box, int fontHeight, std::string_view text, TextAlign align,
                  bool whiteOnBlack) override;
    void DrawRule(int x1, int x2, int y, int penWidth) override;
    void DrawPicture(const RgbPicture& picture, const PrintRect& box, bool invert) override;

private:
    QPrinter& m_printer;
    QPainter m_painter;
};

}  // namespace tervane
