// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/qt/qt_message_box.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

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

// A button's caption as it reads, without the "&" before its access key.
QString WithoutAccessKey(const QString& caption) {
    QString shown;
    for (qsizetype at = 0; at < caption.size(); ++at) {
        if (caption[at] == QChar('&') && at + 1 < caption.size())
            ++at;  // "&&" stands for one "&"
        shown += caption[at];
    }
    return shown;
}

// What Ctrl+C copies: the part of the text that the mouse selected, else the box as Windows
// copies it, its title, text and buttons, each between lines of dashes.
QString CopyOf(const QMessageBox& box) {
    const auto* label = box.findChild<const QLabel*>("qt_msgbox_label");
    if (label && label->hasSelectedText())
        return label->selectedText();
    const QString line = QStringLiteral("---------------------------\n");
    QString buttons;
    for (const QAbstractButton* button : box.buttons())
        buttons += WithoutAccessKey(button->text()) + QStringLiteral("   ");
    return line + box.windowTitle() + '\n' + line + box.text() + '\n' + line + buttons + '\n' +
           line;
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
    // A path or a command in the text can be selected and copied; the label looks the same.
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* copy = new QShortcut(QKeySequence::Copy, box.get());  // owned by the box
    copy->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(copy, &QShortcut::activated, box.get(), [shown = box.get()] {
        QGuiApplication::clipboard()->setText(CopyOf(*shown));
    });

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
