/*
 * Places the picture, 512 x 384 at scale 1, inside an area. PictureRect picks its size and centres
 * it: in sharp mode a whole multiple of the unit, in smooth mode any size of the same aspect, with
 * the scale as a cap in both. LargestFittingScale picks the largest whole scale a room allows.
 */
#include "desktop/PictureGeometry.h"

#include <algorithm>

namespace tervane {

namespace {

constexpr int kUnitWidth = 512;
constexpr int kUnitHeight = 384;

// The largest picture of the unit's aspect within the area.
QSize ScaledToFit(const QSize& area)
{
    if (area.isEmpty()) return {0, 0};
    // The products go in 64 bits, so large areas cannot overflow int.
    const qint64 width = area.width(), height = area.height();
    // The width limits the picture only when the area is narrower than 4:3. For 1000 x 600,
    // 1000*384 = 384000 is not below 600*512 = 307200, so the height limits and the result is 800
    // x 600.
    if (width * kUnitHeight < height * kUnitWidth) return QSize(int(width), int(width * kUnitHeight / kUnitWidth));
    return QSize(int(height * kUnitWidth / kUnitHeight), int(height));
}

// How many whole pictures of scale 1 fit across and down.
int WholeScalesIn(const QSize& area)
{
    return std::max(0, std::min(area.width() / kUnitWidth, area.height() / kUnitHeight));
}

}  // namespace

QSize PictureSize(int scale) { return QSize(kUnitWidth * scale, kUnitHeight * scale); }

QRect PictureRect(const QSize& area, const PictureScaling& scaling)
{
    QSize size;
    if (scaling.smooth) {
        size = ScaledToFit(area);
        if (scaling.scale > 0) size = size.boundedTo(PictureSize(scaling.scale));
    } else {
        int whole = WholeScalesIn(area);
        if (scaling.scale > 0) whole = std::min(whole, scaling.scale);
        size = whole > 0 ? PictureSize(whole) : ScaledToFit(area);
    }
    return QRect(QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size);
}

int LargestFittingScale(const QSize& room, int wanted)
{
    // The upper bound is raised to 1 so the clamp's range stays valid for wanted below 1. A room
    // smaller than 512 x 384 yields 0 whole scales, which is clamped up to 1.
    return std::clamp(WholeScalesIn(room), 1, std::max(wanted, 1));
}

}  // namespace tervane
