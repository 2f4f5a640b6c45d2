// The print dialog's emulator options and the print job on a Qt printer writing a PDF file.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QValidator>
#include <filesystem>

#include "desktop/PrintOptionsPanel.h"
#include "desktop/PrinterCanvas.h"
#include "support/PdfFile.h"
#include "support/TestPaths.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;

// Memory of NOPs: one word, one line each.
uint16_t Nops(uint16_t) { return 000240; }

TEST(PrintOptionsPanelTest, PagesFollowTheAddressesTyped)
{
    // Every word of memory reads as 000240, so each word of the range gives one listing line.
    CPrintOptionsPanel panel(ListingRequest(0100000, 0100010), Nops);
    EXPECT_EQ(panel.PagesText(), "1");
    // 0100400 lies 0400 bytes (256) past the start, so 128 words; the test expects three pages for
    // them.
    panel.ToEdit().setText("100400");  // 128 lines
    EXPECT_EQ(panel.PagesText(), "3");
    EXPECT_EQ(panel.Request().to, 0100400);

    // An end below the start gives no pages, and the panel must then have a label child.
    panel.ToEdit().setText("77000");
    EXPECT_EQ(panel.PagesText(), "0");
    EXPECT_TRUE(panel.findChild<QLabel*>() != nullptr);

    // Choosing the screen makes the page count one, whatever the addresses, and disables the
    // address fields.
    panel.ScreenButton().setChecked(true);
    EXPECT_EQ(panel.PagesText(), "1");
    EXPECT_FALSE(panel.FromEdit().isEnabled());
}

TEST(PrintOptionsPanelTest, AddressesAreOctalWithinSixteenBits)
{
    CPrintOptionsPanel panel(ListingRequest(0, 0), Nops);
    // Runs the From field's validator on a string; validate needs a cursor position by reference,
    // so a local zero is passed.
    const auto accepts = [&panel](QString text) {
        int position = 0;
        return panel.FromEdit().validator()->validate(text, position) == QValidator::Acceptable;
    };
    EXPECT_TRUE(accepts("177777"));
    EXPECT_TRUE(accepts(""));
    EXPECT_FALSE(accepts("1789")) << "8 and 9 are no octal digits";
    // 1000000 octal is 0200000, one past the largest 16-bit value 0177777.
    EXPECT_FALSE(accepts("1000000")) << "beyond 16 bits";
    panel.ToEdit().setText("177777");
    EXPECT_EQ(panel.Request().to, 0177777);
}

TEST(PrinterCanvasTest, ListingAndScreenPrintToPdf)
{
    const fs::path dir = test::MakeTempDir("tervane-print");
    // Prints one request into a PDF file; an ASSERT failure inside the lambda leaves only the
    // lambda, not the test.
    const auto print = [&](const PrintRequest& request, const RgbPicture& screen, const fs::path& pdf) {
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        CPrinterCanvas canvas(printer);
        ASSERT_TRUE(canvas.IsActive());
        EXPECT_TRUE(PrintPages(canvas, request, Nops, screen));
        // Finish ends the job so the PDF is complete before it is read back.
        EXPECT_TRUE(canvas.Finish());
    };
    // 2 * 61 bytes is 61 words past the start; the listing must need two pages, footed "Page 2 of
    // 2".
    print(ListingRequest(0100000, 0100000 + 2 * 61), RgbPicture{}, dir / "listing.pdf");
    EXPECT_EQ(test::PdfPageCount(dir / "listing.pdf"), 2);
    EXPECT_NE(test::PdfText(dir / "listing.pdf").find("Page 2 of 2"), std::string::npos);

    PrintRequest screen;
    screen.invers = true;
    print(screen, RgbPicture{2, 2, {0, 0, 0, 0}}, dir / "screen.pdf");  // black, printed inverted: white
    EXPECT_EQ(test::PdfPageCount(dir / "screen.pdf"), 1);
    const std::optional<RgbPicture> inverted = test::PdfFirstPage(dir / "screen.pdf");
    ASSERT_TRUE(inverted);
    // The same request without inversion gives the plain page to compare ink against.
    screen.invers = false;
    print(screen, RgbPicture{2, 2, {0, 0, 0, 0}}, dir / "plain.pdf");
    const std::optional<RgbPicture> plain = test::PdfFirstPage(dir / "plain.pdf");
    ASSERT_TRUE(plain);
    // The black square covers a quarter of the page's width squared.
    EXPECT_GT(test::InkShare(*plain), test::InkShare(*inverted) + 0.1);
    // Skipped when an ASSERT above fails, leaving the directory behind.
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tervane
