// The viewer screen's reconnects at the pace the app runs them: the screen is made as the app makes it (its own
// timing, nothing set), and its camera is away: a port that refuses, and a carrier that takes each socket and
// closes it at once. Counted over a 20 s window, then the carrier comes back and the screen must find it.
#include <QElapsedTimer>
#include <QtTest>

#include "support/refusing_port.h"
#include "viewer_test_fixture.h"

namespace {

/// The window the tries are counted over, and the most the app may make in it: 1 s doubling to 4 s (and a little
/// more at random) makes six or seven.
constexpr qint64 kWindowMs = 20000;
constexpr int kMostTriesInWindow = 10;
/// After the camera is back, the screen is on it again within this (its longest wait is under 5 s).
constexpr qint64 kBackWithinMs = 15000;

StreamHistoryItem::Fields camera(const QString &ws, const QString &http)
{
    return { .name = "Nursery", .streamId = "stream-1", .code = "123456", .serverWs = ws, .serverHttp = http,
        .connectionMethod = "local" };
}

} // namespace

class TestViewerReconnectPace : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void awayCameraIsAskedAtTheAppsPace()
    {
        ViewerInstallation viewer;
        RefusingPort refusing;
        QVERIFY(refusing.port() != 0);
        auto refused = viewer.openAsTheAppDoes(
            viewer.save(camera(refusing.url(QStringLiteral("ws")).toString() + QStringLiteral("/ws"),
                refusing.url().toString())));

        TestCarrier carrier;
        bool away = true;
        int accepted = 0;
        QObject::connect(&carrier.server, &LoopbackHttpServer::webSocketAccepted, [&](QWebSocket *socket) {
            ++accepted;
            if (away)
                socket->close();
        });
        auto dropped = viewer.openAsTheAppDoes(viewer.save(camera(carrier.wsUrl(), carrier.httpUrl())));

        // Both screens are away at once: one window counts both.
        QElapsedTimer window;
        window.start();
        QTRY_VERIFY(refused->signalingLost());
        QTRY_VERIFY_WITH_TIMEOUT(window.hasExpired(kWindowMs), kWindowMs + 5000);
        qInfo() << "tries in" << window.elapsed() << "ms: refused" << refused->signalingAttempts() << "dropped"
                << dropped->signalingAttempts() << "sockets taken" << accepted;
        QVERIFY2(refused->signalingAttempts() <= kMostTriesInWindow, qPrintable(QString::number(refused->signalingAttempts())));
        QVERIFY2(accepted <= kMostTriesInWindow, qPrintable(QString::number(accepted)));
        QVERIFY(dropped->signalingAttempts() <= kMostTriesInWindow);
        // Still trying, not given up.
        QVERIFY(refused->signalingAttempts() >= 4);
        QVERIFY(accepted >= 4);
        QVERIFY(refused->signalingLost() && refused->reconnectPending());

        // The camera is back: the screen registers on a socket that stays, within the limit.
        away = false;
        const qsizetype framesBefore = carrier.types().size();
        const auto registered = [&] { return carrier.connected() && carrier.types().mid(framesBefore).contains("register"); };
        QElapsedTimer back;
        back.start();
        QTRY_VERIFY_WITH_TIMEOUT(registered(), kBackWithinMs + 2000);
        QVERIFY2(back.elapsed() <= kBackWithinMs, qPrintable(QString::number(back.elapsed())));
        carrier.say({ { "type", "registered" } });
        QTRY_COMPARE(dropped->statusMessage(), english("waitingForCamera"));
        QVERIFY(!dropped->signalingLost());

        refused->dispose();
        dropped->dispose();
        QVERIFY(!refused->anyTimerActive() && !dropped->anyTimerActive());
    }
};

QTEST_MAIN(TestViewerReconnectPace)
#include "tst_viewer_reconnect_pace.moc"
