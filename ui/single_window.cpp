// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/single_window.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDataStream>
#include <QIODevice>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <memory>
#include <stdexcept>

#include "host/file_lock.h"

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

std::string RuntimeFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        throw std::runtime_error("Cartivo finds no runtime folder of yours (XDG_RUNTIME_DIR).");
    return folder.toStdString();
}

QByteArray HandOverMessage(const std::optional<std::string>& image) {
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << image.has_value() << QByteArray::fromStdString(image.value_or(std::string()));
    return message;
}

// One later start's connection, read as its bytes come.
struct Arrival {
    explicit Arrival(host::ChannelEnd connection) : connection(std::move(connection)) {}
    host::ChannelEnd connection;
    std::string received;
};

}  // namespace

SingleWindow::SingleWindow(const std::string& settingsIdentity, milliseconds answerTime)
    : settingsFile_(settingsIdentity), answerTime_(answerTime) {
    const QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(settingsIdentity),
                                                       QCryptographicHash::Sha256)
                                  .toHex()
                                  .left(32);
    const std::string base = RuntimeFolder() + "/cartivo-" + digest.toStdString();
    lockPath_ = base + ".lock";
    socketPath_ = base + ".socket";
}

// The listener goes before the lock, so the next first start finds no socket of ours; its
// notifier goes first, never watching a closed descriptor.
SingleWindow::~SingleWindow() {
    delete listenerNotifier_;
    listener_.reset();
}

SingleWindow::Outcome SingleWindow::ClaimOrHandOver(const std::optional<std::string>& image) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (std::unique_ptr<host::HostLock> lock = host::TryLockFile(lockPath_)) {
            lock_ = std::move(lock);
            listener_ = std::make_unique<host::ChannelListener>(socketPath_);
            listenerNotifier_ = new QSocketNotifier(static_cast<qintptr>(listener_->handle()),
                                                    QSocketNotifier::Read, this);
            connect(listenerNotifier_, &QSocketNotifier::activated, this,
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
    throw std::runtime_error("Another Cartivo runs on " + settingsFile_ +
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
    while (std::optional<host::ChannelEnd> connection = listener_->Accept())
        Receive(std::move(*connection));
}

void SingleWindow::Receive(host::ChannelEnd connection) {
    auto arrival = std::make_shared<Arrival>(std::move(connection));
    auto* notifier = new QSocketNotifier(static_cast<qintptr>(arrival->connection.handle()),
                                         QSocketNotifier::Read, this);
    auto readAll = [this, notifier, arrival] {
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
        // Done with this connection: it is whole, or the other end is gone or sends what no
        // start would.
        notifier->setEnabled(false);
        notifier->deleteLater();  // and with it this handler and the connection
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
    connect(notifier, &QSocketNotifier::activated, this, readAll);
    readAll();
}

}  // namespace cartivo::ui
