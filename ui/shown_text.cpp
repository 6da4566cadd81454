// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shown_text.h"

#include "host/text_encoding.h"

namespace cartivo::ui {

QString ShownText(const std::string& text) {
    // Decoding comes first because fromStdString expects UTF-8: a lone byte 0xE9 becomes é.
    return QString::fromStdString(host::DecodeNames(text));
}

}  // namespace cartivo::ui
