// Whether a capture device that is listed can be used: it must open and deliver, or at least not refuse.
#include <QElapsedTimer>
#include <QtTest>

#include <gst/gst.h>

#include "platform/media/media_devices.h"
#include "platform/media/media_runtime.h"

namespace {

GstElement *cameraAt(const char *device)
{
    GstElement *source = gst_element_factory_make("v4l2src", nullptr);
    g_object_set(source, "device", device, nullptr);
    return source;
}

} // namespace

class TestDeviceOpenCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        MediaRuntime::ensureInitialized();
        if (!gst_element_factory_find("v4l2src"))
            QSKIP("the video4linux source is not installed");
    }

    // Devices that cannot be used say why, at once; a camera at a path it does not know or on a file that is no
    // camera stand in for a busy or refused one, which fail the same way at the same step.
    void aDeviceThatCannotOpenSaysWhy_data()
    {
        QTest::addColumn<QByteArray>("device");
        QTest::addColumn<QString>("reason");
        QTest::newRow("gone") << QByteArray("/dev/velmora-no-such-camera") << QStringLiteral("Cannot identify device");
        QTest::newRow("not a camera") << QByteArray("/dev/null") << QStringLiteral("isn't a v4l2 driver");
    }

    void aDeviceThatCannotOpenSaysWhy()
    {
        QFETCH(QByteArray, device);
        QFETCH(QString, reason);
        QElapsedTimer clock;
        clock.start();
        const std::optional<QString> problem = MediaDevices::openProblem(cameraAt(device.constData()));
        QVERIFY(problem);
        QVERIFY2(problem->contains(reason), qPrintable(*problem));
        QVERIFY2(clock.elapsed() < MediaDevices::kOpenCheckLimit.count(), qPrintable(QString::number(clock.elapsed())));
    }

    void theTestDevicesOpen()
    {
        MediaRuntime::requestTestSource(true);
        auto restore = qScopeGuard([] { MediaRuntime::requestTestSource(false); });
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(MediaDevices::openProblem(MediaDevices::kVideoInput), std::nullopt);
        QCOMPARE(MediaDevices::openProblem(MediaDevices::kAudioInput), std::nullopt);
        // They delivered: the check did not wait for its limit.
        QVERIFY2(clock.elapsed() < MediaDevices::kOpenCheckLimit.count(), qPrintable(QString::number(clock.elapsed())));
    }

    // A device that opens without a word but sends nothing yet is not refused once the check's limit has passed:
    // the capture's own wait judges it.
    void aQuietDeviceIsNotRefused()
    {
        GstElement *quiet = gst_element_factory_make("appsrc", nullptr);
        g_object_set(quiet, "is-live", TRUE, nullptr);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(MediaDevices::openProblem(quiet), std::nullopt);
        QVERIFY2(clock.elapsed() >= MediaDevices::kOpenCheckLimit.count() - 50, qPrintable(QString::number(clock.elapsed())));
    }
};

QTEST_GUILESS_MAIN(TestDeviceOpenCheck)
#include "tst_device_open_check.moc"
