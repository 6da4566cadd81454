// SPDX-License-Identifier: GPL-3.0-or-later
// The period's edges, drawn as runs of pixels, against the same edges drawn by Qt's own
// helpers: every pixel of the picture the same, for every size from nothing up, on painters
// moved by whole pixels, and on painters that are not on whole device pixels, where Qt's
// helpers draw.
#include <qdrawutil.h>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QtTest>
#include <functional>

#include "ui/period_edges.h"

namespace {

// Every role its own colour, so an edge in the wrong colour shows.
QPalette DistinctPalette() {
    QPalette palette;
    palette.setColor(QPalette::Light, QColor(255, 255, 255));
    palette.setColor(QPalette::Midlight, QColor(223, 223, 223));
    palette.setColor(QPalette::Button, QColor(192, 192, 192));
    palette.setColor(QPalette::Mid, QColor(160, 160, 160));
    palette.setColor(QPalette::Dark, QColor(128, 128, 128));
    palette.setColor(QPalette::Shadow, QColor(0, 0, 0));
    palette.setColor(QPalette::Base, QColor(250, 240, 230));
    palette.setColor(QPalette::Window, QColor(10, 20, 30));
    return palette;
}

using Draw = std::function<void(QPainter&, const QRect&, const QPalette&)>;

// What a drawing leaves on a marked picture, with the painter set up by `prepare`.
QImage Drawn(const Draw& draw, const QRect& rect, const std::function<void(QPainter&)>& prepare,
             qreal pixelRatio) {
    // The picture has to hold the largest drawing on every painter: a 41 by 33 rectangle at 2,1
    // ends at 43,34, which a pixel ratio of 2 turns into 86,68, still inside 96 by 80.
    QImage image(96, 80, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    // A colour that is in no role of the palette, so a pixel painted on one side and left alone on
    // the other shows as a difference.
    image.fill(QColor(200, 0, 200));
    QPainter painter(&image);
    prepare(painter);
    draw(painter, rect, DistinctPalette());
    painter.end();
    return image;
}

// Scans row by row and stops at the first mismatch; an empty string means the pictures are equal.
// Both must have the same size, since only the bounds of `ours` are checked. Width and height
// count device pixels, so at a pixel ratio of 2 the reported position is twice the painter's
// coordinate.
QString FirstDifference(const QImage& ours, const QImage& qts) {
    for (int y = 0; y < ours.height(); ++y) {
        for (int x = 0; x < ours.width(); ++x) {
            if (ours.pixel(x, y) != qts.pixel(x, y)) {
                return QString("at %1,%2 ours is %3, Qt's is %4")
                    .arg(x)
                    .arg(y)
                    .arg(QColor(ours.pixel(x, y)).name(), QColor(qts.pixel(x, y)).name());
            }
        }
    }
    return {};
}

}  // namespace

class PeriodEdgesTest : public QObject {
    Q_OBJECT

private slots:
    // Crosses five edges with five painters into 25 rows. SameAsQt picks its branches by these
    // exact words, and an unknown one would fall through to the etched frame or the plain painter.
    void SameAsQt_data() {
        QTest::addColumn<QString>("edge");
        QTest::addColumn<QString>("painter");
        for (const char* edge : {"sunken", "sunken filled", "raised", "raised filled", "etched"}) {
            for (const char* painter :
                 {"plain", "moved", "scaled", "antialiased", "high density"}) {
                QTest::newRow(qPrintable(QString("%1, %2").arg(edge, painter)))
                    << QString(edge) << QString(painter);
            }
        }
    }

    void SameAsQt() {
        QFETCH(QString, edge);
        QFETCH(QString, painter);
        // Static, because the drawings below keep only a pointer to it. Without "filled" the
        // pointer is null, and the inside must keep the marked background.
        static const QBrush field(QColor(250, 240, 230));
        const QBrush* fill = edge.endsWith("filled") ? &field : nullptr;
        Draw ours;
        Draw qts;
        if (edge.startsWith("sunken")) {
            ours = [fill](QPainter& p, const QRect& r, const QPalette& palette) {
                cartivo::ui::DrawSunkenPanel(p, r, palette, fill);
            };
            qts = [fill](QPainter& p, const QRect& r, const QPalette& palette) {
                qDrawWinPanel(&p, r, palette, true, fill);
            };
        } else if (edge.startsWith("raised")) {
            ours = [fill](QPainter& p, const QRect& r, const QPalette& palette) {
                cartivo::ui::DrawRaisedPanel(p, r, palette, fill);
            };
            qts = [fill](QPainter& p, const QRect& r, const QPalette& palette) {
                qDrawWinPanel(&p, r, palette, false, fill);
            };
        } else {
            ours = [](QPainter& p, const QRect& r, const QPalette& palette) {
                cartivo::ui::DrawEtchedFrame(p, r, palette);
            };
            qts = [](QPainter& p, const QRect& r, const QPalette& palette) {
                qDrawShadeRect(&p, r, palette, true, 1, 0);
            };
        }
        // Stays as it is for "plain" and for "high density", which differs only in the image's
        // pixel ratio.
        std::function<void(QPainter&)> prepare = [](QPainter&) {};
        if (painter == "moved") {
            prepare = [](QPainter& p) { p.translate(3, 2); };
        } else if (painter == "scaled") {
            // At 1.5 the rectangle's left edge at 1 lands on 1.5, between two device pixels.
            prepare = [](QPainter& p) { p.scale(1.5, 1.5); };
        } else if (painter == "antialiased") {
            prepare = [](QPainter& p) { p.setRenderHint(QPainter::Antialiasing); };
        }
        const qreal ratio = painter == "high density" ? 2 : 1;
        // All 100 sizes from 0 by 0 to 9 by 9, so empty rectangles and those too small for
        // two-pixel edges on both sides are covered too.
        for (int width = 0; width <= 9; ++width) {
            for (int height = 0; height <= 9; ++height) {
                const QRect rect(1, 2, width, height);
                const QString difference = FirstDifference(Drawn(ours, rect, prepare, ratio),
                                                           Drawn(qts, rect, prepare, ratio));
                // A failure leaves the function, so each row reports just its first differing
                // size.
                QVERIFY2(
                    difference.isEmpty(),
                    qPrintable(QString("%1 by %2: %3").arg(width).arg(height).arg(difference)));
            }
        }
        // Starts at other coordinates than the small ones: scaled by 1.5, 2,1 becomes 3,1.5, so
        // here the top edge falls between pixels and the left one does not.
        const QRect large(2, 1, 41, 33);
        const QString difference =
            FirstDifference(Drawn(ours, large, prepare, ratio), Drawn(qts, large, prepare, ratio));
        QVERIFY2(difference.isEmpty(), qPrintable("41 by 33: " + difference));
    }
};

QTEST_MAIN(PeriodEdgesTest)
#include "period_edges_test.moc"
