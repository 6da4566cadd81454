// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "host/host_error.h"
#include "tests/support/scripted_message_box.h"
#include "tests/support/temp_prefix.h"
#include "ui/application.h"
#include "ui/single_window.h"

namespace cartivo::ui {
namespace {

// Throws whatever it was told to when it gets a user event.
class Thrower final : public QObject {
public:
    // Has to be set before a user event arrives, since calling an empty std::function would throw
    // std::bad_function_call in place of the wanted exception.
    std::function<void()> action;

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) {
            // When the action throws, the exception leaves event() here and the return is not
            // reached; an action that returns marks the event as handled.
            action();
            return true;
        }
        return QObject::event(event);
    }
};

class ApplicationTest final : public QObject {
    Q_OBJECT

public:
    // Keeps only a reference, so the application has to outlive the test object; main declares it
    // first for that.
    explicit ApplicationTest(Application& application) : application_(application) {}

private slots:
    void AnErrorFromAnEventHandlerIsShownAndTheProgramGoesOn() {
        test::ScriptedMessageBox boxes;
        application_.SetMessageBoxPresenter(&boxes);
        Thrower thrower;
        const std::function<void()> throws[] = {
            [] { throw std::bad_alloc(); },
            [] { throw std::runtime_error("the list went wrong"); },
            [] {
                throw host::HostError(host::HostErrorNumber::DeviceIoError,
                                      "Cannot read C:\\X.INI: Input/output error");
            },
            [] { throw 42; },
        };
        for (const auto& action : throws) {
            thrower.action = action;
            // The event queue takes ownership of a posted event and deletes it, so it is made with
            // new. Processing events inside the loop delivers it before the next round replaces
            // the action.
            QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
            QCoreApplication::processEvents();
        }
        // One box for each throw, in the order of the array: index 0 belongs to bad_alloc and
        // index 3 to the thrown int.
        QCOMPARE(boxes.shown.size(), std::size_t{4});
        // The wording of bad_alloc's what() is up to the standard library, so only the opening is
        // compared.
        QVERIFY(boxes.shown[0].text.starts_with("Cartivo met an unexpected error:\r"));
        QVERIFY(boxes.shown[1].text.ends_with("\rthe list went wrong"));
        // A HostError's message is the whole text, without the opening about an unexpected error,
        // so it is compared in full.
        QCOMPARE(boxes.shown[2].text, std::string("Cannot read C:\\X.INI: Input/output error"));
        QVERIFY(boxes.shown[3].text.find("unknown kind") != std::string::npos);
        for (const test::ShownBox& box : boxes.shown) {
            QCOMPARE(box.style, host::box::StopIcon);
            QCOMPARE(box.title, std::string("Cartivo"));
        }

        bool ranAfter = false;
        // A zero timer fires only from the event loop, so its running shows that events are still
        // delivered after the exceptions.
        QTimer::singleShot(0, [&] { ranAfter = true; });
        QTRY_VERIFY(ranAfter);
        application_.SetMessageBoxPresenter(nullptr);
    }

    // A later start whose running window does not answer says so as it is, not as an error
    // nobody foresaw.
    void AStartWhoseWindowDoesNotAnswerSaysWhatHappened() {
        const test::TempPrefix runtime;
        qputenv("XDG_RUNTIME_DIR", runtime.path().string().c_str());
        const std::string settings = "/home/user/SEGA/Cartivo.ini";
        SingleWindow first(settings);
        // The first claim has to win, or the later start would find no window to wait for.
        QCOMPARE(first.ClaimOrHandOver(std::nullopt), SingleWindow::Outcome::FirstWindow);
        test::ScriptedMessageBox boxes;
        application_.SetMessageBoxPresenter(&boxes);
        try {
            // This event loop does not run: the first window is busy with something else.
            SingleWindow later(settings, std::chrono::milliseconds(300));
            // Has to leave by an exception: any outcome it returned would lead to QFAIL.
            later.ClaimOrHandOver("/roms/a.bin");
            QFAIL("the later start was taken by a window that never answered");
        } catch (...) {
            application_.ShowCurrentException();
        }
        application_.SetMessageBoxPresenter(nullptr);
        QCOMPARE(boxes.shown.size(), std::size_t{1});
        QCOMPARE(boxes.shown[0].text, "Another Cartivo runs on " + settings +
                                          " but does not answer; quit it, or end it if it hangs.");
        QCOMPARE(boxes.shown[0].title, std::string("Cartivo"));
    }

private:
    Application& application_;
};

}  // namespace
}  // namespace cartivo::ui

int main(int argc, char** argv) {
    cartivo::ui::Application application(argc, argv);
    cartivo::ui::ApplicationTest test(application);
    return QTest::qExec(&test, argc, argv);
}

#include "application_test.moc"
