/*
 * Checks what casting reports when no target can be cast to, and when a receiver id counts as
 * configured. A mixed target list goes through castToTargets, whose callback delivers the whole
 * result list at once from the event loop. The results are then matched by position with the
 * targets and their messages. No network device is needed, since each of these casts is expected
 * to fail and leave no session open.
 */
#include <QtTest>

#include "services/casting/baby_cast_service.h"

// Casting results in this edition (no receiver application configured) and the receiver setting.
class TestBabyCastService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs the two slots by name: the one ending in _data fills the table, and the other
    // runs once for each row.
    void receiverIdIsConfiguredWhenNotBlank_data();
    void receiverIdIsConfiguredWhenNotBlank();
    void castReportsOneResultPerTargetInOrder();
    void stopAllWithoutSessionsFinishes();
};

namespace {

BabyCastTarget makeTarget(const QString &id, BabyCastKind kind, bool video)
{
    BabyCastTarget target;
    target.id = id;
    target.name = id;
    target.kind = kind;
    target.host = QStringLiteral("10.0.0.5");
    target.port = 8009;
    target.video = video;
    return target;
}

} // namespace

void TestBabyCastService::receiverIdIsConfiguredWhenNotBlank_data()
{
    QTest::addColumn<QString>("appId");
    QTest::addColumn<bool>("configured");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank") << " \t " << false;
    QTest::newRow("set") << " CC1AD845 " << true;
}

void TestBabyCastService::receiverIdIsConfiguredWhenNotBlank()
{
    QFETCH(QString, appId);
    QFETCH(bool, configured);
    QCOMPARE(BabyCastService(appId).hasConfiguredReceiver(), configured);
}

void TestBabyCastService::castReportsOneResultPerTargetInOrder()
{
    BabyCastService service;
    QCOMPARE(service.receiverAppId(), QString()); // this edition's build setting
    // Kind and video flag together select the message. Google Cast gets the receiver message; for
    // the other kinds video selects the web viewer message and no video the audio one, so a DLNA
    // target with video gets the former. The last target repeats the second to show that
    // duplicates are not merged here.
    const BabyCastTargetList targets = { makeTarget("dlna:renderer", BabyCastKind::dlna, false),
        makeTarget("googleCast:tv", BabyCastKind::googleCast, true),
        makeTarget("airPlay:tv", BabyCastKind::airPlay, true),
        makeTarget("airPlay:speaker", BabyCastKind::airPlay, false), makeTarget("dlna:odd", BabyCastKind::dlna, true),
        makeTarget("googleCast:tv", BabyCastKind::googleCast, true) };
    const QString audioOnly = QStringLiteral(
        " supports audio media, but Velmora does not yet expose a DLNA/RAOP audio stream. Use screen mirroring, a "
        "browser viewer, or a future audio/HLS gateway.");
    const QString noWebViewer = QStringLiteral(" cannot open a WebRTC web viewer directly. Use screen mirroring, "
                                               "AirPlay/browser, or a future HLS/DLNA gateway.");
    const QString noReceiver = QStringLiteral("Google Cast needs a registered Velmora receiver app id. Build with "
                                              "TAVRIN_CAST_APP_ID to enable direct casting.");
    const QStringList messages = { "DLNA / UPnP" + audioOnly, noReceiver, "AirPlay" + noWebViewer,
        "AirPlay" + audioOnly, "DLNA / UPnP" + noWebViewer, noReceiver };

    // An optional tells "not called yet" apart from a call with an empty list.
    std::optional<QList<BabyCastResult>> results;
    service.castToTargets(targets, QStringLiteral("https://viewer.example/watch/s?code=c"),
        [&](const QList<BabyCastResult> &list) { results = list; });
    QVERIFY(!results); // never from inside the call
    QTRY_VERIFY(results);
    QCOMPARE(results->size(), targets.size());
    for (int i = 0; i < targets.size(); ++i) {
        QCOMPARE(results->at(i).target, targets.at(i));
        QVERIFY(!results->at(i).success);
        QCOMPARE(results->at(i).message, messages.at(i));
    }
    QCOMPARE(service.openSessionCount(), 0);
}

void TestBabyCastService::stopAllWithoutSessionsFinishes()
{
    BabyCastService service;
    bool stopped = false;
    // The callback must come even with nothing to close, or a caller waiting for it before
    // quitting would hang.
    service.stopAll([&] { stopped = true; });
    QTRY_VERIFY(stopped);
}

QTEST_GUILESS_MAIN(TestBabyCastService)
#include "tst_baby_cast_service.moc"
