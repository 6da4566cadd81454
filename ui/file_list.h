#pragma once

#include <QListWidget>
#include <string>

#include "host.h"

namespace cartivo::ui {

// The files of one directory that match any part of a ";"-separated pattern, sorted.
class FileList final : public QListWidget {
    Q_OBJECT

public:
    FileList(host::Host& host, std::string pattern, QWidget* parent);

    std::string Path() const { return path_; }
    void SetPath(const std::string& path);
    const std::string& Pattern() const { return pattern_; }
    // The selected file's name without its directory; empty when none is selected.
    std::string FileName() const;

signals:
    void pathChanged();
    void fileClicked();
    void fileDoubleClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Fill();

    host::Host& host_;
    std::string pattern_;
    std::string path_;
};

}  // namespace cartivo::ui
