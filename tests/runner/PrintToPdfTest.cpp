// Printing headless: the listing and the screen as PDF files, checked through poppler's
// tools as a reader would see them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runner/Scenario.h"
#include "runner/ScenarioRunner.h"
#include "support/PdfFile.h"
#include "support/ProgramHome.h"
#include "support/TestPaths.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;
using test::CProgramHome;

// Parses the arguments, records any parse error as a test failure, runs whatever scenario came
// out, and returns the runner's exit status for the caller to compare.
int RunScenario(const std::vector<std::string>& arguments)
{
    std::string error;
    const Scenario scenario = ParseScenario(arguments, error);
    EXPECT_EQ(error, "");
    CScenarioRunner runner;
    return runner.Run(scenario);
}

TEST(PrintToPdfTest, ListingFillsItsPagesWithFooters)
{
    TERVANE_REQUIRE_ROMS();
    CProgramHome home;
    const fs::path pdf = home / "listing.pdf";
    // The monitor from its start: 61 instructions or more, so two pages.
    ASSERT_EQ(RunScenario({"--home", home.Path(), "--print-listing", "100000", "100400", pdf.string()}), kRunnerOk);

    // More than 60 instructions from 0100000 to 0100400 do not fit one page, so the listing must
    // spill onto a second.
    EXPECT_EQ(test::PdfPageCount(pdf), 2);
    const std::string text = test::PdfText(pdf);
    // Each page carries a footer with its number and the total, and the text extracted from the
    // PDF must show both.
    EXPECT_NE(text.find("Page 1 of 2"), std::string::npos) << text;
    EXPECT_NE(text.find("Page 2 of 2"), std::string::npos);
    EXPECT_NE(text.find("Electronica BK"), std::string::npos);
    EXPECT_NE(text.find("0100000"), std::string::npos);
    const std::optional<RgbPicture> page = test::PdfFirstPage(pdf);
    ASSERT_TRUE(page);
    // The first page, rendered to a picture, must have an ink share above 0.01.
    EXPECT_GT(test::InkShare(*page), 0.01);
}

TEST(PrintToPdfTest, ScreenIsOnePageWithThePicture)
{
    TERVANE_REQUIRE_ROMS();
    CProgramHome home;
    const fs::path pdf = home / "screen.pdf";
    ASSERT_EQ(RunScenario({"--home", home.Path(), "--run", "2s", "--print-screen", pdf.string()}), kRunnerOk);

    EXPECT_EQ(test::PdfPageCount(pdf), 1);
    EXPECT_NE(test::PdfText(pdf).find("Page 1 of 1"), std::string::npos);
    const std::optional<RgbPicture> page = test::PdfFirstPage(pdf);
    ASSERT_TRUE(page);
    // The monitor's text, printed black on white in the page's middle.
    RgbPicture middle{page->width / 2, page->height / 4, {}};
    for (int y = 0; y < middle.height; ++y) {
        for (int x = 0; x < middle.width; ++x)
            middle.pixels.push_back(page->At(page->width / 4 + x, page->height * 3 / 8 + y));
    }
    EXPECT_GT(test::InkShare(middle), 0.001);
}

TEST(PrintToPdfTest, ListingThatEndsBeforeItStartsWritesNothing)
{
    TERVANE_REQUIRE_ROMS();
    CProgramHome home;
    const fs::path pdf = home / "backwards.pdf";
    // The end, 077776, lies below the start, 0100000, so the arguments are refused as bad usage
    // and no PDF file may be created.
    EXPECT_EQ(RunScenario({"--home", home.Path(), "--print-listing", "100000", "77776", pdf.string()}),
              kRunnerUsageError);
    EXPECT_FALSE(fs::exists(pdf));
}

}  // namespace
}  // namespace tervane
