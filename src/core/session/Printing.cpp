/*
 * Draws print jobs on an IPrintCanvas: the screen picture centred on a single page, or a
 * disassembly listing of [from, to) at 60 instructions a page. PrintPages rejects a reversed
 * range, counts the pages by disassembling the whole range once, then for each page opens it (all
 * but the first), draws the body and then the header, rules and footer over it. Listing pages
 * share one running 32-bit address, so each page goes on where the one before stopped.
 */
#include "session/Printing.h"

#include <algorithm>
#include <cstdio>

namespace tervane {

namespace {

// A page is 66 lines high: a header band, a rule, the listing's 60 lines from line 3,
// a rule and the footer band on line 64.
constexpr int kPageLines = 66;
constexpr int kFirstListingLine = 3;
constexpr int kFooterLine = 64;

// Listing addresses run in 32 bits, so a listing that reaches the end of memory stops
// there instead of wrapping round to address 0.
uint32_t NextAddress(uint32_t address, const DisassembledInstruction& instruction)
{
    // length is multiplied by two, as a count of two-byte words: a two-word instruction at 0177774
    // (65532) gives 65536, which stays above every 16-bit end.
    return address + 2u * static_cast<uint32_t>(instruction.length);
}

struct PageGeometry {
    int width;
    int height;
    int LineTop(int line) const { return line * height / kPageLines; }
    // Integer division drops the remainder, so 66 line heights may fall a few units short of the
    // page.
    int LineHeight() const { return height / kPageLines; }
    // The text fills most of its line, leaving a gap to the next.
    int FontHeight() const { return std::max(1, LineHeight() * 4 / 5); }
    // The rules are as thick at every resolution: ten units at 600 units a page's 11 inches.
    int PenWidth() const { return std::max(1, height / 660); }
};

void DrawFrame(IPrintCanvas& canvas, const PageGeometry& page, const PrintRequest& request, int number, int count)
{
    const int h = page.LineHeight();
    const PrintRect header{0, h, page.width, h};
    canvas.DrawText(header, page.FontHeight(), request.programLine, TextAlign::kLeft, false);
    canvas.DrawText(header, page.FontHeight(), request.title, TextAlign::kRight, false);
    canvas.DrawRule(0, page.width, page.LineTop(kFirstListingLine) - page.height / (2 * kPageLines), page.PenWidth());
    canvas.DrawRule(0, page.width, page.height / (2 * kPageLines) + page.LineTop(kFooterLine - 1), page.PenWidth());
    char footer[64];
    // The trailing spaces keep the right-aligned text off the edge of its black band; %3i pads
    // each number to three places.
    std::snprintf(footer, sizeof footer, "Page %3i of %3i   ", number, count);
    canvas.DrawText({0, page.LineTop(kFooterLine), page.width, h}, page.FontHeight(), footer, TextAlign::kRight, true);
}

// One page of the listing from address on; the address where the next page goes on.
uint32_t DrawListing(IPrintCanvas& canvas, const PageGeometry& page, uint32_t address, uint16_t to,
                     const WordReader& read)
{
    const int w = page.width;
    // At most 60 lines; the break below ends the page early once the listing reaches to.
    for (int line = kFirstListingLine; line < kFirstListingLine + kListingLinesPerPage; ++line) {
        // The cast cannot wrap while lines are drawn, because drawing stops once address reaches
        // to, which is at most 0xFFFF.
        const uint16_t at = static_cast<uint16_t>(address);
        const DisassembledInstruction instruction = Disassemble(at, read);
        // Columns start at eighths of the width (address 1/8, mnemonic 2/8, arguments 3/8, words
        // 5/8), each box running to the page's right edge.
        const auto text = [&](int column, const std::string& content) {
            canvas.DrawText({column * w / 8, page.LineTop(line), w - column * w / 8, page.LineHeight()},
                            page.FontHeight(), content, TextAlign::kLeft, false);
        };
        text(1, FormatListingAddress(at));
        text(2, instruction.mnemonic);
        text(3, instruction.arguments);
        text(5, FormatListingWords(instruction));
        address = NextAddress(address, instruction);
        if (address >= to) break;
    }
    return address;
}

void DrawScreen(IPrintCanvas& canvas, const PageGeometry& page, const RgbPicture& screen, bool invers)
{
    // A square half the shorter side, centred: on a 4800 by 6600 page, side 2400 at (1200, 2100).
    const int side = std::min(page.width, page.height) / 2;
    canvas.DrawPicture(screen, {(page.width - side) / 2, (page.height - side) / 2, side, side}, invers);
}

}  // namespace

int ListingLineCount(uint16_t from, uint16_t to, const WordReader& read)
{
    int lines = 0;
    uint32_t address = from;
    // The do-while counts the instruction at from before testing, so the count is at least 1 and
    // from == to lists one line.
    do {
        ++lines;
        address = NextAddress(address, Disassemble(static_cast<uint16_t>(address), read));
    } while (address < to);
    return lines;
}

uint16_t ListingPageEnd(uint16_t from, const WordReader& read)
{
    uint32_t address = from;
    // Stops after 60 instructions or past the end of memory; clamping then gives 0xFFFF, not 0,
    // for a page that reaches the end.
    for (int line = 0; line < kListingLinesPerPage && address <= 0xFFFF; ++line)
        address = NextAddress(address, Disassemble(static_cast<uint16_t>(address), read));
    return static_cast<uint16_t>(std::min<uint32_t>(address, 0xFFFF));
}

int PrintPageCount(const PrintRequest& request, const WordReader& read)
{
    if (request.printScreen) return 1;
    const int lines = ListingLineCount(request.from, request.to, read);
    // Ceiling division: 60 lines make one page, 61 make two.
    return (lines + kListingLinesPerPage - 1) / kListingLinesPerPage;
}

std::string PrintRequestProblem(const PrintRequest& request)
{
    // The screen ignores from and to; an empty range (to == from) passes and prints one line.
    // Addresses appear in six-digit octal.
    if (request.printScreen || request.to >= request.from) return std::string();
    char text[160];
    std::snprintf(text, sizeof text,
                  "The listing's end address %06o is before its start address %06o: there is nothing to print.",
                  request.to, request.from);
    return text;
}

bool PrintPages(IPrintCanvas& canvas, const PrintRequest& request, const WordReader& read, const RgbPicture& screen)
{
    if (!PrintRequestProblem(request).empty()) return false;
    // The size is read once, and every page is drawn with this geometry.
    const PageGeometry page{canvas.PageWidth(), canvas.PageHeight()};
    const int count = PrintPageCount(request, read);
    uint32_t address = request.from;
    for (int number = 1; number <= count; ++number) {
        // The first page is open already; a refusal ends the job with the pages drawn so far.
        if (number > 1 && !canvas.NewPage()) return false;
        if (request.printScreen)
            DrawScreen(canvas, page, screen, request.invers);
        else
            address = DrawListing(canvas, page, address, request.to, read);
        // The frame comes after the body, so it is drawn over any body that reaches into it.
        DrawFrame(canvas, page, request, number, count);
    }
    return true;
}

}  // namespace tervane
