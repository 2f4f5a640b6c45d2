/*
 * Draws print pages into a PDF kept in memory, through cairo. The constructor makes a stream
 * surface whose output Collect appends to m_bytes, and scales the context so one drawing unit is
 * 1/600 inch. NewPage and the Draw methods paint on the current page. Finish closes the document
 * and writes the collected bytes to a file. Finish releases the cairo context and the surface, so
 * it must be the last call made on a canvas.
 */
#include "runner/PdfCanvas.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstring>

#include "common/Files.h"

namespace tervane {

namespace {

// Drawing units are 1/600 inch, while cairo's PDF surface measures in points, 72 to the inch.
constexpr double kUnitsPerInch = 600.0;
constexpr double kPointsPerInch = 72.0;
// A4 in points.
constexpr double kPageWidthPoints = 595.0;
constexpr double kPageHeightPoints = 842.0;

// Converts points to drawing units and truncates the result: the A4 width of 595 points gives 595
// × 600 / 72 = 4958.3, so 4958.
int Units(double points) { return static_cast<int>(points * kUnitsPerInch / kPointsPerInch); }

// cairo's write callback: each chunk of PDF output is appended to the std::string passed as the
// closure, and success is always reported.
cairo_status_t Collect(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

CPdfCanvas::CPdfCanvas()
{
    m_surface = cairo_pdf_surface_create_for_stream(Collect, &m_bytes, kPageWidthPoints, kPageHeightPoints);
    m_cairo = cairo_create(m_surface);
    // From here on every coordinate, length, font size and pen width given to cairo is in 1/600
    // inch units.
    cairo_scale(m_cairo, kPointsPerInch / kUnitsPerInch, kPointsPerInch / kUnitsPerInch);
    cairo_select_font_face(m_cairo, "Arial", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
}

CPdfCanvas::~CPdfCanvas()
{
    // Finish destroys both handles and nulls them, so they are only destroyed here when Finish was
    // never called.
    if (m_cairo) cairo_destroy(m_cairo);
    if (m_surface) cairo_surface_destroy(m_surface);
}

bool CPdfCanvas::Finish(const std::string& path)
{
    // The context is released before the surface is finished. cairo_surface_finish pushes the rest
    // of the PDF through Collect into m_bytes, and its status is read before the surface is
    // destroyed.
    cairo_destroy(m_cairo);
    m_cairo = nullptr;
    cairo_surface_finish(m_surface);
    const bool made = cairo_surface_status(m_surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(m_surface);
    m_surface = nullptr;
    // The file is written only when the document was made, because && stops at a false made.
    return made && WriteFileReplacing(path, m_bytes);
}

int CPdfCanvas::PageWidth() const { return Units(kPageWidthPoints); }

int CPdfCanvas::PageHeight() const { return Units(kPageHeightPoints); }

bool CPdfCanvas::NewPage()
{
    // Emits the current page and starts a new one. cairo keeps an error once one happens, so this
    // status also reports earlier drawing that failed.
    cairo_show_page(m_cairo);
    return cairo_status(m_cairo) == CAIRO_STATUS_SUCCESS;
}

void CPdfCanvas::DrawText(const PrintRect& box, int fontHeight, std::string_view text, TextAlign align,
                          bool whiteOnBlack)
{
    // Saving and restoring keeps this call's colour and font size from reaching later drawing.
    cairo_save(m_cairo);
    if (whiteOnBlack) {
        cairo_set_source_rgb(m_cairo, 0, 0, 0);
        cairo_rectangle(m_cairo, box.x, box.y, box.width, box.height);
        cairo_fill(m_cairo);
        cairo_set_source_rgb(m_cairo, 1, 1, 1);
    } else {
        cairo_set_source_rgb(m_cairo, 0, 0, 0);
    }
    cairo_set_font_size(m_cairo, fontHeight);
    // The text is copied because cairo needs a NUL-terminated string, and a string_view need not
    // end in one.
    const std::string line(text);
    cairo_font_extents_t font;
    cairo_font_extents(m_cairo, &font);
    cairo_text_extents_t extents;
    cairo_text_extents(m_cairo, line.c_str(), &extents);
    // Right alignment ends the text at the box's right edge: a box at x 100 and width 1000, with
    // text advancing 300, starts the text at 800.
    const double x = align == TextAlign::kLeft ? box.x : box.x + box.width - extents.x_advance;
    // The baseline sits one font ascent below the top of the box, so the tallest glyphs reach its
    // top edge.
    cairo_move_to(m_cairo, x, box.y + font.ascent);
    cairo_show_text(m_cairo, line.c_str());
    cairo_restore(m_cairo);
}

void CPdfCanvas::DrawRule(int x1, int x2, int y, int penWidth)
{
    cairo_save(m_cairo);
    cairo_set_source_rgb(m_cairo, 0, 0, 0);
    cairo_set_line_width(m_cairo, penWidth);
    cairo_move_to(m_cairo, x1, y);
    cairo_line_to(m_cairo, x2, y);
    cairo_stroke(m_cairo);
    cairo_restore(m_cairo);
}

void CPdfCanvas::DrawPicture(const RgbPicture& picture, const PrintRect& box, bool invert)
{
    if (picture.IsEmpty()) return;
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width, picture.height);
    // cairo requires the surface to be flushed before its memory is written directly, and marked
    // dirty after the writes.
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    // Rows are reached through the stride, which can be wider than width × 4 bytes.
    for (int y = 0; y < picture.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < picture.width; ++x) {
            // RGB24 keeps each pixel in a 32-bit word whose top byte is unused, so the colour is
            // masked to 24 bits; XOR with the same mask inverts every channel.
            const uint32_t colour = picture.At(x, y) & 0xFFFFFF;
            row[x] = invert ? colour ^ 0xFFFFFF : colour;
        }
    }
    cairo_surface_mark_dirty(image);
    cairo_save(m_cairo);
    cairo_translate(m_cairo, box.x, box.y);
    // Maps each picture pixel onto the box: a 512 × 256 picture in a 4000 × 2000 box gets 7.8125
    // units per pixel.
    cairo_scale(m_cairo, double(box.width) / picture.width, double(box.height) / picture.height);
    cairo_set_source_surface(m_cairo, image, 0, 0);
    // Nearest filtering keeps scaled pixels as sharp blocks rather than blending neighbouring
    // pixels.
    cairo_pattern_set_filter(cairo_get_source(m_cairo), CAIRO_FILTER_NEAREST);
    cairo_paint(m_cairo);
    cairo_restore(m_cairo);
    cairo_surface_destroy(image);
}

}  // namespace tervane
