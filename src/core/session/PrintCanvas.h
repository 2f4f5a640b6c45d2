#pragma once

#include <string_view>

#include "video/Picture.h"

namespace tervane {

// An area of a printed page in the printer's device units, y growing downwards.
struct PrintRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

enum class TextAlign { kLeft, kRight };

// The pages a print job draws on: a printer, a PDF file. The first page is open from the
// start; the job asks for each further one.
class IPrintCanvas {
public:
    virtual ~IPrintCanvas() = default;

    // The printable area of a page.
    virtual int PageWidth() const = 0;
    virtual int PageHeight() const = 0;
    // Ends the page and opens the next; false when the printer refused (the job stops).
    virtual bool NewPage() = 0;

    // One line of text at the top of the box in a sans-serif font fontHeight units high,
    // black, or white when whiteOnBlack (the box is then filled black first).
    virtual void DrawText(const PrintRect& box, int fontHeight, std::string_view text, TextAlign align,
                          bool whiteOnBlack) = 0;
    // A black horizontal rule from x1 to x2 on y, penWidth units thick.
    virtual void DrawRule(int x1, int x2, int y, int penWidth) = 0;
    // The picture stretched into the box; invert prints each colour's complement, so that the
    // BK's black background is white paper.
    virtual void DrawPicture(const RgbPicture& picture, const PrintRect& box, bool invert) = 0;
};

}  // namespace tervane
