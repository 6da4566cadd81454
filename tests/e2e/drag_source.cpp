// SPDX-License-Identifier: GPL-3.0-or-later
// A window for the end-to-end tests that starts a drag of the files or addresses on its command
// line when the mouse is pressed on it, as a file manager does, or with --text TEXT of the text
// alone, as a terminal drags a selected path, and prints how the drop ended:
// "copy", "move", "link" or "ignored". It stays until it is ended, as a file manager does: the
// window dropped on may ask for the data after the drag has ended here.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

class DragSource final : public QWidget {
public:
    explicit DragSource(QList<QUrl> urls, QString text)
        : urls_(std::move(urls)), text_(std::move(text)) {}

protected:
    void mousePressEvent(QMouseEvent*) override {
        auto* drag = new QDrag(this);  // Qt owns it once exec has begun
        auto* mimeData = new QMimeData;
        if (urls_.isEmpty()) {
            mimeData->setText(text_);
        } else {
            mimeData->setUrls(urls_);
        }
        drag->setMimeData(mimeData);
        const Qt::DropAction action =
            drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
        const char* said = action == Qt::CopyAction   ? "copy"
                           : action == Qt::MoveAction ? "move"
                           : action == Qt::LinkAction ? "link"
                                                      : "ignored";
        std::printf("%s\n", said);
        std::fflush(stdout);
    }

private:
    QList<QUrl> urls_;
    QString text_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    QList<QUrl> urls;
    QString text;
    if (arguments.size() == 2 && arguments[0] == "--text") {
        text = arguments[1];
    } else {
        for (const QString& argument : arguments)
            urls.append(argument.contains("://") ? QUrl(argument) : QUrl::fromLocalFile(argument));
    }
    DragSource source(urls, text);
    source.setWindowTitle("Drag source");
    source.setGeometry(700, 500, 160, 120);
    source.show();
    return application.exec();
}
