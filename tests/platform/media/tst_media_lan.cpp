#include <unistd.h>

#include <QProcess>
#include <QtTest>

#include "probe_relay.h"
#include "support/test_lan.h"
#include "support/test_paths.h"

using Json = nlohmann::json;

// A camera process and a viewer process on two test hosts joined like a LAN. This test is their signalling relay:
// it passes each line one process writes to the other.
class TestMediaLan : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void viewerOnAnotherHostSeesAndHearsTheCamera();
};

static QString probe()
{
    return testProgramPath(QStringLiteral("media_probe"));
}

void TestMediaLan::viewerOnAnotherHostSeesAndHearsTheCamera()
{
    if (geteuid() != 0)
        QSKIP("test hosts need root (run through scripts/test.sh)");
    TestLan lan(2);
    QVERIFY2(lan.isUp(), qPrintable(lan.error()));
    std::unique_ptr<QProcess> camera(lan.start(0, probe(), {QStringLiteral("camera"), QStringLiteral("balanced")}));
    std::unique_ptr<QProcess> viewer(lan.start(1, probe(), {QStringLiteral("viewer")}));
    camera->setProcessChannelMode(QProcess::SeparateChannels);
    QVERIFY(camera->waitForStarted() && viewer->waitForStarted());
    ProbeRelay relay{camera.get(), viewer.get(), {}, {}};
    // Gone before the relay: a process killed on a failed check still reads its last output while it goes.
    QObject relaying;
    QObject::connect(camera.get(), &QProcess::readyReadStandardOutput, &relaying, [&] { relay.pump(); });
    QObject::connect(viewer.get(), &QProcess::readyReadStandardOutput, &relaying, [&] { relay.pump(); });
    camera->write("{\"type\":\"join\",\"id\":1}\n");

    // Frames of the profile's size and the camera's tone. The wait includes both processes starting up (their
    // media plugins loading), which takes seconds of its own on a loaded machine.
    QTRY_VERIFY_WITH_TIMEOUT(relay.lastFromViewer("first-frame").has_value(), 45000);
    const Json first = *relay.lastFromViewer("first-frame");
    QCOMPARE(first.value("width", 0), 1280);
    QCOMPARE(first.value("height", 0), 720);
    QTRY_VERIFY(relay.lastFromViewer("report").value_or(Json::object()).value("audioLevel", 0.0) > 0.05);
    const qint64 frames = relay.lastFromViewer("report")->value("frames", 0);
    QTRY_VERIFY(relay.lastFromViewer("report")->value("frames", 0) >= frames + 15);

    // Candidates crossed the LAN with the hosts' own addresses, not loopback.
    bool sawLanCandidate = false;
    for (const Json &message : relay.fromCamera) {
        if (message.value("type", "") == "candidate"
            && QString::fromStdString(message.value("candidate", "")).contains(lan.address(0)))
            sawLanCandidate = true;
    }
    QVERIFY(sawLanCandidate);

    camera->closeWriteChannel();
    viewer->closeWriteChannel();
    QVERIFY(camera->waitForFinished(5000));
    QVERIFY(viewer->waitForFinished(5000));
}

QTEST_GUILESS_MAIN(TestMediaLan)
#include "tst_media_lan.moc"
