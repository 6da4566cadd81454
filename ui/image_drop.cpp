// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/image_drop.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <optional>
#include <string>

#include "ui/handed_file.h"
#include "ui/main_window.h"

namespace cartivo::ui {

namespace {

// The local file's native name byte for byte: toLocalFile() reads the escapes as UTF-8, so a
// name that is not UTF-8 (%E9) would come out with U+FFFD in its place and name no file.
std::string LocalFileBytes(const QUrl& url) {
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

// The first address of the list: its lines that begin with '#' are comments.
std::optional<QUrl> FirstAddress(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return std::nullopt;
    for (const QByteArray& line : data->data("text/uri-list").split('\n')) {
        const QByteArray address = line.trimmed();
        if (!address.isEmpty() && !address.startsWith('#'))
            return QUrl::fromEncoded(address);
    }
    return std::nullopt;
}

std::optional<std::string> FirstLocalFile(const QMimeData* data) {
    std::optional<QUrl> first = FirstAddress(data);
    if (!first || !first->isLocalFile())
        return std::nullopt;
    // file://localhost/PATH is this machine's /PATH; a file on any other host is remote.
    if (first->host().compare("localhost", Qt::CaseInsensitive) == 0)
        first->setHost(QString());
    if (!first->host().isEmpty() || first->toLocalFile().isEmpty())
        return std::nullopt;
    return LocalFileBytes(*first);
}

}  // namespace

ImageDrop::ImageDrop(MainWindow& window, host::Host& host)
    : QObject(&window), window_(window), host_(host) {
    window.setAcceptDrops(true);
    window.installEventFilter(this);
    // The text boxes take drops of their own, text among them; here they take files only.
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (control->acceptDrops())
            control->installEventFilter(this);
    }
}

bool ImageDrop::eventFilter(QObject* watched, QEvent* event) {
    // A drag of text alone stays the text boxes' own, as typing is; files and addresses are
    // handled here wherever they are dropped.
    const bool carriesFiles = [event] {
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove:
            case QEvent::Drop: {
                const QMimeData* data = static_cast<QDropEvent*>(event)->mimeData();
                return data && data->hasUrls();
            }
            default:
                return false;
        }
    }();
    if (!carriesFiles && watched != &window_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (FirstLocalFile(drag->mimeData())) {
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
            } else {
                drag->ignore();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const std::optional<std::string> file = FirstLocalFile(drop->mimeData());
            if (!file) {
                drop->ignore();
                return true;
            }
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            // After the drop is answered: a box for a file on no drive must not keep the
            // program that dragged it waiting.
            QTimer::singleShot(0, this, [this, path = *file] {
                PutNativeFile(host_, window_, path, SlotForDroppedFile(path));
            });
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
    }
}

}  // namespace cartivo::ui
