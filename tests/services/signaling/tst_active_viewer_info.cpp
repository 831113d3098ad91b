/*
 * Checks how ActiveViewerInfo reads a viewer event, what it fills in for missing or blank fields,
 * and that its own JSON form reads back as an equal value. fromEvent() takes a nested shape, with
 * metadata and connection objects, and condenses it to display text; toJson() and fromJson() use a
 * flat shape holding that finished text. Both readers give the same placeholders, and a start time
 * that can't be read becomes the current time.
 */
#include <QtTest>

#include "services/signaling/active_viewer_info.h"

class TestActiveViewerInfo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fromEvent_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("clientId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("deviceType");
        QTest::addColumn<QString>("ipAddress");
        // The platform line is the platform, a slash, then system name and version; the device is
        // manufacturer and model. A name of blanks counts as missing and gives Viewer. The line
        // breaks lie between JSON keys, where whitespace is allowed.
        QTest::newRow("full metadata, blank name")
            << R"({"type":"viewer-joined","clientId":"v1","metadata":{"deviceManufacturer":"Microsoft",
                  "deviceModel":"M","platform":"windows","osName":"windows","osVersion":"V","deviceName":" "},
                  "connection":{"ipAddress":"10.0.0.7"}})"
            << "v1"
            << "Viewer"
            << "windows / windows V"
            << "Microsoft M"
            << "10.0.0.7";
        QTest::newRow("empty metadata and connection") << R"({"clientId":"v1","metadata":{},"connection":{}})"
                                                       << "v1"
                                                       << "Viewer"
                                                       << "unknown"
                                                       << "Unknown device"
                                                       << "-";
        QTest::newRow("client id falls back to from") << R"({"from":"f1"})"
                                                      << "f1"
                                                      << "Viewer"
                                                      << "unknown"
                                                      << "Unknown device"
                                                      << "-";
        // Metadata that is text and a connection that is a list are read as if absent; without
        // clientId and from the id stays empty rather than getting a placeholder.
        QTest::newRow("neither client id nor from") << R"({"metadata":"x","connection":[1]})"
                                                    << ""
                                                    << "Viewer"
                                                    << "unknown"
                                                    << "Unknown device"
                                                    << "-";
        // Blank parts are left out together with their separator: a blank manufacturer and the
        // number 7 give "7", and a blank version leaves "linux / linux" without a trailing space.
        // The name is only tested for blanks, so " Anna " keeps its own.
        QTest::newRow("name kept untrimmed, blanks dropped, numbers as text")
            << R"({"clientId":"v","metadata":{"deviceName":" Anna ","deviceManufacturer":"  ","deviceModel":7,
                  "osName":"linux","osVersion":" ","platform":"linux"},"connection":{"ipAddress":"::1"}})"
            << "v"
            << " Anna "
            << "linux / linux"
            << "7"
            << "::1";
        QTest::newRow("blank platform without system text") << R"({"clientId":"v","metadata":{"platform":" "}})"
                                                            << "v"
                                                            << "Viewer"
                                                            << "unknown"
                                                            << "Unknown device"
                                                            << "-";
    }

    void fromEvent()
    {
        QFETCH(QString, event);
        QFETCH(QString, clientId);
        QFETCH(QString, name);
        QFETCH(QString, platform);
        QFETCH(QString, deviceType);
        QFETCH(QString, ipAddress);
        const ActiveViewerInfo info = ActiveViewerInfo::fromEvent(Json::parse(event.toStdString()));
        QCOMPARE(info.clientId(), clientId);
        QCOMPARE(info.name(), name);
        QCOMPARE(info.platform(), platform);
        QCOMPARE(info.deviceType(), deviceType);
        QCOMPARE(info.ipAddress(), ipAddress);
    }

    void startTime()
    {
        // Read before the event is parsed, so a start time that falls back to now can't be
        // earlier; equal is allowed because both may fall in the same clock step.
        const Timestamp before = Timestamp::now();
        const ActiveViewerInfo given
            = ActiveViewerInfo::fromEvent(Json { { "startedAt", "2026-03-04T05:06:07.250Z" } });
        QCOMPARE(given.startedAt().toIsoString(), QStringLiteral("2026-03-04T05:06:07.250Z"));
        const ActiveViewerInfo unparsable = ActiveViewerInfo::fromEvent(Json { { "startedAt", "yesterday" } });
        QVERIFY(unparsable.startedAt() >= before);
    }

    void jsonRoundTrip()
    {
        const ActiveViewerInfo info = ActiveViewerInfo::fromEvent(Json::parse(
            R"({"clientId":"v1","startedAt":"2026-03-04T05:06:07.250Z","metadata":{"deviceName":"Phone",
                "deviceManufacturer":"Acme","platform":"android"},"connection":{"ipAddress":"1.2.3.4"}})"));
        const Json json = info.toJson();
        // What is written is the text already put together: the device type is Acme alone, as no
        // model was given, and the nested metadata is gone. The key order is part of the check.
        QCOMPARE(dumpJson(json),
            QStringLiteral(R"({"clientId":"v1","name":"Phone","startedAt":"2026-03-04T05:06:07.250Z",)"
                           R"("ipAddress":"1.2.3.4","platform":"android","deviceType":"Acme"})"));
        QCOMPARE(ActiveViewerInfo::fromJson(json), info);
        const ActiveViewerInfo defaults = ActiveViewerInfo::fromEvent(Json::object());
        QCOMPARE(ActiveViewerInfo::fromJson(defaults.toJson()), defaults);
    }

    void fromEmptyJson()
    {
        const Timestamp before = Timestamp::now();
        const ActiveViewerInfo info = ActiveViewerInfo::fromJson(Json::object());
        // The id has no placeholder: an empty string stands for a viewer without one.
        QCOMPARE(info.clientId(), QString());
        QCOMPARE(info.name(), QStringLiteral("Viewer"));
        QCOMPARE(info.ipAddress(), QStringLiteral("-"));
        QCOMPARE(info.platform(), QStringLiteral("unknown"));
        QCOMPARE(info.deviceType(), QStringLiteral("Unknown device"));
        QVERIFY(info.startedAt() >= before);
    }
};

QTEST_GUILESS_MAIN(TestActiveViewerInfo)
#include "tst_active_viewer_info.moc"
