#include <gtest/gtest.h>

#include <ostream>

#include "desktop/PictureGeometry.h"

namespace tervane {
namespace {

struct RectCase {
    const char* name;
    QSize area;
    PictureScaling scaling;
    QRect picture;
};

void PrintTo(const RectCase& c, std::ostream* os) { *os << c.name; }

class PictureRectTest : public ::testing::TestWithParam<RectCase> {};

TEST_P(PictureRectTest, KeepsTheMonitorsAspectAndCentres)
{
    const RectCase& c = GetParam();
    const QRect picture = PictureRect(c.area, c.scaling);
    EXPECT_EQ(picture, c.picture);
    if (!picture.isEmpty()) {
        EXPECT_NEAR(double(picture.width()) / picture.height(), 4.0 / 3.0, 0.01);
    }
}

constexpr PictureScaling kSharp(int scale) { return {scale, false}; }
constexpr PictureScaling kSmooth(int scale) { return {scale, true}; }

INSTANTIATE_TEST_SUITE_P(
    Sizes, PictureRectTest,
    ::testing::Values(RectCase{"X1Exact", {512, 384}, kSharp(1), {0, 0, 512, 384}},
                      RectCase{"X2Exact", {1024, 768}, kSharp(2), {0, 0, 1024, 768}},
                      RectCase{"X4Exact", {2048, 1536}, kSharp(4), {0, 0, 2048, 1536}},
                      // A larger window keeps the chosen size, centred.
                      RectCase{"X2InALargerWindow", {1200, 900}, kSharp(2), {88, 66, 1024, 768}},
                      RectCase{"X2SmoothInALargerWindow", {1200, 900}, kSmooth(2), {88, 66, 1024, 768}},
                      // A smaller one: the largest whole multiple that fits, or any size when smooth.
                      RectCase{"X3InAnX2Window", {1100, 800}, kSharp(3), {38, 16, 1024, 768}},
                      RectCase{"X3SmoothInAnX2Window", {1100, 800}, kSmooth(3), {17, 0, 1066, 800}},
                      // Fitting: whole multiples, or the whole height of a wide screen when smooth.
                      RectCase{"FitWideScreen", {1920, 1080}, kSharp(0), {448, 156, 1024, 768}},
                      RectCase{"FitWideScreenSmooth", {1920, 1080}, kSmooth(0), {240, 0, 1440, 1080}},
                      RectCase{"FitFiveByFour", {1280, 1024}, kSmooth(0), {0, 32, 1280, 960}},
                      RectCase{"FitLarge", {2600, 2000}, kSharp(0), {20, 40, 2560, 1920}},
                      // Not even x1 fits: reduced with the aspect kept, sharp or not.
                      RectCase{"TooSmallWide", {600, 300}, kSharp(1), {100, 0, 400, 300}},
                      RectCase{"TooSmallTall", {400, 600}, kSharp(0), {0, 150, 400, 300}},
                      RectCase{"Empty", {0, 0}, kSharp(2), {0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<RectCase>& testCase) { return std::string(testCase.param.name); });

TEST(PictureScale, TheLargestThatFitsUpToTheWantedOne)
{
    EXPECT_EQ(LargestFittingScale({1920, 1000}, 2), 2);
    EXPECT_EQ(LargestFittingScale({1920, 1000}, 4), 2);
    EXPECT_EQ(LargestFittingScale({1280, 700}, 2), 1);  // a small laptop screen
    EXPECT_EQ(LargestFittingScale({3840, 2000}, 4), 4);
    EXPECT_EQ(LargestFittingScale({300, 200}, 2), 1);  // nothing fits: the smallest
    EXPECT_EQ(LargestFittingScale({-5, -5}, 3), 1);
}

}  // namespace
}  // namespace tervane
