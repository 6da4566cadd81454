// SPDX-License-Identifier: GPL-3.0-or-later
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

#include "ui/start_display.h"

namespace cartivo::ui {

namespace {

constexpr const char* kWithoutDisplay =
    "; to run without one, as a script may, set QT_QPA_PLATFORM=offscreen";

struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

}  // namespace

std::optional<std::string> StartDisplayShortfall() {
    // Qt's choice is then the user's, and a Wayland session's is Qt's.
    if (IsSet("QT_QPA_PLATFORM") || IsSet("WAYLAND_DISPLAY"))
        return std::nullopt;
    if (!IsSet("DISPLAY")) {
        return std::string(
                   "cannot start: no display was found (neither DISPLAY nor "
                   "WAYLAND_DISPLAY is set)") +
               kWithoutDisplay;
    }
    // Qt would open the X display itself, and abort when it cannot.
    const std::unique_ptr<xcb_connection_t, Disconnect> connection(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(connection.get()) == 0)
        return std::nullopt;
    return std::string("cannot start: no display was found at DISPLAY=") + std::getenv("DISPLAY") +
           " (it cannot be opened)" + kWithoutDisplay;
}

}  // namespace cartivo::ui
