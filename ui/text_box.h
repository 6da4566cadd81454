// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>
#include <string>

namespace cartivo::ui {

// A text box of the period. It holds any length of text, where Qt would cut it at 32,767
// characters, and a text put into it whole, by the program or by a drop, is shown from its
// start with the caret there, as a Windows 95 edit box shows it; Qt would show its end.
// Typing leaves the caret where the user types.
class TextBox final : public QLineEdit {
    Q_OBJECT

public:
    explicit TextBox(QWidget* parent);

    // Replaces the whole text; shown from its start.
    void Show(const QString& text);
    // Replaces the whole text with one of the launcher's, shown as ShownText shows it.
    void ShowLauncherText(const std::string& text);
    // The text for the launcher: while the box still shows what ShowLauncherText put in, that
    // text byte for byte, so a native name that is not UTF-8 reaches a program as the very name
    // it is; otherwise what the box shows, in UTF-8.
    std::string LauncherText() const;
    // Scrolls back to the start of what the box holds, keeping a whole-text selection.
    void ShowFromStart();

protected:
    void dropEvent(QDropEvent* event) override;

private:
    std::string given_;
};

}  // namespace cartivo::ui
