// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/period_edges.h"

#include <qdrawutil.h>
#include <QPainter>
#include <QPalette>
#include <QRect>
#include <cmath>

namespace cartivo::ui {

namespace {

// Whether a run of the painter's pixels is a run of the device's, so that filling it draws
// what Qt's one-pixel lines would. The device transform holds the screen's pixel ratio too.
bool OnDevicePixels(const QPainter& painter) {
    if (painter.testRenderHint(QPainter::Antialiasing))
        return false;
    const QTransform& transform = painter.deviceTransform();
    return transform.type() <= QTransform::TxTranslate &&
           transform.dx() == std::round(transform.dx()) &&
           transform.dy() == std::round(transform.dy());
}

void FillRun(QPainter& painter, int x, int y, int width, int height, const QColor& colour) {
    if (width > 0 && height > 0)
        painter.fillRect(x, y, width, height, colour);
}

// The two-pixel edge: each colour an L, the outer pair around the inner one. No run overlaps
// another, so each pixel is drawn once.
void DrawTwoPixelEdge(QPainter& painter, const QRect& rect, const QColor& outerTopLeft,
                      const QColor& outerBottomRight, const QColor& innerTopLeft,
                      const QColor& innerBottomRight, const QBrush* fill) {
    const int x = rect.x();
    const int y = rect.y();
    const int w = rect.width();
    const int h = rect.height();
    FillRun(painter, x, y, 1, h - 1, outerTopLeft);
    FillRun(painter, x + 1, y, w - 2, 1, outerTopLeft);
    FillRun(painter, x, y + h - 1, w, 1, outerBottomRight);
    FillRun(painter, x + w - 1, y, 1, h - 1, outerBottomRight);
    // The inner pair only on panels over four pixels each way, as Qt's.
    if (w <= 4 || h <= 4)
        return;
    FillRun(painter, x + 1, y + 1, 1, h - 3, innerTopLeft);
    FillRun(painter, x + 2, y + 1, w - 4, 1, innerTopLeft);
    FillRun(painter, x + 1, y + h - 2, w - 2, 1, innerBottomRight);
    FillRun(painter, x + w - 2, y + 1, 1, h - 3, innerBottomRight);
    if (fill)
        painter.fillRect(QRect(x + 2, y + 2, w - 4, h - 4), *fill);
}

// Qt's lines shorter than two pixels draw less than their ends.
bool FillsAsQtDraws(const QPainter& painter, const QRect& rect) {
    return rect.width() >= 3 && rect.height() >= 3 && OnDevicePixels(painter);
}

void DrawPanel(QPainter& painter, const QRect& rect, const QPalette& palette, bool sunken,
               const QBrush* fill) {
    if (!FillsAsQtDraws(painter, rect)) {
        qDrawWinPanel(&painter, rect, palette, sunken, fill);
        return;
    }
    const QColor dark = palette.color(QPalette::Dark);
    const QColor light = palette.color(QPalette::Light);
    const QColor shadow = palette.color(QPalette::Shadow);
    const QColor midlight = palette.color(QPalette::Midlight);
    if (sunken) {
        DrawTwoPixelEdge(painter, rect, dark, light, shadow, midlight, fill);
    } else {
        DrawTwoPixelEdge(painter, rect, light, shadow, midlight, dark, fill);
    }
}

}  // namespace

void DrawSunkenPanel(QPainter& painter, const QRect& rect, const QPalette& palette,
                     const QBrush* fill) {
    DrawPanel(painter, rect, palette, true, fill);
}

void DrawRaisedPanel(QPainter& painter, const QRect& rect, const QPalette& palette,
                     const QBrush* fill) {
    DrawPanel(painter, rect, palette, false, fill);
}

void DrawEtchedFrame(QPainter& painter, const QRect& rect, const QPalette& palette) {
    const int x = rect.x();
    const int y = rect.y();
    const int w = rect.width();
    const int h = rect.height();
    // In smaller frames Qt's lines cross one another.
    if (w < 5 || h < 5 || !OnDevicePixels(painter)) {
        qDrawShadeRect(&painter, rect, palette, true, 1, 0);
        return;
    }
    const QColor dark = palette.color(QPalette::Dark);
    const QColor light = palette.color(QPalette::Light);
    FillRun(painter, x, y, w - 1, 1, dark);
    FillRun(painter, x, y + h - 2, w - 1, 1, dark);
    FillRun(painter, x, y + 1, 1, h - 3, dark);
    FillRun(painter, x + w - 2, y + 1, 1, h - 3, dark);
    FillRun(painter, x + 1, y + 1, w - 3, 1, light);
    FillRun(painter, x + 1, y + 2, 1, h - 4, light);
    FillRun(painter, x, y + h - 1, w, 1, light);
    FillRun(painter, x + w - 1, y, 1, h - 1, light);
}

}  // namespace cartivo::ui
