#include <unistd.h>

#include <QProcess>
#include <QtTest>

#include <nlohmann/json.hpp>

#include "support/test_lan.h"
#include "support/test_paths.h"

using LineJson = nlohmann::json;

// A camera on the test source on one test LAN host and the app on another, as a new user pairs them: the
// camera's address without a port and its code, then a viewer from the saved camera alone.
class TestPairingAcrossLan : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pairsByAddressAndWatches();
};

namespace {

QString driver()
{
    return testProgramPath(QStringLiteral("pairing_lan_driver"));
}

struct Lines
{
    QProcess *process;
    QList<LineJson> seen;

    std::optional<LineJson> find(const char *key)
    {
        while (process->canReadLine()) {
            const LineJson line = LineJson::parse(process->readLine().toStdString(), nullptr, false);
            if (line.is_object())
                seen << line;
        }
        for (auto it = seen.crbegin(); it != seen.crend(); ++it) {
            if (it->contains(key))
                return *it;
        }
        return std::nullopt;
    }
};

QString text(const LineJson &object, const char *key)
{
    return QString::fromStdString(object.value(key, std::string()));
}

void stop(QProcess *process)
{
    process->closeWriteChannel();
    if (!process->waitForFinished(10000))
        process->kill();
}

} // namespace

void TestPairingAcrossLan::pairsByAddressAndWatches()
{
    if (geteuid() != 0)
        QSKIP("test hosts need root (run through scripts/test.sh)");
    TestLan lan(2);
    QVERIFY2(lan.isUp(), qPrintable(lan.error()));
    // Both installations on the default port, each host being a computer of its own.
    std::unique_ptr<QProcess> camera(lan.start(0, driver(), { QStringLiteral("camera"), QStringLiteral("8787") }));
    QVERIFY(camera->waitForStarted());
    Lines cameraSays { camera.get(), {} };
    QTRY_VERIFY_WITH_TIMEOUT(cameraSays.find("streamId"), 45000);
    const LineJson started = *cameraSays.find("streamId");
    QVERIFY(started.value("local", false));
    const QString code = text(started, "code");
    const QString streamId = text(started, "streamId");

    // A wrong code finds the camera's LAN server but no camera: nothing is saved.
    std::unique_ptr<QProcess> wrong(lan.start(1, driver(),
        { QStringLiteral("app"), lan.address(0), QStringLiteral("0b0c3c9e-1f2a-4c3d-9e8f-0a1b2c3d4e5f"),
            QStringLiteral("8787") }));
    Lines wrongSays { wrong.get(), {} };
    QTRY_VERIFY(wrongSays.find("snack"));
    QCOMPARE(text(*wrongSays.find("snack"), "snack"), "Camera not found. Check that it is still streaming.");
    QVERIFY(!wrongSays.find("item"));
    stop(wrong.get());

    std::unique_ptr<QProcess> app(
        lan.start(1, driver(), { QStringLiteral("app"), lan.address(0), code, QStringLiteral("8787") }));
    Lines appSays { app.get(), {} };
    QTRY_VERIFY(appSays.find("item"));
    const LineJson saved = *appSays.find("item");
    const LineJson &item = saved["item"];
    QCOMPARE(text(item, "connectionMethod"), "local");
    QCOMPARE(text(item, "streamId"), streamId);
    // The route answer's address: the camera's own LAN address and port.
    QCOMPARE(text(item, "serverHttp"), QStringLiteral("http://%1:8787").arg(lan.address(0)));
    QCOMPARE(text(saved, "storedCode"), code);
    const bool decoding = QTest::qWaitFor(
        [&] { return appSays.find("frames") && appSays.find("frames")->value("frames", 0) > 5; }, 45000);
    if (!decoding)
        qWarning().noquote() << "app:" << app->readAllStandardError().right(3000) << "\ncamera:"
                             << camera->readAllStandardError().right(3000);
    QVERIFY(decoding);

    stop(app.get());
    stop(camera.get());
}

QTEST_GUILESS_MAIN(TestPairingAcrossLan)
#include "tst_pairing_across_lan.moc"
