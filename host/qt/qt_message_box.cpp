// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/qt/qt_message_box.h"

#include <QAbstractButton>
#include <QPushButton>

#include "host/text_encoding.h"

namespace cartivo::host {

namespace {

QMessageBox::Icon IconFor(int style) {
    switch (style & 0x70) {
        case 16:
            return QMessageBox::Critical;
        case 32:
            return QMessageBox::Question;
        case 48:
            return QMessageBox::Warning;
        case 64:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

}  // namespace

std::unique_ptr<QMessageBox> QtMessageBoxPresenter::Build(const std::string& text, int style,
                                                          const std::string& title) {
    auto box = std::make_unique<QMessageBox>();
    // A name that is not UTF-8 is shown by its Windows-1252 reading, as the windows show it.
    box->setWindowTitle(QString::fromStdString(DecodeNames(title)));
    QString shown = QString::fromStdString(DecodeNames(text));
    shown.replace(QChar('\r'), QChar('\n'));
    box->setTextFormat(Qt::PlainText);
    box->setText(shown);
    box->setIcon(IconFor(style));

    const bool withCancel = (style & 7) == box::OkCancel;
    QPushButton* ok = box->addButton(QMessageBox::Ok);
    QPushButton* cancel = withCancel ? box->addButton(QMessageBox::Cancel) : nullptr;
    const bool secondDefault = (style & 0x300) == box::SecondButtonDefault;
    box->setDefaultButton(secondDefault && cancel ? cancel : ok);
    box->setEscapeButton(cancel ? static_cast<QAbstractButton*>(cancel) : ok);
    return box;
}

int QtMessageBoxPresenter::ResultOf(const QMessageBox& box) {
    QAbstractButton* clicked = box.clickedButton();
    if (clicked && box.standardButton(clicked) == QMessageBox::Cancel)
        return box::PressedCancel;
    if (!clicked && box.escapeButton() &&
        box.standardButton(box.escapeButton()) == QMessageBox::Cancel) {
        return box::PressedCancel;
    }
    return box::PressedOk;
}

int QtMessageBoxPresenter::Show(const std::string& text, int style, const std::string& title) {
    const std::unique_ptr<QMessageBox> box = Build(text, style, title);
    box->exec();
    return ResultOf(*box);
}

}  // namespace cartivo::host
