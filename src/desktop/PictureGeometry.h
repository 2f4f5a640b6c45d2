#pragma once

#include <QRect>
#include <QSize>

namespace tervane {

// The BK's picture as its monitor shows it: 512 points across 256 lines on a 4:3 screen.
// Scale 1 is 512 x 384; the window and full screen both keep that aspect.
QSize PictureSize(int scale);

// How the picture fills the area it is given.
struct PictureScaling {
    int scale = 2;        // 1..4: that many times 512 x 384; 0: as large as the area allows
    bool smooth = false;  // any size, filtered; else whole multiples of 512 x 384, sharp

    bool operator==(const PictureScaling&) const = default;
};

// Where the picture goes in an area of the size: centred, at its scale where the area holds
// it, else at the largest whole multiple that fits (smooth: as large as fits), and reduced
// to fit with its aspect kept where not even scale 1 fits.
QRect PictureRect(const QSize& area, const PictureScaling& scaling);

// The largest scale from 1 to wanted whose picture fits in the room; 1 when none does.
int LargestFittingScale(const QSize& room, int wanted);

}  // namespace tervane
