#pragma once

#include <cstdint>
#include <string>

#include "debugger/Disassembler.h"
#include "session/PrintCanvas.h"
#include "video/Picture.h"

namespace tervane {

// What to print: the screen's picture or a code listing of [from, to).
struct PrintRequest {
    std::string title = "Electronica BK";  // right of the page header
    std::string programLine;               // left of the page header: the program and its version
    bool printScreen = true;
    bool invers = true;  // the screen in complementary colours, black on white paper
    uint16_t from = 0;
    uint16_t to = 0;
};

// A request for the code listing of [from, to), with the other choices as they start.
inline PrintRequest ListingRequest(uint16_t from, uint16_t to)
{
    PrintRequest request;
    request.printScreen = false;
    request.from = from;
    request.to = to;
    return request;
}

// A listing page holds this many instructions, one a line, between its header and footer.
inline constexpr int kListingLinesPerPage = 60;

// The instructions a listing of [from, to) holds: those that start below to, counted
// without wrapping past the end of memory; at least the one at from.
int ListingLineCount(uint16_t from, uint16_t to, const WordReader& read);
// The address after one page of the listing from from on (at most the end of memory), for
// a listing that nothing else bounds.
uint16_t ListingPageEnd(uint16_t from, const WordReader& read);
// The pages the request prints: one for the screen, as many as the listing fills otherwise.
int PrintPageCount(const PrintRequest& request, const WordReader& read);

// Why the request cannot be printed ("" when it can): a listing that ends before it starts.
std::string PrintRequestProblem(const PrintRequest& request);

// Draws every page of the request on the canvas; screen is the picture to print for the
// screen. False when the request cannot be printed or the printer refused a page.
bool PrintPages(IPrintCanvas& canvas, const PrintRequest& request, const WordReader& read, const RgbPicture& screen);

}  // namespace tervane
