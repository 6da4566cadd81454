// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/single_window.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDataStream>
#include <QIODevice>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <memory>
#include <string>
#include <utility>

#include "host/file_lock.h"
#include "host/host_error.h"
#include "ui/application.h"
#include "ui/host_handle_watch.h"

namespace cartivo::ui {

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kConnectTime(5000);
// A first start may hold the lock a moment before it listens, or end just as we ask it.
constexpr int kAttempts = 50;
constexpr unsigned long kRetryMilliseconds = 100;
constexpr char kTaken = 'k';
// An image path with room to spare; a start that sends more is not one of ours.
constexpr std::size_t kLongestMessage = 1 << 20;
// How long the listener looks away when no descriptor is left to take a connection with.
constexpr milliseconds kPauseAtLimit(500);

// Qt's runtime folder ($XDG_RUNTIME_DIR, else one in the temporary folder), when it is the
// user's alone: in a folder that somebody else made first, they could stand in for the window.
std::optional<std::string> OwnRuntimeFolder() {
    const std::string folder =
        QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation).toStdString();
    if (folder.empty() || !host::IsPrivateFolder(folder))
        return std::nullopt;
    return folder;
}

// Whether the lock or the socket failed for the runtime folder itself: it cannot be written
// into (read-only, full), or it has gone. Anything else stands at their names, for the user to
// see and remove.
bool IsFolderFailure(const host::HostError& error) {
    using host::HostErrorNumber;
    switch (error.number()) {
        case HostErrorNumber::PermissionDenied:
        case HostErrorNumber::DiskFull:
        case HostErrorNumber::FileNotFound:
        case HostErrorNumber::PathNotFound:
            return true;
        default:
            return false;
    }
}

QByteArray HandOverMessage(const std::optional<std::string>& image) {
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << image.has_value() << QByteArray::fromStdString(image.value_or(std::string()));
    return message;
}

// One later start's connection, read as its bytes come.
struct Arrival {
    explicit Arrival(host::ChannelEnd accepted) : connection(std::move(accepted)) {}
    host::ChannelEnd connection;
    std::string received;
    bool finished = false;
};

}  // namespace

SingleWindow::SingleWindow(const std::string& settingsIdentity, milliseconds answerTime)
    : settingsFile_(settingsIdentity), answerTime_(answerTime) {
    const std::optional<std::string> runtimeFolder = OwnRuntimeFolder();
    if (!runtimeFolder) {
        problem_ =
            "Cartivo finds no runtime folder of your own (XDG_RUNTIME_DIR), so it does "
            "not keep to one window per settings file.";
        return;
    }
    const QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(settingsIdentity),
                                                       QCryptographicHash::Sha256)
                                  .toHex()
                                  .left(32);
    const std::string base = *runtimeFolder + "/cartivo-" + digest.toStdString();
    const std::string socketPath = base + ".socket";
    // Known before anything is made there.
    if (socketPath.size() > host::LongestChannelPath()) {
        problem_ = "The runtime folder " + *runtimeFolder +
                   " has too long a path for a local socket (" + std::to_string(socketPath.size()) +
                   " bytes with the socket's name, " + std::to_string(host::LongestChannelPath()) +
                   " at most), so Cartivo does not keep to one window per settings file.";
        return;
    }
    lockPath_ = base + ".lock";
    socketPath_ = socketPath;
}

// The listener goes before the lock, so the next first start finds no socket of ours; its
// notifier goes first, never watching a closed descriptor.
SingleWindow::~SingleWindow() {
    delete listenerNotifier_;
    listener_.reset();
}

SingleWindow::Outcome SingleWindow::ClaimOrHandOver(const std::optional<std::string>& image) {
    if (socketPath_.empty())
        return Outcome::NoRuntimeFolder;
    try {
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            if (std::unique_ptr<host::HostLock> lock = host::TryLockFile(lockPath_)) {
                listener_ = std::make_unique<host::ChannelListener>(socketPath_);
                lock_ = std::move(lock);
                listenerNotifier_ = new HostHandleWatch(listener_->handle(), this);
                connect(listenerNotifier_, &HostHandleWatch::ready, this,
                        &SingleWindow::AcceptWaiting);
                return Outcome::FirstWindow;
            }
            switch (TryHandOver(image)) {
                case HandOver::Taken:
                    return Outcome::HandedOver;
                case HandOver::NoAnswer:
                    attempt = kAttempts;  // asking again would only wait as long once more
                    break;
                case HandOver::NobodyListens:
                    QThread::msleep(kRetryMilliseconds);
                    break;
            }
        }
    } catch (const host::HostError& error) {
        if (IsFolderFailure(error)) {
            problem_ = std::string(error.what()) +
                       ", so Cartivo does not keep to one window per settings file.";
            return Outcome::NoRuntimeFolder;
        }
        problem_ = std::string(error.what()) +
                   "\rCartivo opens its window without keeping to one window per settings file.";
        return Outcome::Unguarded;
    }
    throw ExplainedError("Another Cartivo runs on " + settingsFile_ +
                         " but does not answer; quit it, or end it if it hangs.");
}

SingleWindow::HandOver SingleWindow::TryHandOver(const std::optional<std::string>& image) const {
    std::optional<host::ChannelEnd> connection = host::ConnectToChannel(socketPath_, kConnectTime);
    if (!connection)
        return HandOver::NobodyListens;
    const QByteArray message = HandOverMessage(image);
    if (!connection->WriteAll(std::string_view(message.constData(), message.size()), kConnectTime))
        return HandOver::NobodyListens;
    std::string answer;
    while (answer.empty()) {
        if (!connection->WaitReadable(answerTime_))
            return HandOver::NoAnswer;
        if (!connection->ReadAvailable(answer, 1) && answer.empty())
            return HandOver::NobodyListens;  // it ended as we asked
    }
    return answer.front() == kTaken ? HandOver::Taken : HandOver::NobodyListens;
}

void SingleWindow::AcceptWaiting() {
    while (std::optional<host::ChannelEnd> connection = listener_->Accept()) {
        if (waiting_ < kMostWaiting)
            Receive(std::move(*connection));
        // else closed as it goes: a start of ours tries again.
    }
    if (listener_->atLimit()) {
        // The connections that wait keep the socket readable; asking at once again would spin.
        listenerNotifier_->setEnabled(false);
        QTimer::singleShot(kPauseAtLimit, listenerNotifier_,
                           [notifier = listenerNotifier_] { notifier->setEnabled(true); });
    }
}

void SingleWindow::Receive(host::ChannelEnd connection) {
    auto arrival = std::make_shared<Arrival>(std::move(connection));
    auto* notifier = new HostHandleWatch(arrival->connection.handle(), this);
    ++waiting_;
    // Done with this connection: its message is whole, or the other end is gone, sends what
    // no start would, or has been silent for too long.
    auto finish = [this, notifier, arrival] {
        if (std::exchange(arrival->finished, true))
            return;
        --waiting_;
        notifier->setEnabled(false);
        notifier->deleteLater();  // and with it the handlers and the connection
    };
    auto readAll = [this, arrival, finish] {
        const bool open = arrival->connection.ReadAvailable(
            arrival->received, kLongestMessage + 1 - arrival->received.size());
        QDataStream in(QByteArray::fromRawData(arrival->received.data(),
                                               static_cast<qsizetype>(arrival->received.size())));
        bool hasImage = false;
        QByteArray image;
        in >> hasImage >> image;
        const bool whole = in.status() == QDataStream::Ok;
        if (!whole && open && arrival->received.size() <= kLongestMessage)
            return;  // not all of it yet
        finish();
        if (!whole)
            return;
        arrival->connection.WriteAll(std::string_view(&kTaken, 1), kConnectTime);
        // Answered first: a box the image brings up must not keep the other start waiting.
        std::optional<std::string> handed;
        if (hasImage)
            handed = image.toStdString();
        QTimer::singleShot(0, this, [this, handed] {
            if (receiver_)
                receiver_(handed);
        });
    };
    connect(notifier, &HostHandleWatch::ready, this, readAll);
    // A child of the notifier, so that the connection it holds goes with it.
    auto* silence = new QTimer(notifier);
    silence->setSingleShot(true);
    connect(silence, &QTimer::timeout, this, finish);
    silence->start(kMessageTime);
    readAll();
}

}  // namespace cartivo::ui
