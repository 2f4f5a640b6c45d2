/*
 * Checks listing and screen printing: counting listing lines and pages, finding where a page ends,
 * and PrintPages driving an IPrintCanvas. Memory is a WordReader lambda filled with one
 * instruction. CRecordingCanvas records each drawn text, rule and picture per page, so tests can
 * pick out the address column and footer by position and colour. The canvas starts with one page
 * open and can be told to refuse further pages.
 */
#include "session/Printing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tervane {
namespace {

// Memory of one instruction repeated: NOP (one word) or MOV #n, R0 (two words).
WordReader Filled(uint16_t instruction)
{
    return [instruction](uint16_t address) {
        // Every word is the instruction, except that for MOV #n, R0 each word at an address of the
        // form 4k+2 is the immediate 1, so each instruction spans four bytes from a multiple of
        // four.
        return address % 4 == 2 && instruction == 012700 ? uint16_t{1} : instruction;
    };
}
constexpr uint16_t kNop = 000240;
constexpr uint16_t kMovImmediate = 012700;

// What the job drew, page by page.
class CRecordingCanvas : public IPrintCanvas {
public:
    struct Text {
        PrintRect box;
        std::string text;
        TextAlign align;
        bool whiteOnBlack;
    };
    struct Page {
        std::vector<Text> texts;
        int rules = 0;
        std::vector<PrintRect> pictures;
        std::vector<bool> inverted;
    };

    int PageWidth() const override { return 4800; }
    int PageHeight() const override { return 6600; }
    bool NewPage() override
    {
        // Refuses once the page count, the opening page included, reaches the limit; 0 means no
        // limit.
        if (m_refuseAfter && int(m_pages.size()) >= m_refuseAfter) return false;
        m_pages.emplace_back();
        return true;
    }
    void DrawText(const PrintRect& box, int, std::string_view text, TextAlign align, bool whiteOnBlack) override
    {
        m_pages.back().texts.push_back({box, std::string(text), align, whiteOnBlack});
    }
    void DrawRule(int, int, int, int) override { ++m_pages.back().rules; }
    void DrawPicture(const RgbPicture&, const PrintRect& box, bool invert) override
    {
        m_pages.back().pictures.push_back(box);
        m_pages.back().inverted.push_back(invert);
    }

    const std::vector<Page>& Pages() const { return m_pages; }
    void RefuseNewPageAfter(int pages) { m_refuseAfter = pages; }
    // The texts of the page drawn in the address column (the listing's lines).
    std::vector<std::string> ListedAddresses(size_t page) const
    {
        std::vector<std::string> addresses;
        for (const Text& text : m_pages[page].texts) {
            // The address column is text at one eighth of the page width, 600, excluding the
            // white-on-black footer.
            if (text.box.x == PageWidth() / 8 && !text.whiteOnBlack) addresses.push_back(text.text);
        }
        return addresses;
    }
    std::string Footer(size_t page) const
    {
        for (const Text& text : m_pages[page].texts) {
            // The first white-on-black text of a page is taken as its footer.
            if (text.whiteOnBlack) return text.text;
        }
        return std::string();
    }

private:
    // One page exists from the start, so two recorded pages mean NewPage was called once.
    std::vector<Page> m_pages{1};
    int m_refuseAfter = 0;
};

struct CountCase {
    const char* name;
    uint16_t instruction;
    uint16_t from;
    uint16_t to;
    int lines;
    int pages;
};

class ListingCountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(ListingCountTest, CountsLinesAndPages)
{
    const CountCase& c = GetParam();
    EXPECT_EQ(ListingLineCount(c.from, c.to, Filled(c.instruction)), c.lines);
    EXPECT_EQ(PrintPageCount(ListingRequest(c.from, c.to), Filled(c.instruction)), c.pages);
}

// End addresses are exclusive: 60 NOPs from 0100000 end at 0100000 + 120, and two MOVs fit before
// 0100010. An equal start and end still lists one instruction. From 0177000 to 0177777 every word
// up to 0177776 is listed, 0400 lines, and 256 lines at 60 a page take 5 pages.
INSTANTIATE_TEST_SUITE_P(
    Printing, ListingCountTest,
    ::testing::Values(CountCase{"TwoWordInstructions", kMovImmediate, 0100000, 0100010, 2, 1},
                      CountCase{"SixtyLinesFillOnePage", kNop, 0100000, 0100000 + 2 * 60, 60, 1},
                      CountCase{"SixtyOneLinesTakeTwo", kNop, 0100000, 0100000 + 2 * 61, 61, 2},
                      CountCase{"EmptyRangeListsTheFirstInstruction", kNop, 0100000, 0100000, 1, 1},
                      // The range ends where memory ends, without wrapping round to 0.
                      CountCase{"UpToTheEndOfMemory", kNop, 0177000, 0177777, 0400, 5}),
    [](const ::testing::TestParamInfo<CountCase>& testCase) { return std::string(testCase.param.name); });

TEST(Printing, OnePageEndsAfterSixtyInstructionsOrAtTheEndOfMemory)
{
    EXPECT_EQ(ListingPageEnd(0100000, Filled(kNop)), 0100000 + 2 * 60);
    EXPECT_EQ(ListingPageEnd(0100000, Filled(kMovImmediate)), 0100000 + 4 * 60);
    // From 0177700 fewer than 60 words remain, so the page ends at 0177777.
    EXPECT_EQ(ListingPageEnd(0177700, Filled(kNop)), 0177777);
}

TEST(Printing, ListingContinuesOnTheNextPageWithFooters)
{
    CRecordingCanvas canvas;
    PrintRequest request = ListingRequest(0100000, 0100000 + 2 * 61);
    request.title = "My program";
    request.programLine = "Tervane 1.0";
    ASSERT_TRUE(PrintPages(canvas, request, Filled(kNop), RgbPicture{}));

    ASSERT_EQ(canvas.Pages().size(), 2u);
    const std::vector<std::string> first = canvas.ListedAddresses(0);
    ASSERT_EQ(first.size(), 60u);
    EXPECT_EQ(first.front(), FormatListingAddress(0100000));
    EXPECT_EQ(canvas.ListedAddresses(1), std::vector<std::string>{FormatListingAddress(0100000 + 2 * 60)});
    // Footers carry fixed-width page numbers and trailing blanks and are compared exactly.
    EXPECT_EQ(canvas.Footer(0), "Page   1 of   2   ");
    EXPECT_EQ(canvas.Footer(1), "Page   2 of   2   ");
    for (const auto& page : canvas.Pages()) {
        // Two rules on every page and no picture in a listing.
        EXPECT_EQ(page.rules, 2);
        EXPECT_TRUE(page.pictures.empty());
    }
    const auto& header = canvas.Pages()[0].texts;
    EXPECT_TRUE(std::any_of(header.begin(), header.end(),
                            [](const auto& t) { return t.text == "My program" && t.align == TextAlign::kRight; }));
    EXPECT_TRUE(std::any_of(header.begin(), header.end(),
                            [](const auto& t) { return t.text == "Tervane 1.0" && t.align == TextAlign::kLeft; }));
}

TEST(Printing, ScreenIsOneCentredSquarePageWhateverTheAddresses)
{
    CRecordingCanvas canvas;
    PrintRequest request = ListingRequest(0100000, 0160000);
    request.printScreen = true;
    request.invers = true;
    ASSERT_TRUE(PrintPages(canvas, request, Filled(kNop), RgbPicture{2, 1, {0, 0xFFFFFF}}));

    ASSERT_EQ(canvas.Pages().size(), 1u);
    const auto& page = canvas.Pages()[0];
    ASSERT_EQ(page.pictures.size(), 1u);
    const PrintRect box = page.pictures[0];
    // The 2 by 1 picture is drawn as a 2400 square, half the 4800 page width, centred at x = 1200,
    // y = 2100.
    EXPECT_EQ(box.width, 2400);
    EXPECT_EQ(box.height, 2400);
    EXPECT_EQ(box.x, (4800 - 2400) / 2);
    EXPECT_EQ(box.y, (6600 - 2400) / 2);
    EXPECT_TRUE(page.inverted[0]);
    EXPECT_TRUE(canvas.ListedAddresses(0).empty());
    EXPECT_EQ(canvas.Footer(0), "Page   1 of   1   ");
}

TEST(Printing, ListingThatEndsBeforeItStartsPrintsNothingAndSaysWhy)
{
    CRecordingCanvas canvas;
    // The end is one word before the start.
    const PrintRequest request = ListingRequest(0100000, 077776);
    EXPECT_EQ(PrintRequestProblem(request),
              "The listing's end address 077776 is before its start address 100000: there is nothing to print.");
    EXPECT_FALSE(PrintPages(canvas, request, Filled(kNop), RgbPicture{}));
    // Nothing was drawn, not even on the page that exists from the start.
    EXPECT_TRUE(canvas.Pages()[0].texts.empty());
    EXPECT_EQ(PrintRequestProblem(ListingRequest(0100000, 0100000)), "");
}

TEST(Printing, RefusedPageStopsTheJob)
{
    CRecordingCanvas canvas;
    canvas.RefuseNewPageAfter(1);
    // 200 lines would need four pages; refusing the second page stops the job with false and one
    // page drawn.
    EXPECT_FALSE(PrintPages(canvas, ListingRequest(0100000, 0100000 + 2 * 200), Filled(kNop), RgbPicture{}));
    EXPECT_EQ(canvas.Pages().size(), 1u);
}

}  // namespace
}  // namespace tervane
