// SPDX-License-Identifier: GPL-3.0-or-later
// The period's pixels on the controls as they are drawn: sunken edges, the picture's border,
// the scroll bar arrows, the black ring of the focused and the default button, and message
// boxes the same whatever access keys a desktop theme writes into their buttons.
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QtTest>
#include <filesystem>
#include <memory>
#include <set>
#include <utility>

#include "host/qt/qt_message_box.h"
#include "tests/support/test_fonts.h"
#include "tests/ui/window_rig.h"
#include "ui/embedded_image.h"
#include "ui/file_selector.h"
#include "ui/keys_help.h"
#include "ui/main_window.h"
#include "ui/period_look.h"

namespace fs = std::filesystem;

namespace {

const QColor kBlack(0, 0, 0);
const QColor kDark(128, 128, 128);
const QColor kLightGrey(223, 223, 223);
const QColor kWhite(255, 255, 255);

// The window's rig, shown and active.
struct Rig : cartivo::test::WindowRig {
    Rig() {
        fs::create_directories(prefix.driveC() / "EMU");
        active = ShowActive();
    }
    bool active = false;
};

QString Describe(const QColor& colour) {
    return QString("%1,%2,%3").arg(colour.red()).arg(colour.green()).arg(colour.blue());
}

// Every pixel of a line of the image, from one point to another along a row or a column.
void ExpectLine(const QImage& image, QPoint from, QPoint to, const QColor& colour,
                const QString& what) {
    const QPoint step(from.x() == to.x() ? 0 : 1, from.y() == to.y() ? 0 : 1);
    for (QPoint at = from;; at += step) {
        const QColor seen = image.pixelColor(at);
        QVERIFY2(seen == colour, qPrintable(QString("%1 at %2,%3 is %4, not %5")
                                                .arg(what)
                                                .arg(at.x())
                                                .arg(at.y())
                                                .arg(Describe(seen), Describe(colour))));
        if (at == to)
            break;
    }
}

// The sunken edge of the period's boxes: dark grey then black above and left, white then
// light grey below and right.
void ExpectSunkenEdge(QWidget* box, const QString& what) {
    const QImage image = box->grab().toImage();
    const int right = image.width() - 1;
    const int bottom = image.height() - 1;
    ExpectLine(image, {0, 0}, {right - 1, 0}, kDark, what + ": outer top");
    ExpectLine(image, {0, 0}, {0, bottom - 1}, kDark, what + ": outer left");
    ExpectLine(image, {1, 1}, {right - 2, 1}, kBlack, what + ": inner top");
    ExpectLine(image, {1, 1}, {1, bottom - 2}, kBlack, what + ": inner left");
    ExpectLine(image, {0, bottom}, {right, bottom}, kWhite, what + ": outer bottom");
    ExpectLine(image, {right, 0}, {right, bottom}, kWhite, what + ": outer right");
    ExpectLine(image, {1, bottom - 1}, {right - 1, bottom - 1}, kLightGrey,
               what + ": inner bottom");
    ExpectLine(image, {right - 1, 1}, {right - 1, bottom - 1}, kLightGrey, what + ": inner right");
}

// The black pixels of part of an image, as points from that part's top left corner.
std::set<std::pair<int, int>> BlackIn(const QImage& image, const QRect& part) {
    std::set<std::pair<int, int>> black;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        for (int x = part.left(); x <= part.right(); ++x) {
            if (image.pixelColor(x, y) == kBlack)
                black.insert({x - part.left(), y - part.top()});
        }
    }
    return black;
}

// The black ring of a button with the focus or a box's default button, then the raised edge
// inside it.
void ExpectRinged(QPushButton* button, const QString& what) {
    const QImage image = button->grab().toImage();
    const int right = image.width() - 1;
    const int bottom = image.height() - 1;
    ExpectLine(image, {0, 0}, {right, 0}, kBlack, what + ": ring top");
    ExpectLine(image, {0, bottom}, {right, bottom}, kBlack, what + ": ring bottom");
    ExpectLine(image, {0, 0}, {0, bottom}, kBlack, what + ": ring left");
    ExpectLine(image, {right, 0}, {right, bottom}, kBlack, what + ": ring right");
    ExpectLine(image, {1, 1}, {right - 2, 1}, kWhite, what + ": outer top edge");
    ExpectLine(image, {2, 2}, {right - 3, 2}, kLightGrey, what + ": inner top edge");
    ExpectLine(image, {1, bottom - 1}, {right - 1, bottom - 1}, kBlack, what + ": outer bottom");
    ExpectLine(image, {2, bottom - 2}, {right - 2, bottom - 2}, kDark, what + ": inner bottom");
}

}  // namespace

class PeriodPixelsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        cartivo::test::AddPlatformFonts();
        cartivo::ui::ApplyPeriodLook(*qApp);
    }

    void sunkenBoxesHaveALightGreyInnerEdgeBelowAndRight() {
        Rig rig;
        ExpectSunkenEdge(rig.Find<QWidget>("Text1"), "Text1");
        ExpectSunkenEdge(rig.Find<QWidget>("Text4"), "Text4");
        rig.window.ShowCartridgeSelector();
        rig.window.ShowEmulatorSelector();
        for (cartivo::ui::FileSelector* selector :
             {rig.window.gameFileSelector(), rig.window.exeFileSelector()}) {
            QVERIFY(QTest::qWaitForWindowExposed(selector));
            for (const char* name : {"Dir1", "File1", "text1"}) {
                ExpectSunkenEdge(selector->findChild<QWidget*>(name),
                                 selector->objectName() + " " + name);
            }
        }
    }

    // A frame around a group of controls is cut into the window: a dark grey line with a white
    // one below and right of it, seen here along its bottom and its right side.
    void groupFramesAreEtched() {
        Rig rig;
        for (const char* name : {"Frame5", "Frame8"}) {
            const QImage image = rig.Find<QWidget>(name)->grab().toImage();
            const int right = image.width() - 1;
            const int bottom = image.height() - 1;
            const int middle = image.height() / 2;
            ExpectLine(image, {0, bottom}, {right, bottom}, kWhite, QString(name) + ": bottom");
            ExpectLine(image, {0, bottom - 1}, {right - 1, bottom - 1}, kDark,
                       QString(name) + ": bottom line");
            ExpectLine(image, {right, middle}, {right, bottom}, kWhite, QString(name) + ": right");
            ExpectLine(image, {right - 1, middle}, {right - 1, bottom - 1}, kDark,
                       QString(name) + ": right line");
            ExpectLine(image, {1, middle}, {1, bottom - 2}, kWhite,
                       QString(name) + ": left line's light side");
        }
    }

    void thePictureHasTheTwoToneSunkenEdge() {
        Rig rig;
        ExpectSunkenEdge(rig.Find<QLabel>("Picture1"), "Picture1");
    }

    // Built into the program, the banner and the icon are their artwork pixel for pixel, and
    // the banner is drawn so inside the picture's edge.
    void theBannerAndTheIconAreTheirArtwork() {
        const QString artwork = QStringLiteral(CARTIVO_SOURCE_DIR "/ui/resources/");
        const QImage banner = QImage(artwork + "banner.bmp").convertToFormat(QImage::Format_RGB32);
        const QImage icon = QImage(artwork + "cartivo.bmp").convertToFormat(QImage::Format_RGB32);
        QVERIFY(!banner.isNull() && !icon.isNull());
        QCOMPARE(cartivo::ui::PixmapOf(cartivo::ui::kBannerImage)
                     .toImage()
                     .convertToFormat(QImage::Format_RGB32),
                 banner);
        QCOMPARE(cartivo::ui::PixmapOf(cartivo::ui::kWindowIconImage)
                     .toImage()
                     .convertToFormat(QImage::Format_RGB32),
                 icon);

        Rig rig;
        auto* picture = rig.Find<QLabel>("Picture1");
        const QImage drawn = picture->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(drawn.copy(2, 2, banner.width(), banner.height()), banner);
    }

    void theFrameBarsArrowsAreSymmetricSevenRowTriangles() {
        Rig rig;
        auto* bar = rig.Find<QScrollBar>("Frame");
        const QImage image = bar->grab().toImage();
        // Each arrow button is a pixel narrower than the bar is high.
        const int button = image.height() - 1;
        const auto left = BlackIn(image, QRect(0, 1, button - 1, image.height() - 3));
        const auto right =
            BlackIn(image, QRect(image.width() - button, 1, button - 1, image.height() - 3));
        QCOMPARE(left.size(), std::size_t(16));  // 1 + 2 + 3 + 4 + 3 + 2 + 1
        std::set<int> rows;
        for (const auto& [x, y] : left)
            rows.insert(y);
        QCOMPARE(rows.size(), std::size_t(7));
        QCOMPARE(*rows.rbegin() - *rows.begin(), 6);
        for (const auto& [x, y] : left) {
            // Symmetric about its middle row, as deep above it as below.
            QVERIFY(left.count({x, 2 * *rows.begin() + 6 - y}));
        }
        // The right arrow is the left one mirrored within its own button.
        std::set<std::pair<int, int>> mirrored;
        for (const auto& [x, y] : right)
            mirrored.insert({button - 1 - x, y});
        QCOMPARE(mirrored, left);
    }

    void theFocusedButtonIsRingedInBlack() {
        Rig rig;
        QVERIFY(rig.active);
        auto* quit = rig.Find<QPushButton>("Quit");
        auto* run = rig.Find<QPushButton>("Run");
        quit->setFocus();
        ExpectRinged(quit, "the focused Quit");
        const QImage plain = run->grab().toImage();
        QCOMPARE(plain.pixelColor(0, 0), kWhite);
        QCOMPARE(plain.pixelColor(plain.width() - 1, plain.height() - 1), kBlack);
        QCOMPARE(plain.pixelColor(plain.width() - 2, plain.height() - 2), kDark);

        // Pressed: the ring, then one dark grey line around the face.
        auto* keys = rig.Find<QPushButton>("Command1");
        keys->setFocus();
        QTest::keyPress(keys, Qt::Key_Space);
        QVERIFY(keys->isDown());
        const QImage pressed = keys->grab().toImage();
        QTest::keyPress(keys, Qt::Key_Escape);  // lets go without pressing it
        QVERIFY(!keys->isDown());
        QCOMPARE(pressed.pixelColor(0, 0), kBlack);
        QCOMPARE(pressed.pixelColor(1, 1), kDark);
        QCOMPARE(pressed.pixelColor(pressed.width() - 2, pressed.height() - 2), kDark);
        QCOMPARE(pressed.pixelColor(2, 2), QColor(192, 192, 192));
    }

    void aMessageBoxsDefaultButtonIsRingedInBlack() {
        const auto box = cartivo::host::QtMessageBoxPresenter::Build(
            cartivo::ui::KeysHelpText(), cartivo::ui::kKeysHelpStyle, "Keys");
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        auto* ok = qobject_cast<QPushButton*>(box->button(QMessageBox::Ok));
        QVERIFY(ok && ok->isDefault());
        ExpectRinged(ok, "the box's OK");
    }

    void messageBoxesLookTheSameWhateverTheDesktopTheme() {
        const auto box = cartivo::host::QtMessageBoxPresenter::Build(
            "Cartivo.ini not found !", cartivo::host::box::OkCancel, "Ouch!");
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        QAbstractButton* cancel = box->button(QMessageBox::Cancel);
        QCOMPARE(ok->text(), QString("OK"));
        const QImage plain = box->grab().toImage();
        // The texts a GTK desktop theme gives the standard buttons, with access keys.
        ok->setText("&OK");
        cancel->setText("&Cancel");
        const QImage themed = box->grab().toImage();
        QVERIFY2(plain == themed, "an access key shows in the box's buttons");

        QStyle* style = QApplication::style();
        QCOMPARE(style->styleHint(QStyle::SH_DialogButtonLayout, nullptr, box.get()),
                 int(QDialogButtonBox::WinLayout));
        QCOMPARE(style->styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons, nullptr, box.get()),
                 0);
        QVERIFY(ok->icon().isNull() && cancel->icon().isNull());
        QVERIFY(ok->geometry().left() < cancel->geometry().left());  // OK first, as Windows has it
    }

    void aBoxsSelectableTextLooksAsPlainText() {
        const auto box = cartivo::host::QtMessageBoxPresenter::Build(
            "GENEM.EXE not found at:\rC:\\SEGA\\GENESIS\\GENEM.EXE\rEnter the good path in "
            "Genesis Cartivo !",
            cartivo::host::box::StopIcon, "Check your config !");
        QVERIFY(box->textInteractionFlags() & Qt::TextSelectableByMouse);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        const QImage selectable = box->grab().toImage();
        box->setTextInteractionFlags(Qt::NoTextInteraction);
        QApplication::processEvents();
        QCOMPARE(box->grab().toImage(), selectable);
    }
};

QTEST_MAIN(PeriodPixelsTest)
#include "period_pixels_test.moc"
