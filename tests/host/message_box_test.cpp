// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "host/qt/qt_message_box.h"

using cartivo::host::QtMessageBoxPresenter;

// Checks how a numeric style, a text and a title become a Qt message box, what a keypress on it
// returns, and what Ctrl+C puts on the clipboard. Qt Test runs each slot ending in _data first,
// then the slot of the same name once per row, where QFETCH reads the columns by name. Cases that
// only look at a box take it from Build and leave it closed; those that need a running modal box
// queue a timer first, since the call that shows the box blocks until it closes. The copy cases
// share the system clipboard, so each puts a known text there before pressing the keys.
class MessageBoxTest : public QObject {
    Q_OBJECT

private slots:
    void stylesGiveTheirButtonsIconsAndDefaults_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("icon");
        QTest::addColumn<bool>("cancelIsDefault");
        QTest::newRow("0 OK") << 0 << 1 << int(QMessageBox::NoIcon) << false;
        QTest::newRow("1 OK Cancel") << 1 << 2 << int(QMessageBox::NoIcon) << false;
        QTest::newRow("16 stop") << 16 << 1 << int(QMessageBox::Critical) << false;
        QTest::newRow("64 information") << 64 << 1 << int(QMessageBox::Information) << false;
        QTest::newRow("17 OK Cancel stop") << 17 << 2 << int(QMessageBox::Critical) << false;
        // 257 is 256 + 1: the 1 gives OK and Cancel, the 256 moves the default to the second
        // button.
        QTest::newRow("257 second default") << 257 << 2 << int(QMessageBox::NoIcon) << true;
        // 320 is 256 + 64: the second button is asked for as default, but there is only OK, so
        // Cancel cannot be it.
        QTest::newRow("320 keys box") << 320 << 1 << int(QMessageBox::Information) << false;
    }

    void stylesGiveTheirButtonsIconsAndDefaults() {
        QFETCH(int, style);
        QFETCH(int, buttons);
        QFETCH(int, icon);
        QFETCH(bool, cancelIsDefault);
        const auto box = QtMessageBoxPresenter::Build("one\rtwo", style, "Title !");
        QCOMPARE(box->buttons().size(), buttons);
        QCOMPARE(int(box->icon()), icon);
        QCOMPARE(box->windowTitle(), QString("Title !"));
        QCOMPARE(box->text(), QString("one\ntwo"));
        // With OK alone, button(Cancel) is null, so the false expected there also demands that
        // some default button is set.
        QCOMPARE(box->defaultButton() == box->button(QMessageBox::Cancel), cancelIsDefault);
    }

    void aNameThatIsNotUtf8IsShownByItsWindows1252Reading() {
        // The byte E9 would open a three-byte sequence in UTF-8, but a plain letter or dot follows
        // it, so the text is not valid UTF-8. In Windows-1252 it is U+00E9, which is C3 A9 in the
        // expected text.
        const auto box = QtMessageBoxPresenter::Build(
            "Cannot open D:\\R\xE9tro\\caf\xE9.bin\rNo such file", 16, "Run");
        QCOMPARE(box->text(), QString::fromUtf8("Cannot open D:\\R\xC3\xA9tro\\caf\xC3\xA9.bin\n"
                                                "No such file"));
    }

    void returnsOkCancelAndEscape_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("Enter on OK and Cancel") << 1 << int(Qt::Key_Return) << 1;
        QTest::newRow("Escape on OK and Cancel") << 1 << int(Qt::Key_Escape) << 2;
        QTest::newRow("Enter with Cancel default") << 257 << int(Qt::Key_Return) << 2;
        // With no Cancel to stand for, Escape gives the result of OK, 1 and not 2.
        QTest::newRow("Escape on OK alone") << 16 << int(Qt::Key_Escape) << 1;
    }

    void returnsOkCancelAndEscape() {
        QFETCH(int, style);
        QFETCH(int, key);
        QFETCH(int, result);
        // Queued before Show, whose own event loop fires it; after Show it would come too late to
        // press anything.
        QTimer::singleShot(50, [key] {
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box);
            QTest::keyClick(box, Qt::Key(key));
        });
        QtMessageBoxPresenter presenter;
        QCOMPARE(presenter.Show("Question ?", style, "Ouch!"), result);
    }

    // As Windows copies a box: dashes, the title, dashes, the text, dashes, the buttons each
    // followed by three blanks, dashes; whatever has the focus, the text's label too.
    void ctrlCCopiesTheBoxAsWindowsDoes_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("buttonCaption");
        QTest::addColumn<bool>("onTheText");
        QTest::addColumn<QString>("copied");
        const QString line = "---------------------------\n";
        // The part every row shares, down to the dashes above the buttons. The carriage returns of
        // the text given to Build are line feeds here.
        const QString head = line + "Cartivo\n" + line +
                             "No drive of Cartivo reaches /tmp/a b/game.bin.\n" +
                             "Add a drive for its folder, for instance:\n" +
                             "ln -s '/tmp/a b' /p/dosdevices/d:\n" + line;
        QTest::newRow("stop box, OK") << 16 << QString() << false << head + "OK   \n" + line;
        QTest::newRow("OK and Cancel")
            << 257 << QString() << false << head + "OK   Cancel   \n" + line;
        QTest::newRow("the text clicked first")
            << 17 << QString() << true << head + "OK   Cancel   \n" + line;
        // A GTK desktop theme gives the standard buttons access keys, which Windows leaves out.
        QTest::newRow("access keys") << 16 << QString("&OK") << false << head + "OK   \n" + line;
    }

    void ctrlCCopiesTheBoxAsWindowsDoes() {
        QFETCH(int, style);
        QFETCH(QString, buttonCaption);
        QFETCH(bool, onTheText);
        QFETCH(QString, copied);
        const auto box = QtMessageBoxPresenter::Build(
            "No drive of Cartivo reaches /tmp/a b/game.bin.\rAdd a drive for its folder, for "
            "instance:\rln -s '/tmp/a b' /p/dosdevices/d:",
            style, "Cartivo");
        // An empty caption in the row leaves the button as Build made it.
        if (!buttonCaption.isEmpty())
            box->button(QMessageBox::Ok)->setText(buttonCaption);
        QGuiApplication::clipboard()->setText("before");
        QString seen;
        // Capturing by reference holds because exec keeps this function's locals alive while the
        // timer fires.
        QTimer::singleShot(50, [&] {
            QWidget* shown = QApplication::activeModalWidget();
            QVERIFY(shown);
            if (onTheText) {
                auto* label = shown->findChild<QLabel*>("qt_msgbox_label");
                QVERIFY(label);
                // The click moves the focus from a button to the label, which has a Ctrl+C of its
                // own for selected text; the whole box must still be copied.
                QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(2, 2));
                QCOMPARE(QApplication::focusWidget(), label);
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
            seen = QGuiApplication::clipboard()->text();
            QVERIFY2(shown->isVisible(), "Ctrl+C closed the box");
            // Ends exec; the clipboard is read before this, while the box is still open.
            QTest::keyClick(shown, Qt::Key_Escape);
        });
        box->exec();
        QCOMPARE(seen, copied);
    }

    void aPartOfTheTextSelectedWithTheMouseIsCopiedAlone() {
        const auto box =
            QtMessageBoxPresenter::Build("ln -s /tmp/roms /p/dosdevices/d:", 16, "Cartivo");
        box->show();
        // The label's width and height, used for the drag below, are settled only once the window
        // is laid out and shown.
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        auto* label = box->findChild<QLabel*>("qt_msgbox_label");
        QVERIFY(label);
        QVERIFY(label->textInteractionFlags() & Qt::TextSelectableByMouse);
        const int y = label->height() / 2;
        QTest::mousePress(label, Qt::LeftButton, {}, QPoint(1, y));
        QTest::mouseMove(label, QPoint(label->width() - 1, y));
        QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(label->width() - 1, y));
        QVERIFY(label->hasSelectedText());
        const QString selected = label->selectedText();
        // How many characters the drag catches depends on the font, so any beginning of the text
        // will do. An empty selection would pass too, hence the check for one above.
        QVERIFY2(QString("ln -s /tmp/roms /p/dosdevices/d:").startsWith(selected),
                 qPrintable(selected));
        QGuiApplication::clipboard()->setText("before");
        QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
        // Only the selected characters, without the dashes, title and buttons of a whole copied
        // box.
        QCOMPARE(QGuiApplication::clipboard()->text(), selected);
    }
};

// Makes the QApplication that widgets and the clipboard need. The .moc included after it holds the
// meta-object code of a Q_OBJECT class declared in a .cpp, through which the slots are found.
QTEST_MAIN(MessageBoxTest)
#include "message_box_test.moc"
