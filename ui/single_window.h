// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/local_channel.h"
#include "host/locks.h"

namespace cartivo::ui {

class HostHandleWatch;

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
    // Later starts send their message at once; a connection that has not within this time is
    // none of theirs, and is dropped.
    static constexpr std::chrono::milliseconds kMessageTime{5000};
    // Connections read at a time; more are closed as they come, so that connections that
    // send nothing cannot use up the window's descriptors.
    static constexpr int kMostWaiting = 8;

    explicit SingleWindow(const std::string& settingsIdentity,
                          std::chrono::milliseconds answerTime = kAnswerTime);
    ~SingleWindow() override;

    enum class Outcome {
        // This process keeps the window and now listens.
        FirstWindow,
        // A running one took the image (if any) and came to the front.
        HandedOver,
        // No runtime folder that can hold the rule: none of the user's own, one whose path is
        // too long for a local socket, or one that cannot be written into. The window opens
        // without the rule, and problem() says why in one line.
        NoRuntimeFolder,
        // The lock or the socket cannot be used: the window opens without the rule, and
        // problem() names the file and why.
        Unguarded,
    };
    // Throws Application's ExplainedError when another start holds the settings file but
    // does not answer.
    Outcome ClaimOrHandOver(const std::optional<std::string>& image);
    // What stands in the way of the rule, after an outcome without it.
    const std::string& problem() const { return problem_; }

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
    std::string socketPath_;  // empty without a runtime folder of the user's own
    std::string problem_;
    std::unique_ptr<host::HostLock> lock_;
    std::unique_ptr<host::ChannelListener> listener_;
    HostHandleWatch* listenerNotifier_ = nullptr;  // a child of this object
    int waiting_ = 0;                              // connections being read
    std::function<void(const std::optional<std::string>&)> receiver_;
};

}  // namespace cartivo::ui
