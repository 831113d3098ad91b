#include <QtTest>

#include "core/app_texts.h"
#include "features/home/saved_camera_row.h"
#include "shared/widgets/connection_method_badge.h"

namespace {

StreamHistoryItem camera(StreamHistoryItem::Fields fields)
{
    if (fields.streamId.isEmpty())
        fields.streamId = QStringLiteral("1A2B3C4D-0000-4000-8000-000000000000");
    return StreamHistoryItem(std::move(fields));
}

Timestamp utc(const char *text)
{
    return Timestamp::fromDateTime(QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate));
}

} // namespace

// The saved-camera list's texts, in the test's fixed time zone (Europe/Berlin, set by the test's registration).
class TestSavedCameraRow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QCOMPARE(qEnvironmentVariable("TZ"), QStringLiteral("Europe/Berlin")); }

    void title_data()
    {
        QTest::addColumn<std::optional<QString>>("deviceName");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("streamId");
        QTest::addColumn<QString>("title");
        const QString id = QStringLiteral("1A2B3C4D-0000-4000-8000-000000000000");
        QTest::newRow("device name wins") << std::optional<QString>(" Pixel 8 ") << "Nursery" << id << "Pixel 8";
        QTest::newRow("blank device name") << std::optional<QString>("   ") << "Nursery" << id << "Nursery";
        QTest::newRow("no device name") << std::optional<QString>() << " Nursery " << id << "Nursery";
        QTest::newRow("name repeats the id") << std::optional<QString>() << "Camera 1a2b3c4d" << id << "Camera";
        QTest::newRow("blank name") << std::optional<QString>() << "  " << id << "Camera";
        QTest::newRow("id under eight characters") << std::optional<QString>() << "Nursery" << "1A2B" << "Camera";
        QTest::newRow("id of exactly eight") << std::optional<QString>() << "Nursery" << "1A2B3C4D" << "Nursery";
    }
    void title()
    {
        QFETCH(std::optional<QString>, deviceName);
        QFETCH(QString, name);
        QFETCH(QString, streamId);
        QFETCH(QString, title);
        AppTexts texts;
        texts.setLanguage(QStringLiteral("en"));
        const StreamHistoryItem item(StreamHistoryItem::Fields { .name = name, .streamId = streamId,
            .deviceName = deviceName });
        QCOMPARE(SavedCameraRow::historyTitle(item, texts), title);
    }

    void addressAndTime_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("serverHttp");
        QTest::addColumn<QString>("lastConnectedUtc");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("local with port") << "local" << "http://192.168.1.20:8787" << "2024-03-07T08:05:00Z"
                                         << "192.168.1.20:8787" << "07-03 09:05"
                                         << "Mia · Local network · 192.168.1.20:8787";
        QTest::newRow("local without port") << "local" << "http://192.168.1.20/" << "2024-12-31T22:59:00Z"
                                            << "192.168.1.20" << "31-12 23:59" << "Mia · Local network · 192.168.1.20";
        QTest::newRow("local, summer time") << "local" << "http://[fe80::1]:9000" << "2024-07-01T22:30:00Z"
                                            << "[fe80::1]:9000" << "02-07 00:30"
                                            << "Mia · Local network · [fe80::1]:9000";
        QTest::newRow("local, user and password") << "local" << "http://mia:s3cret@192.168.1.20:8787/"
                                                  << "2024-03-07T08:05:00Z" << "192.168.1.20:8787" << "07-03 09:05"
                                                  << "Mia · Local network · 192.168.1.20:8787";
        QTest::newRow("local, user only") << "local" << "http://admin@[fe80::1]:9000" << "2024-03-07T08:05:00Z"
                                          << "[fe80::1]:9000" << "07-03 09:05" << "Mia · Local network · [fe80::1]:9000";
        QTest::newRow("local, no authority") << "local" << "not a url" << "2024-01-05T00:00:00Z" << ""
                                             << "05-01 01:00" << "Mia · Local network";
        QTest::newRow("cloud never shows it") << "cloud" << "http://192.168.1.20:8787" << "2024-03-07T08:05:00Z" << ""
                                              << "07-03 09:05" << "Mia · Cloud";
        QTest::newRow("direct") << "direct" << "http://192.168.43.1:8787" << "2024-03-07T08:05:00Z" << ""
                                << "07-03 09:05" << "Mia · Direct hotspot";
        QTest::newRow("custom") << "custom" << "https://media.example/play" << "2024-03-07T08:05:00Z" << ""
                                << "07-03 09:05" << "Mia · Custom streaming server";
    }
    void addressAndTime()
    {
        QFETCH(QString, method);
        QFETCH(QString, serverHttp);
        QFETCH(QString, lastConnectedUtc);
        QFETCH(QString, address);
        QFETCH(QString, time);
        QFETCH(QString, subtitle);
        AppTexts texts;
        texts.setLanguage(QStringLiteral("en"));
        const StreamHistoryItem item = camera({ .serverHttp = serverHttp,
            .lastConnected = utc(lastConnectedUtc.toLatin1().constData()), .connectionMethod = method,
            .childName = QStringLiteral(" Mia ") });
        QCOMPARE(SavedCameraRow::localEndpoint(item).value_or(QString()), address);
        QCOMPARE(SavedCameraRow::shortDateTime(item.lastConnected()), time);
        QCOMPARE(SavedCameraRow::compactSubtitle(item, texts), subtitle);
    }

    void labelsAndIconsOfEveryMethod()
    {
        AppTexts texts;
        texts.setLanguage(QStringLiteral("en"));
        const QList<std::pair<QString, QString>> methods { { "local", "lan" }, { "direct", "wifi_tethering" },
            { "custom", "dns" }, { "cloud", "cloud_done" }, { "something new", "cloud_done" } };
        QStringList labels;
        for (const auto &[method, icon] : methods) {
            QCOMPARE(ConnectionMethodBadge::icon(method), icon);
            labels << texts.t(ConnectionMethodBadge::labelKey(method));
        }
        QCOMPARE(labels, (QStringList { "Local network", "Direct hotspot", "Custom streaming server", "Cloud", "Cloud" }));
    }

    void thumbnails_data()
    {
        QTest::addColumn<std::optional<QString>>("base64");
        QTest::addColumn<bool>("shown");
        QTest::newRow("none") << std::optional<QString>() << false;
        QTest::newRow("empty") << std::optional<QString>(QString()) << false;
        QTest::newRow("broken") << std::optional<QString>("not*base64!") << false;
        QTest::newRow("valid") << std::optional<QString>(QString::fromLatin1(QByteArray("\x89PNG").toBase64()))
                               << true;
    }
    void thumbnails()
    {
        QFETCH(std::optional<QString>, base64);
        QFETCH(bool, shown);
        const QString source = SavedCameraRow::thumbnailSource(base64);
        QCOMPARE(!source.isEmpty(), shown);
        if (shown)
            QCOMPARE(source, QStringLiteral("data:image/png;base64,") + *base64);
    }
};

QTEST_GUILESS_MAIN(TestSavedCameraRow)
#include "tst_saved_camera_row.moc"
