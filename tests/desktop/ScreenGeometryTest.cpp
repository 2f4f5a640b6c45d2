#include <gtest/gtest.h>

#include <ostream>

#include "desktop/ScreenWidget.h"

namespace tervane {
namespace {

const QSize kWindowPicture(512, 512);
const QSize kFullScreenPicture(1024, 768);

struct RectCase {
    const char* name;
    QSize client;
    QSize picture;
    QRect fitted;
    QRect letterboxed;
};

void PrintTo(const RectCase& c, std::ostream* os) { *os << c.name; }

class PictureRectTest : public ::testing::TestWithParam<RectCase> {};

TEST_P(PictureRectTest, KeepsTheAspectAndCentres)
{
    const RectCase& c = GetParam();
    EXPECT_EQ(FittedRect(c.client, c.picture), c.fitted);
    EXPECT_EQ(LetterboxRect(c.client, c.picture), c.letterboxed);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PictureRectTest,
    ::testing::Values(
        RectCase{"NaturalSize", {512, 512}, kWindowPicture, {0, 0, 512, 512}, {0, 0, 512, 512}},
        // Larger: the picture keeps its size in a window, centred in the surround.
        RectCase{"Larger", {1000, 800}, kWindowPicture, {244, 144, 512, 512}, {100, 0, 800, 800}},
        // Smaller: reduced to the bounding side, centred along the other.
        RectCase{"Wide", {300, 200}, kWindowPicture, {50, 0, 200, 200}, {50, 0, 200, 200}},
        RectCase{"Tall", {256, 600}, kWindowPicture, {0, 172, 256, 256}, {0, 172, 256, 256}},
        RectCase{"OddMargin", {513, 300}, kWindowPicture, {106, 0, 300, 300}, {106, 0, 300, 300}},
        RectCase{"Empty", {0, 0}, kWindowPicture, {0, 0, 0, 0}, {0, 0, 0, 0}},
        RectCase{"WideScreen", {1920, 1080}, kFullScreenPicture, {448, 156, 1024, 768}, {240, 0, 1440, 1080}},
        RectCase{"FiveByFourScreen", {1280, 1024}, kFullScreenPicture, {128, 128, 1024, 768}, {0, 32, 1280, 960}},
        RectCase{"SameAspectSmaller", {800, 600}, kFullScreenPicture, {0, 0, 800, 600}, {0, 0, 800, 600}}),
    [](const ::testing::TestParamInfo<RectCase>& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace tervane
