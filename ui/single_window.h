// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/host.h"
#include "host/local_channel.h"

class QSocketNotifier;

namespace cartivo::ui {

// One window per settings file: two windows on one file would lose settings, since the last
// Quit wins. The first start holds a lock and listens on a local socket in the user's runtime
// folder, both named from the file's identity; a later start hands its image there and ends.
// The lock goes with the process however it ends, so a killed Cartivo blocks nobody.
class SingleWindow final : public QObject {
    Q_OBJECT

public:
    // Enough to wait for a window that is busy (a Run unpacking, a box of its own) without a
    // start that hangs for ever on one that is stuck.
    static constexpr std::chrono::milliseconds kAnswerTime{30000};

    explicit SingleWindow(const std::string& settingsIdentity,
                          std::chrono::milliseconds answerTime = kAnswerTime);
    ~SingleWindow() override;

    enum class Outcome { FirstWindow, HandedOver };
    // FirstWindow: this process keeps the window and now listens. HandedOver: a running one
    // took the image (if any) and came to the front. Throws std::runtime_error when neither
    // can be done.
    Outcome ClaimOrHandOver(const std::optional<std::string>& image);

    // Called on this thread for each later start's hand-over, with its image if it had one.
    void SetReceiver(std::function<void(const std::optional<std::string>&)> receiver) {
        receiver_ = std::move(receiver);
    }

    QString socketPath() const { return QString::fromStdString(socketPath_); }

private:
    enum class HandOver { Taken, NobodyListens, NoAnswer };
    HandOver TryHandOver(const std::optional<std::string>& image) const;
    void AcceptWaiting();
    void Receive(host::ChannelEnd connection);

    std::string settingsFile_;  // its real path, for messages
    std::chrono::milliseconds answerTime_;
    std::string lockPath_;
    std::string socketPath_;
    std::unique_ptr<host::HostLock> lock_;
    std::unique_ptr<host::ChannelListener> listener_;
    QSocketNotifier* listenerNotifier_ = nullptr;  // a child of this object
    std::function<void(const std::optional<std::string>&)> receiver_;
};

}  // namespace cartivo::ui
