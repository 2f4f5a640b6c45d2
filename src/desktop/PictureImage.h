#pragma once

#include <QImage>

#include "video/Picture.h"

namespace tervane {

// The emulator's picture as a Qt image of the same size.
inline QImage ImageOfPicture(const RgbPicture& picture)
{
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    for (int y = 0; y < picture.height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < picture.width; ++x) row[x] = 0xFF000000u | picture.At(x, y);
    }
    return image;
}

}  // namespace tervane
