// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/text_box.h"

#include <limits>

#include "ui/shown_text.h"

namespace cartivo::ui {

TextBox::TextBox(QWidget* parent) : QLineEdit(parent) {
    setMaxLength(std::numeric_limits<int>::max());
}

void TextBox::Show(const QString& text) {
    setText(text);
    ShowFromStart();
}

void TextBox::ShowLauncherText(const std::string& text) {
    given_ = text;
    Show(ShownText(text));
}

std::string TextBox::LauncherText() const {
    const QString shown = text();
    return shown == ShownText(given_) ? given_ : shown.toStdString();
}

void TextBox::ShowFromStart() {
    const qsizetype length = text().size();
    if (hasSelectedText() && selectionLength() == length) {
        // Selected from the end back to the start, so the caret, and the view, are at the start.
        setSelection(static_cast<int>(length), -static_cast<int>(length));
    } else {
        setCursorPosition(0);
    }
}

void TextBox::dropEvent(QDropEvent* event) {
    QLineEdit::dropEvent(event);
    ShowFromStart();
}

}  // namespace cartivo::ui
