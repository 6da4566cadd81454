// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>
#include <QtGlobal>

namespace cartivo::ui {

// An image compiled into the program: its pixels as 0xffRRGGBB words, row by row.
struct EmbeddedImage {
    int width;
    int height;
    const quint32* pixels;
};

// What start-up shows, made from ui/resources when Cartivo is built.
extern const EmbeddedImage kBannerImage;      // Picture1, from banner.bmp
extern const EmbeddedImage kWindowIconImage;  // every window's icon, from cartivo.bmp

QPixmap PixmapOf(const EmbeddedImage& image);

}  // namespace cartivo::ui
