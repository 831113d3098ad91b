#include <QtTest>

#include "features/streaming/viewers/still_frame_broadcast.h"

namespace {

/// A preview whose captures end only when the test ends them, so that a capture can be kept running.
struct HeldCaptures
{
    bool wanted = true;
    bool hasPicture = true;
    int ticks = 0; ///< how often the broadcast asked whether anyone wants frames
    QList<StillFrameBroadcast::CaptureDone> running;
    QList<QByteArray> delivered;

    StillFrameBroadcast::Context context()
    {
        return {
            .wanted =
                [this] {
                    ++ticks;
                    return wanted;
                },
            .capture =
                [this](StillFrameBroadcast::CaptureDone done) {
                    if (!hasPicture)
                        return false;
                    running.append(std::move(done));
                    return true;
                },
            .deliver = [this](const QByteArray &png) { delivered.append(png); },
        };
    }
};

constexpr int kLongMs = 60'000; ///< longer than any test runs: a capture that never times out
const QByteArray kPng = QByteArrayLiteral("png");

} // namespace

class TestStillFrameBroadcast : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneCaptureAtATime()
    {
        HeldCaptures preview;
        StillFrameBroadcast broadcast(preview.context());
        broadcast.setTiming(1, kLongMs);
        broadcast.start();
        QCOMPARE(preview.running.size(), 1);
        // Ticks come and go while the first capture runs, and start none.
        QTRY_VERIFY(preview.ticks > 5);
        QCOMPARE(preview.running.size(), 1);
        preview.running.first()(kPng);
        QCOMPARE(preview.delivered, QList<QByteArray>({ kPng }));
        QTRY_COMPARE(preview.running.size(), 2);
    }

    void aCaptureThatOutlastsItsLimitIsGivenUp()
    {
        HeldCaptures preview;
        StillFrameBroadcast broadcast(preview.context());
        broadcast.setTiming(1, 20);
        broadcast.start();
        QTRY_VERIFY(preview.running.size() >= 2); // the first was given up and a later tick tried again
        // From here on a capture waits for its picture, however long the machine keeps the test waiting; the one
        // still under the short limit is given up in turn and the next tick starts such a capture.
        broadcast.setTiming(1, kLongMs);
        const qsizetype startedUnderTheShortLimit = preview.running.size();
        QTRY_VERIFY(preview.running.size() > startedUnderTheShortLimit);
        // The first one ends after it was given up: its picture is not sent, nor does it end the live one.
        preview.running.first()(QByteArrayLiteral("late"));
        QVERIFY(preview.delivered.isEmpty());
        preview.running.last()(kPng);
        QCOMPARE(preview.delivered, QList<QByteArray>({ kPng }));
    }

    void aCaptureThatEndsAfterAStopIsDropped()
    {
        HeldCaptures preview;
        StillFrameBroadcast broadcast(preview.context());
        broadcast.setTiming(kLongMs, kLongMs);
        broadcast.start();
        broadcast.stop();
        QVERIFY(!broadcast.running());
        // A new run captures at once, and the old run's picture stays unsent.
        broadcast.start();
        QCOMPARE(preview.running.size(), 2);
        preview.running.at(0)(QByteArrayLiteral("old"));
        preview.running.at(1)(kPng);
        QCOMPARE(preview.delivered, QList<QByteArray>({ kPng }));
    }

    void nothingIsCapturedOrSentWithoutAViewerOrAPicture_data()
    {
        QTest::addColumn<bool>("wanted");
        QTest::addColumn<bool>("hasPicture");
        QTest::addColumn<QByteArray>("picture");
        QTest::newRow("no viewer takes frames") << false << true << kPng;
        QTest::newRow("no picture yet") << true << false << kPng;
        QTest::newRow("an empty picture") << true << true << QByteArray();
    }

    void nothingIsCapturedOrSentWithoutAViewerOrAPicture()
    {
        QFETCH(bool, wanted);
        QFETCH(bool, hasPicture);
        QFETCH(QByteArray, picture);
        HeldCaptures preview;
        preview.wanted = wanted;
        preview.hasPicture = hasPicture;
        StillFrameBroadcast broadcast(preview.context());
        broadcast.setTiming(1, kLongMs);
        broadcast.start();
        for (const StillFrameBroadcast::CaptureDone &done : QList(preview.running))
            done(picture);
        QVERIFY(preview.delivered.isEmpty());
        // Nothing is left waiting: as soon as viewers and a picture are there, a later tick sends one.
        preview.wanted = preview.hasPicture = true;
        QTRY_VERIFY(!preview.running.isEmpty() && preview.running.size() > (wanted && hasPicture ? 1 : 0));
        preview.running.last()(kPng);
        QCOMPARE(preview.delivered, QList<QByteArray>({ kPng }));
    }
};

QTEST_GUILESS_MAIN(TestStillFrameBroadcast)
#include "tst_still_frame_broadcast.moc"
