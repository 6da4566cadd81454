// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/embedded_image.h"

#include <QImage>

namespace cartivo::ui {

QPixmap PixmapOf(const EmbeddedImage& image) {
    // The image only lends the pixels for the moment the pixmap copies them.
    return QPixmap::fromImage(QImage(reinterpret_cast<const uchar*>(image.pixels), image.width,
                                     image.height, QImage::Format_RGB32));
}

}  // namespace cartivo::ui
