/*
 * Checks that BackgroundModeService turns the replies of the native side into a plain bool. A
 * FakePlatformChannel plays the native side: the service calls a method by name, the fake records
 * the name, and a lambda chooses the reply. Only the JSON value true counts as success; error and
 * missing replies become false, while a thrown exception passes through to the caller.
 */
#include <QtTest>

#include "fake_platform_channel.h"
#include "services/platform/background_mode_service.h"

class TestBackgroundModeService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void answers_data();
    void answers();
    void withoutNativeSideEveryCallIsFalse();
    void channelFailureReachesTheCaller();
};

void TestBackgroundModeService::answers_data()
{
    QTest::addColumn<int>("kind"); // 0 value, 1 platform error, 2 missing
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("expected");
    QTest::newRow("true") << 0 << QByteArray("true") << true;
    QTest::newRow("false") << 0 << QByteArray("false") << false;
    QTest::newRow("null") << 0 << QByteArray("null") << false;
    // 1 is a JSON number, not a boolean, and is not converted to true.
    QTest::newRow("not a flag") << 0 << QByteArray("1") << false;
    QTest::newRow("platform error") << 1 << QByteArray() << false;
    QTest::newRow("missing implementation") << 2 << QByteArray() << false;
}

void TestBackgroundModeService::answers()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, value);
    QFETCH(bool, expected);
    // The lambda reads the row's columns by reference, which holds because the channel is used
    // only within this function.
    auto channel = std::make_shared<FakePlatformChannel>([&](const QString &, const nlohmann::ordered_json &) {
        if (kind == 1)
            return ChannelReply::platformError(QStringLiteral("PIP_UNAVAILABLE"));
        if (kind == 2)
            return ChannelReply::missing();
        return ChannelReply::answer(nlohmann::ordered_json::parse(value.toStdString()));
    });
    BackgroundModeService service(channel);
    QCOMPARE(service.enterPictureInPicture(), expected);
    QCOMPARE(service.startStreamingForegroundService(), expected);
    QCOMPARE(service.stopStreamingForegroundService(), expected);
    // All three calls must reach the channel, once each and in this order, even when an earlier
    // one came back false.
    QCOMPARE(channel->calls, (QStringList{QStringLiteral("enterPictureInPicture"),
                                          QStringLiteral("startStreamingForegroundService"),
                                          QStringLiteral("stopStreamingForegroundService")}));
}

void TestBackgroundModeService::withoutNativeSideEveryCallIsFalse()
{
    BackgroundModeService service;
    QVERIFY(!service.enterPictureInPicture());
    QVERIFY(!service.startStreamingForegroundService());
    QVERIFY(!service.stopStreamingForegroundService());
}

void TestBackgroundModeService::channelFailureReachesTheCaller()
{
    // The return type is spelled out because a body that only throws would be deduced as void,
    // which does not fit the fake's Answer.
    auto channel = std::make_shared<FakePlatformChannel>(
        [](const QString &, const nlohmann::ordered_json &) -> ChannelReply {
            throw PlatformChannelError(QStringLiteral("codec failure"));
        });
    BackgroundModeService service(channel);
    QVERIFY_THROWS_EXCEPTION(PlatformChannelError, service.enterPictureInPicture());
}

QTEST_GUILESS_MAIN(TestBackgroundModeService)
#include "tst_background_mode_service.moc"
