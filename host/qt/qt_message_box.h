// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMessageBox>
#include <memory>
#include <string>

#include "host/desktop.h"

namespace cartivo::host {

// Message boxes in the Windows styles, shown modally with Qt.
class QtMessageBoxPresenter final : public MessageBoxPresenter {
public:
    int Show(const std::string& text, int style, const std::string& title) override;

    // The box as Show would run it; the caller owns it.
    static std::unique_ptr<QMessageBox> Build(const std::string& text, int style,
                                              const std::string& title);
    static int ResultOf(const QMessageBox& box);
};

}  // namespace cartivo::host
