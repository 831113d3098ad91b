/*
 * Checks the client metadata JSON that VelmoraProtocol builds: its keys in their fixed order,
 * their values, extra entries merged on top, and facts about the device. The facts come from a
 * replaceable source that all tests share, so a test that installs its own relies on `cleanup` to
 * put the default back. Key order is compared through `keysOf` against `kWireKeys`, so a reordered
 * object fails even if its values are right.
 */
#include <QSysInfo>
#include <QtTest>

#include "support/expected_client_metadata_keys.h"
#include "services/protocol/velmora_protocol.h"
#include "support/json_helpers.h"

class TestVelmoraProtocol : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this after every test function and data row, failed ones included, so a
    // throwing or blank source cannot leak into the next.
    void cleanup() { VelmoraProtocol::setDeviceFactsSource(nullptr); }

    void fifteenKeysInWireOrder()
    {
        const Json metadata = VelmoraProtocol::clientMetadata("dev-1", "Nursery", "source");
        QCOMPARE(keysOf(metadata), kWireKeys);
        QCOMPARE(metadata["protocolVersion"], Json(1));
        // The JSON library treats 1 and 1.0 as equal, so the comparison alone would not notice a
        // floating-point number on the wire.
        QVERIFY(metadata["protocolVersion"].is_number_integer());
        QVERIFY(metadata["minProtocolVersion"].is_number_integer());
        QCOMPARE(metadata["clientRole"], Json("source"));
        QCOMPARE(metadata["deviceId"], Json("dev-1"));
        QCOMPARE(metadata["deviceName"], Json("Nursery"));
        QCOMPARE(metadata["capabilities"],
            Json::parse(R"(["webrtc-av","two-way-talk","viewer-approval","audio-meter","motion-meter",
                                "lullaby-control","night-light","stream-settings","local-network-viewer"])"));
        QCOMPARE(metadata["appName"], Json("Velmora"));
        QCOMPARE(metadata["appPackageName"], Json("com.morrowfen.velmora"));
        QCOMPARE(metadata["appVersion"], Json("1.0.0"));
        QCOMPARE(metadata["appBuildNumber"], Json("1"));
    }

    void routeMetadataIsAViewerWithoutExtras()
    {
        const Json metadata = VelmoraProtocol::routeMetadata("dev-2", "Phone");
        QCOMPARE(keysOf(metadata), kWireKeys);
        QCOMPARE(metadata["clientRole"], Json("viewer"));
    }

    void extraEntries_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QStringList>("tailKeys");
        QTest::addColumn<QString>("expectedRole");
        // The role passed in is "viewer"; the extra overwrites it in place, so only viewerClientId
        // shows up behind the fixed keys.
        QTest::newRow("existing key keeps its place, new key appended")
            << R"({"clientRole": "x", "viewerClientId": "v"})" << QStringList { "viewerClientId" } << "x";
        QTest::newRow("new keys in the extra's order")
            << R"({"watchDisplay": true, "viewerClientId": "v", "target": "watch"})"
            << QStringList { "watchDisplay", "viewerClientId", "target" } << "viewer";
        QTest::newRow("null extra adds nothing") << "null" << QStringList {} << "viewer";
    }

    void extraEntries()
    {
        QFETCH(QString, extra);
        QFETCH(QStringList, tailKeys);
        QFETCH(QString, expectedRole);
        const Json metadata = VelmoraProtocol::clientMetadata("d", "n", "viewer", Json::parse(extra.toStdString()));
        QCOMPARE(keysOf(metadata), kWireKeys + tailKeys);
        QCOMPARE(metadata["clientRole"], Json(expectedRole.toStdString()));
    }

    void thisComputersFacts()
    {
        const ClientDeviceInfo info = VelmoraProtocol::deviceInfo();
#if defined(Q_OS_WIN)
        QCOMPARE(info.platform, QStringLiteral("windows"));
        QCOMPARE(info.deviceManufacturer, QStringLiteral("Microsoft"));
#else
        // Kernel name and version serve as the platform facts here. The manufacturer differs
        // between machines, so it only has to be filled in.
        QCOMPARE(info.platform, QSysInfo::kernelType());
        QCOMPARE(info.osVersion, QSysInfo::kernelVersion());
        QVERIFY(!info.deviceManufacturer.isEmpty());
#endif
        QCOMPARE(info.deviceModel, QSysInfo::machineHostName());
        const Json metadata = VelmoraProtocol::clientMetadata("d", "n", "viewer");
        QCOMPARE(metadata["platform"], Json(info.platform.toStdString()));
        // One fact feeds two keys: osName repeats platform.
        QCOMPARE(metadata["osName"], Json(info.platform.toStdString()));
    }

    void unreadableFactsFallBack_data()
    {
        QTest::addColumn<int>("failure");
        QTest::newRow("no facts") << 0;
        QTest::newRow("source throws") << 1;
        // Empty text and text of blanks alone both count as unreadable.
        QTest::newRow("blank facts") << 2;
    }

    void unreadableFactsFallBack()
    {
        QFETCH(int, failure);
        // `failure` is captured by value, because the source stays installed until `cleanup`, when
        // this function's locals are gone. The return type is spelled out since the branches
        // return different types.
        VelmoraProtocol::setDeviceFactsSource([failure]() -> std::optional<ClientDeviceInfo> {
            if (failure == 1)
                throw std::runtime_error("no platform");
            if (failure == 2)
                return ClientDeviceInfo { "", " ", "", "" };
            return std::nullopt;
        });
        const Json metadata = VelmoraProtocol::clientMetadata("d", "n", "viewer");
        QCOMPARE(keysOf(metadata), kWireKeys);
        // No fixed text is expected for the platform: it only has to be non-empty and the same in
        // deviceInfo and under both keys. The other three facts turn into "unknown".
        const std::string platform = VelmoraProtocol::deviceInfo().platform.toStdString();
        QVERIFY(!platform.empty());
        QCOMPARE(metadata["platform"], Json(platform));
        QCOMPARE(metadata["osName"], Json(platform));
        QCOMPARE(metadata["osVersion"], Json("unknown"));
        QCOMPARE(metadata["deviceManufacturer"], Json("unknown"));
        QCOMPARE(metadata["deviceModel"], Json("unknown"));
    }
};

QTEST_GUILESS_MAIN(TestVelmoraProtocol)
#include "tst_velmora_protocol.moc"
