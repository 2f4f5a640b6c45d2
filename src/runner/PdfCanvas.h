#pragma once

#include <string>

#include "session/PrintCanvas.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace tervane {

// A PDF document of A4 pages drawn with cairo, in units of 1/600 inch like a 600 dpi
// printer. The document is collected in memory and written by Finish, so a failed print
// never leaves a half-written file.
class CPdfCanvas : public IPrintCanvas {
public:
    CPdfCanvas();
    ~CPdfCanvas() override;
    CPdfCanvas(const CPdfCanvas&) = delete;
    CPdfCanvas& operator=(const CPdfCanvas&) = delete;

    // Ends the document and writes it to the path; false when it could not be made or written.
    bool Finish(const std::string& path);

    int PageWidth() const override;
    int PageHeight() const override;
    bool NewPage() override;
    void DrawText(const PrintRect& box, int fontHeight, std::string_view text, TextAlign align,
                  bool whiteOnBlack) override;
    void DrawRule(int x1, int x2, int y, int penWidth) override;
    void DrawPicture(const RgbPicture& picture, const PrintRect& box, bool invert) override;

private:
    std::string m_bytes;
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cairo = nullptr;
};

}  // namespace tervane
