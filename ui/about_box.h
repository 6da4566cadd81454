#pragma once

#include <QWidget>

namespace cartivo::ui {

// "About...": the product's title and where its makers can be found.
class AboutBox final : public QWidget {
    Q_OBJECT

  public:
    explicit AboutBox(QWidget* owner);

    // Shows without waiting, where the user last left it.
    void ShowAbout();
    void AllowClose() { closable_ = true; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    bool shownBefore_ = false;
    bool closable_ = false;
};

}  // namespace cartivo::ui
