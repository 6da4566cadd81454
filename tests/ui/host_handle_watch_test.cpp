// SPDX-License-Identifier: GPL-3.0-or-later
// The event loop's watch on the host's handles, on the platform's own channel: a descriptor on
// Linux, an event on Windows (under Wine). It tells when something waits, and stops telling
// once all of it is taken, so that a window neither misses a later start nor spins.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <chrono>
#include <optional>
#include <string>

#include "host/local_channel.h"
#include "ui/host_handle_watch.h"

using namespace std::chrono_literals;
using cartivo::host::ChannelEnd;
using cartivo::host::ChannelListener;
using cartivo::host::ConnectToChannel;
using cartivo::ui::HostHandleWatch;

class HostHandleWatchTest : public QObject {
    Q_OBJECT

private slots:
    void AConnectionAndItsBytesAreToldAndNothingMore();
    void ADisabledWatchTellsNothingUntilEnabled();

private:
    std::string PathIn(const QTemporaryDir& folder) const {
        return folder.filePath("watched.socket").toStdString();
    }
};

void HostHandleWatchTest::AConnectionAndItsBytesAreToldAndNothingMore() {
    const QTemporaryDir folder;
    QVERIFY(folder.isValid());
    ChannelListener listener(PathIn(folder));
    HostHandleWatch listening(listener.handle(), nullptr);
    QSignalSpy connections(&listening, &HostHandleWatch::ready);
    std::optional<ChannelEnd> asker = ConnectToChannel(PathIn(folder), 1s);
    QVERIFY(asker);
    QTRY_VERIFY(connections.count() > 0);
    std::optional<ChannelEnd> answerer = listener.Accept();
    QVERIFY(answerer);

    HostHandleWatch reading(answerer->handle(), nullptr);
    QSignalSpy arrivals(&reading, &HostHandleWatch::ready);
    QVERIFY(asker->WriteAll("abc", 1s));
    QTRY_VERIFY(arrivals.count() > 0);
    std::string received;
    QVERIFY(answerer->ReadAvailable(received, 16));
    QCOMPARE(received, std::string("abc"));
    QTest::qWait(100);  // what was told before the bytes were taken
    arrivals.clear();
    QTest::qWait(300);
    QCOMPARE(arrivals.count(), 0);

    asker.reset();
    QTRY_VERIFY(arrivals.count() > 0);  // the other end went
    QVERIFY(!answerer->ReadAvailable(received, 16));
}

void HostHandleWatchTest::ADisabledWatchTellsNothingUntilEnabled() {
    const QTemporaryDir folder;
    QVERIFY(folder.isValid());
    ChannelListener listener(PathIn(folder));
    std::optional<ChannelEnd> asker = ConnectToChannel(PathIn(folder), 1s);
    QVERIFY(asker);
    std::optional<ChannelEnd> answerer;
    for (int i = 0; i < 500 && !answerer; ++i) {
        answerer = listener.Accept();
        if (!answerer)
            QTest::qWait(10);
    }
    QVERIFY(answerer);
    HostHandleWatch reading(answerer->handle(), nullptr);
    reading.setEnabled(false);
    QSignalSpy arrivals(&reading, &HostHandleWatch::ready);
    QVERIFY(asker->WriteAll("abc", 1s));
    QTest::qWait(300);
    QCOMPARE(arrivals.count(), 0);
    reading.setEnabled(true);
    QTRY_VERIFY(arrivals.count() > 0);
}

QTEST_GUILESS_MAIN(HostHandleWatchTest)
#include "host_handle_watch_test.moc"
