// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "host/qt/qt_message_box.h"

using cartivo::host::QtMessageBoxPresenter;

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
        QTest::newRow("257 second default") << 257 << 2 << int(QMessageBox::NoIcon) << true;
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
        QCOMPARE(box->defaultButton() == box->button(QMessageBox::Cancel), cancelIsDefault);
    }

    void aNameThatIsNotUtf8IsShownByItsWindows1252Reading() {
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
        QTest::newRow("Escape on OK alone") << 16 << int(Qt::Key_Escape) << 1;
    }

    void returnsOkCancelAndEscape() {
        QFETCH(int, style);
        QFETCH(int, key);
        QFETCH(int, result);
        QTimer::singleShot(50, [key] {
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box);
            QTest::keyClick(box, Qt::Key(key));
        });
        QtMessageBoxPresenter presenter;
        QCOMPARE(presenter.Show("Question ?", style, "Ouch!"), result);
    }
};

QTEST_MAIN(MessageBoxTest)
#include "message_box_test.moc"
