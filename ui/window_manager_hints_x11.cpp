// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window_manager_hints.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QByteArray>
#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace cartivo::ui {

namespace {

// The Motif window manager hints, as window managers read them from _MOTIF_WM_HINTS.
constexpr std::uint32_t kHintsFunctions = 1u << 0;
constexpr std::uint32_t kHintsDecorations = 1u << 1;
constexpr std::uint32_t kFunctionMove = 1u << 2;
constexpr std::uint32_t kDecorationBorder = 1u << 1;
constexpr std::uint32_t kDecorationTitle = 1u << 3;

// WM_HINTS: nine numbers, the last the window group, present when its flag is set.
constexpr std::size_t kWmHintsLength = 9;
constexpr std::size_t kWmHintsGroup = 8;
constexpr std::uint32_t kWmHintsGroupFlag = 1u << 6;

// xcb hands out replies from malloc.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, FreeReply>;

struct X11Window {
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = 0;
    // Tests the connection alone, so the empty value that Find returns without X11 is false and
    // each caller stops before it sends a request.
    explicit operator bool() const { return connection != nullptr; }
};

// Qt's own connection; null on another window system.
xcb_connection_t* Connection() {
    // Both steps can give null: there may be no application object yet, or its platform may not be
    // X11.
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

X11Window Find(QWidget& widget) {
    xcb_connection_t* connection = Connection();
    if (!connection)
        return {};
    // winId() creates the native window if the widget has none yet, so hints can be written before
    // the window is first mapped.
    return {connection, static_cast<xcb_window_t>(widget.winId())};
}

xcb_atom_t Atom(xcb_connection_t* connection, std::string_view name) {
    // Waits for the server's answer. The false argument has the server create a name it does not
    // know yet, so XCB_ATOM_NONE comes back only when the request fails.
    const ReplyPointer<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, false, static_cast<std::uint16_t>(name.size()), name.data()),
        nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The property's 32-bit values; empty when it is not set.
std::vector<std::uint32_t> Read(const X11Window& target, xcb_atom_t property) {
    // The offset 0 and length 64 count 32-bit units, so at most 256 bytes are read.
    const ReplyPointer<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        target.connection,
        xcb_get_property(target.connection, false, target.window, property, XCB_ATOM_ANY, 0, 64),
        nullptr));
    if (!reply || reply->format != 32)
        return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The value's length is in bytes: 36 bytes make nine numbers.
    return std::vector<std::uint32_t>(
        values, values + xcb_get_property_value_length(reply.get()) / sizeof(std::uint32_t));
}

void Write(const X11Window& target, xcb_atom_t property, xcb_atom_t type,
           const std::uint32_t* values, std::size_t count) {
    // Replaces the whole property, so a caller that wants to keep what is there must read it first
    // and write it back merged.
    xcb_change_property(target.connection, XCB_PROP_MODE_REPLACE, target.window, property, type, 32,
                        static_cast<std::uint32_t>(count), values);
    xcb_flush(target.connection);
}

// Takes the window manager's WM_DELETE_WINDOW for a window that a modal box blocks.
class BlockedCloseFilter final : public QAbstractNativeEventFilter {
public:
    // The two atoms are looked up once here, so that filtering an event costs no round trip to the
    // server.
    BlockedCloseFilter(xcb_connection_t* connection, std::function<void(QWidget&)> asked)
        : protocols_(Atom(connection, "WM_PROTOCOLS")),
          deleteWindow_(Atom(connection, "WM_DELETE_WINDOW")),
          asked_(std::move(asked)) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks an event sent by another client, as a window manager's request is;
        // without the mask 0xA1 would not match XCB_CLIENT_MESSAGE, 0x21.
        if ((event->response_type & ~0x80) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* request = static_cast<const xcb_client_message_event_t*>(message);
        // WM_PROTOCOLS messages carry the protocol in their first number, so others that share the
        // type, such as a ping, go on to Qt.
        if (request->format != 32 || request->type != protocols_ ||
            request->data.data32[0] != deleteWindow_) {
            return false;
        }
        QWidget* window = QWidget::find(request->window);
        const QWidget* modal = QApplication::activeModalWidget();
        // The modal box's own close request passes through, since nothing is in its way, as do
        // requests for windows that are not this program's.
        if (!window || !window->isWindow() || !modal || modal == window)
            return false;
        asked_(*window);
        return true;  // taken: Qt would drop it
    }

private:
    xcb_atom_t protocols_;
    xcb_atom_t deleteWindow_;
    std::function<void(QWidget&)> asked_;
};

}  // namespace

void AskForTitleAndBorderOnly(QWidget& window) {
    const X11Window target = Find(window);
    if (!target)
        return;
    const xcb_atom_t hints = Atom(target.connection, "_MOTIF_WM_HINTS");
    // flags, functions, decorations, input mode, status
    const std::array<std::uint32_t, 5> value = {kHintsFunctions | kHintsDecorations, kFunctionMove,
                                                kDecorationBorder | kDecorationTitle, 0, 0};
    // This property's type is the same atom as its name. The numbers written are 3, 4, 10, 0, 0.
    Write(target, hints, hints, value.data(), value.size());
}

void LeaveTheProgramsGroup(QWidget& window) {
    const X11Window target = Find(window);
    if (!target)
        return;
    std::vector<std::uint32_t> hints = Read(target, XCB_ATOM_WM_HINTS);
    // An unset property reads as empty and becomes nine zeros; with no flag set for them, the
    // added fields count as absent.
    hints.resize(kWmHintsLength, 0);
    // Or-ing keeps the flags already set, and with them the fields they vouch for; from an empty
    // property the result is 64.
    hints[0] |= kWmHintsGroupFlag;
    // The window becomes the leader of its own group.
    hints[kWmHintsGroup] = target.window;
    Write(target, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, hints.data(), hints.size());
}

void KeepOffTheTaskBar(QWidget& window) {
    const X11Window target = Find(window);
    if (!target)
        return;
    const xcb_atom_t state = Atom(target.connection, "_NET_WM_STATE");
    std::vector<std::uint32_t> states = Read(target, state);
    for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const xcb_atom_t atom = Atom(target.connection, name);
        // States already set are kept, and a repeated call adds no duplicates.
        if (std::find(states.begin(), states.end(), atom) == states.end())
            states.push_back(atom);
    }
    Write(target, state, XCB_ATOM_ATOM, states.data(), states.size());
}

void ForgetTransientOwner(QWidget& window) {
    const X11Window target = Find(window);
    if (!target)
        return;
    xcb_delete_property(target.connection, target.window, XCB_ATOM_WM_TRANSIENT_FOR);
    xcb_flush(target.connection);
}

std::unique_ptr<QAbstractNativeEventFilter> WatchBlockedCloseRequests(
    std::function<void(QWidget&)> asked) {
    xcb_connection_t* connection = Connection();
    if (!connection)
        return nullptr;
    auto filter = std::make_unique<BlockedCloseFilter>(connection, std::move(asked));
    // The application keeps only a plain pointer, while the caller owns the filter; its base
    // class's destructor removes it from the application.
    qGuiApp->installNativeEventFilter(filter.get());
    return filter;
}

}  // namespace cartivo::ui
