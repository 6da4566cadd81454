// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/image_drop.h"

#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <type_traits>

#include "ui/handed_file.h"
#include "ui/main_window.h"

namespace cartivo::ui {

namespace {

// Where the system names files in UTF-16 (Windows), native path texts are UTF-8 and an address
// names its file as Qt reads it; where it names them in bytes, they are the bytes.
constexpr bool kNamesInUtf16 = std::is_same_v<std::filesystem::path::value_type, wchar_t>;

// The local file's native name: on a system that names files in bytes, byte for byte, since
// toLocalFile() reads the escapes as UTF-8, so a name that is not UTF-8 (%E9) would come out
// with U+FFFD in its place and name no file.
std::string LocalFileBytes(const QUrl& url) {
    if (kNamesInUtf16)
        return QDir::toNativeSeparators(url.toLocalFile()).toStdString();
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

// The file system's path of a native path text.
std::filesystem::path FileSystemPath(const std::string& native) {
    if (kNamesInUtf16)
        return QString::fromStdString(native).toStdWString();
    return native;
}

// The native path of a file:// address of this machine; nothing for any other address, nor
// for one without a full path (file:game.bin), which would be taken from wherever Cartivo is.
std::optional<std::string> LocalFileOf(QUrl address) {
    if (!address.isLocalFile() || !address.path().startsWith('/'))
        return std::nullopt;
    // file://localhost/PATH is this machine's /PATH; a file on any other host is remote.
    if (address.host().compare("localhost", Qt::CaseInsensitive) == 0)
        address.setHost(QString());
    if (!address.host().isEmpty() || address.toLocalFile().isEmpty())
        return std::nullopt;
    return LocalFileBytes(address);
}

// The first address of the list: its lines that begin with '#' are comments.
std::optional<QUrl> FirstAddress(const QMimeData* data) {
    for (const QByteArray& line : data->data("text/uri-list").split('\n')) {
        const QByteArray address = line.trimmed();
        if (!address.isEmpty() && !address.startsWith('#'))
            return QUrl::fromEncoded(address);
    }
    return std::nullopt;
}

// A text that is one absolute native path, or one file:// address, of a file that is there,
// as a terminal or an editor drags a path: that file. A line end after it, as a selected line
// carries, is no part of it. Any other text is none: text is never typed in by a drop.
std::optional<std::string> FileOfText(const QString& text) {
    QString line = text;
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty() || line.contains('\n') || line.contains('\r'))
        return std::nullopt;
    std::optional<std::string> path;
    if (std::filesystem::path(line.toStdWString()).is_absolute()) {
        path = line.toStdString();
    } else if (line.startsWith("file:", Qt::CaseInsensitive)) {
        path = LocalFileOf(QUrl::fromEncoded(line.toUtf8()));
    }
    // Checked here, as the drag goes: a text that names no file is refused like any text,
    // rather than taken and then said in a box.
    std::error_code error;
    if (!path || !std::filesystem::is_regular_file(FileSystemPath(*path), error))
        return std::nullopt;
    return path;
}

// The file a drop gives: the first address of a list of them, else the text's file.
std::optional<std::string> DroppedFile(const QMimeData* data) {
    if (!data)
        return std::nullopt;
    if (data->hasUrls()) {
        const std::optional<QUrl> first = FirstAddress(data);
        return first ? LocalFileOf(*first) : std::nullopt;
    }
    return data->hasText() ? FileOfText(data->text()) : std::nullopt;
}

}  // namespace

ImageDrop::ImageDrop(MainWindow& window, host::FileSystem& host)
    : QObject(&window), window_(window), host_(host) {
    window.setAcceptDrops(true);
    window.installEventFilter(this);
    // The text boxes would take dropped text as typed: every drop is handled here instead.
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (control->acceptDrops())
            control->installEventFilter(this);
    }
}

bool ImageDrop::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (DroppedFile(drag->mimeData())) {
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
            } else {
                drag->ignore();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const std::optional<std::string> file = DroppedFile(drop->mimeData());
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
