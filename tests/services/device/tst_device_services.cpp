/*
 * Checks small device services with inputs made by the test: a temporary power-supply folder,
 * reader functions for the battery level and lists of permission answers. Battery and permission
 * results therefore do not depend on the machine. The display name is the exception, as it is
 * compared with the real host name. The data functions supply rows to the tests that share their
 * names.
 */
#include <QDir>
#include <QFile>
#include <QHostInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "services/device/battery_status_service.h"
#include "services/device/camera_metadata_service.h"
#include "services/device/device_identity_service.h"
#include "services/permissions/media_permissions.h"

class TestDeviceServices : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void batteryFromPowerSupplyFolder_data();
    void batteryFromPowerSupplyFolder();
    void batteryReaderFailureIsNone();
    void permissions_data();
    void permissions();
    void identityAndMetadata();
};

// Each row: power-supply entries as "name:type:capacity" separated by spaces.
void TestDeviceServices::batteryFromPowerSupplyFolder_data()
{
    QTest::addColumn<QString>("entries");
    QTest::addColumn<int>("expected"); // -1 none
    QTest::newRow("no supplies") << "" << -1;
    QTest::newRow("mains only") << "AC:Mains:" << -1;
    QTest::newRow("mains and battery") << "AC:Mains: BAT0:Battery:76" << 76;
    // No capacity file is written for this row, unlike the next one, where the file exists but
    // holds no number.
    QTest::newRow("battery without capacity") << "BAT0:Battery:" << -1;
    // An unusable battery does not end the search: abc is passed over and BAT1 gives 40.
    QTest::newRow("garbage capacity, second battery") << "BAT0:Battery:abc BAT1:Battery:40" << 40;
    // 250 is above 100 percent and counts as no reading; it is not clamped to 100.
    QTest::newRow("out of range") << "BAT0:Battery:250" << -1;
}

void TestDeviceServices::batteryFromPowerSupplyFolder()
{
    QFETCH(QString, entries);
    QFETCH(int, expected);
    QTemporaryDir dir;
    for (const QString &entry : entries.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Both colons are needed in an entry: "AC:Mains:" splits into three parts with the last
        // one empty, so parts[2] can be read even without a capacity.
        const QStringList parts = entry.split(QLatin1Char(':'));
        QDir(dir.path()).mkpath(parts[0]);
        // The newline at the end is what sysfs files carry too, so the reader has to turn "76\n"
        // into 76.
        auto write = [&](const QString &name, const QString &text) {
            QFile file(dir.filePath(parts[0] + QLatin1Char('/') + name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text.toLatin1() + "\n");
        };
        write(QStringLiteral("type"), parts[1]);
        if (!parts[2].isEmpty())
            write(QStringLiteral("capacity"), parts[2]);
    }
    const std::optional<int> level = BatteryStatusService::readPowerSupplyFolder(dir.path());
    QCOMPARE(level.value_or(-1), expected);
}

void TestDeviceServices::batteryReaderFailureIsNone()
{
    // An exception from the reader must not get out of level(); it has to become an empty value.
    BatteryStatusService throwing([]() -> std::optional<int> { throw std::runtime_error("no access"); });
    QCOMPARE(throwing.level(), std::nullopt);
    QCOMPARE(BatteryStatusService([] { return std::optional<int>(55); }).level(), std::optional<int>(55));
}

void TestDeviceServices::permissions_data()
{
    using A = MediaPermissions::Answer;
    QTest::addColumn<QList<A>>("answers");
    QTest::addColumn<bool>("expected");
    QTest::newRow("both granted") << QList<A>{A::Granted, A::Granted} << true;
    QTest::newRow("limited counts") << QList<A>{A::Granted, A::Limited} << true;
    QTest::newRow("microphone denied") << QList<A>{A::Granted, A::Denied} << false;
    QTest::newRow("camera restricted") << QList<A>{A::Restricted, A::Granted} << false;
    // Has to be refused explicitly, because a test that all answers are granted would hold for an
    // empty list.
    QTest::newRow("no answer") << QList<A>{} << false;
}

void TestDeviceServices::permissions()
{
    QFETCH(QList<MediaPermissions::Answer>, answers);
    QFETCH(bool, expected);
    QCOMPARE(MediaPermissions::requestCameraAndMicrophone([&] { return answers; }), expected);
    // Here the requester itself is missing, not just its answers, and that too has to count as
    // refused.
    QVERIFY(!MediaPermissions::requestCameraAndMicrophone({}));
}

void TestDeviceServices::identityAndMetadata()
{
    const QString host = QHostInfo::localHostName();
    QCOMPARE(DeviceIdentityService().defaultDisplayName(),
             host.trimmed().isEmpty() ? QStringLiteral("Velmora device") : host.trimmed());
    QVERIFY(CameraMetadataService().metadataById().isEmpty());
    CameraMetadata lenses;
    QCOMPARE(lenses.minFocalLength(), std::nullopt);
    // Unsorted, with the smallest in the middle, so taking the first or last entry would fail.
    lenses.focalLengths = {4.2, 2.1, 6.0};
    QCOMPARE(lenses.minFocalLength(), std::optional<double>(2.1));
}

QTEST_GUILESS_MAIN(TestDeviceServices)
#include "tst_device_services.moc"
