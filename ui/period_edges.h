// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QBrush;
class QPainter;
class QPalette;
class QRect;

namespace cartivo::ui {

// The period's edges, pixel for pixel as Qt's own drawing helpers draw them (qDrawWinPanel,
// qDrawShadeRect), but filled as runs of pixels: Qt strokes each edge as a line, which costs
// more than all the rest of a control's frame. Where a painter is not on whole device pixels
// (scaled, rotated, antialiased) Qt's helpers draw instead.

// Two pixels deep: dark grey then black above and left, white then light grey below and
// right; the inside filled with `fill` when given.
void DrawSunkenPanel(QPainter& painter, const QRect& rect, const QPalette& palette,
                     const QBrush* fill = nullptr);
// White then light grey above and left, black then dark grey below and right.
void DrawRaisedPanel(QPainter& painter, const QRect& rect, const QPalette& palette,
                     const QBrush* fill = nullptr);
// A frame cut into the window: a dark grey line with a white one below and right of it.
void DrawEtchedFrame(QPainter& painter, const QRect& rect, const QPalette& palette);

}  // namespace cartivo::ui
