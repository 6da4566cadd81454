// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <locale.h>

namespace cartivo::host {

// The C.UTF-8 character locale for this thread while the object lives, where the system has
// it; the locale before it comes back after.
class Utf8Locale {
public:
    Utf8Locale() : locale_(::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{})) {
        if (locale_)
            previous_ = ::uselocale(locale_);
    }
    ~Utf8Locale() {
        if (locale_) {
            ::uselocale(previous_);
            ::freelocale(locale_);
        }
    }
    Utf8Locale(const Utf8Locale&) = delete;
    Utf8Locale& operator=(const Utf8Locale&) = delete;

private:
    locale_t locale_;
    locale_t previous_ = LC_GLOBAL_LOCALE;
};

}  // namespace cartivo::host
