// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/single_window.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <memory>
#include <stdexcept>

namespace cartivo::ui {

namespace {

// Enough to wait for a window that is busy (a Run unpacking, a box of its own) without a
// start that hangs for ever on one that is stuck.
constexpr int kAnswerMilliseconds = 30000;
constexpr int kConnectMilliseconds = 5000;
// A first start may hold the lock a moment before it listens, or end just as we ask it.
constexpr int kAttempts = 50;
constexpr unsigned long kRetryMilliseconds = 100;
constexpr char kTaken = 'k';

QString RuntimeFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        throw std::runtime_error("Cartivo finds no runtime folder of yours (XDG_RUNTIME_DIR).");
    return folder;
}

}  // namespace

SingleWindow::SingleWindow(const std::string& settingsIdentity) : settingsFile_(settingsIdentity) {
    const QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(settingsIdentity),
                                                       QCryptographicHash::Sha256)
                                  .toHex()
                                  .left(32);
    const QString base = RuntimeFolder() + "/cartivo-" + QString::fromLatin1(digest);
    lockPath_ = base + ".lock";
    socketPath_ = base + ".socket";
}

SingleWindow::~SingleWindow() {
    if (server_)
        server_->close();  // before the lock goes, so the next first start finds no socket
}

SingleWindow::Outcome SingleWindow::ClaimOrHandOver(const std::optional<std::string>& image) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        auto lock = std::make_unique<QLockFile>(lockPath_);
        // A held lock is never stale by age, only when its process is gone.
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            lock_ = std::move(lock);
            // A socket left by a killed first start is ours to replace: we hold the lock.
            QLocalServer::removeServer(socketPath_);
            server_ = new QLocalServer(this);
            server_->setSocketOptions(QLocalServer::UserAccessOption);
            if (!server_->listen(socketPath_)) {
                throw std::runtime_error("Cartivo cannot listen on " + socketPath_.toStdString() +
                                         ": " + server_->errorString().toStdString());
            }
            connect(server_, &QLocalServer::newConnection, this, [this] {
                while (QLocalSocket* socket = server_->nextPendingConnection())
                    Receive(socket);
            });
            return Outcome::FirstWindow;
        }
        if (lock->error() != QLockFile::LockFailedError) {
            const char* reason = lock->error() == QLockFile::PermissionError
                                     ? "permission denied"
                                     : "the file could not be written";
            throw std::runtime_error("Cartivo cannot make its lock file " +
                                     lockPath_.toStdString() + ": " + reason);
        }
        if (TryHandOver(image))
            return Outcome::HandedOver;
        QThread::msleep(kRetryMilliseconds);
    }
    throw std::runtime_error("Another Cartivo runs on " + settingsFile_ +
                             " but does not answer; quit it, or end it if it hangs.");
}

bool SingleWindow::TryHandOver(const std::optional<std::string>& image) const {
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(kConnectMilliseconds))
        return false;
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << image.has_value() << QByteArray::fromStdString(image.value_or(std::string()));
    socket.write(message);
    if (!socket.waitForBytesWritten(kConnectMilliseconds))
        return false;
    while (socket.bytesAvailable() == 0) {
        if (!socket.waitForReadyRead(kAnswerMilliseconds))
            return false;
    }
    char answer = 0;
    return socket.getChar(&answer) && answer == kTaken;
}

void SingleWindow::Receive(QLocalSocket* socket) {
    socket->setParent(this);
    auto buffer = std::make_shared<QByteArray>();
    auto readAll = [this, socket, buffer] {
        buffer->append(socket->readAll());
        QDataStream in(*buffer);
        bool hasImage = false;
        QByteArray image;
        in >> hasImage >> image;
        if (in.status() != QDataStream::Ok)
            return;  // not all of it yet
        socket->putChar(kTaken);
        socket->flush();
        socket->disconnectFromServer();
        // Answered first: a box the image brings up must not keep the other start waiting.
        std::optional<std::string> handed;
        if (hasImage)
            handed = image.toStdString();
        QTimer::singleShot(0, this, [this, handed] {
            if (receiver_)
                receiver_(handed);
        });
    };
    connect(socket, &QLocalSocket::readyRead, this, readAll);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (socket->bytesAvailable() > 0)
        readAll();
}

}  // namespace cartivo::ui
