// The README's run command on a fresh profile: the app comes up into the brand intro, then the onboarding.
// The test shares the X display with the app and photographs the screen (no window manager: the window sits at
// the top-left corner).
#include <QDir>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTcpSocket>
#include <QtTest>

#include "support/temp_app_folders.h"
#include "support/test_paths.h"

class TestRunCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void freshProfileStartsIntoTheIntroAndOnboarding()
    {
        TempAppFolders folders; // the app inherits the fresh HOME and XDG folders
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELMORA_BUILD_DIR"), buildPath());
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmora.features.info=true"));
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(sourcePath(QStringLiteral("scripts/run.sh")), {});
        QVERIFY(app.waitForStarted());
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT((output += app.readAll()).contains("first frame shown"), 60000);

        QTest::qWait(500);
        const QImage intro = shoot(QStringLiteral("run-intro"));
        QTest::qWait(2500);
        const QImage onboarding = shoot(QStringLiteral("run-onboarding"));
        QCOMPARE(app.state(), QProcess::Running);

        // Both show the warm page background; the onboarding has its filled primary button near the bottom
        // right, where the intro shows its feature card.
        QCOMPARE(intro.pixelColor(5, 5), QColor(0xFFFBF5));
        QCOMPARE(onboarding.pixelColor(5, 5), QColor(0xFFFBF5));
        QCOMPARE(onboarding.pixelColor(300, 700), QColor(0x006A60));
        QVERIFY(intro.pixelColor(300, 700) != QColor(0x006A60));

        // No server address was set: the run command started the cloud stand-in, which answers while the app runs.
        const QRegularExpressionMatch cloud
            = QRegularExpression(QStringLiteral("cloud stand-in at (http://[0-9.]+:[0-9]+)")).match(QString::fromUtf8(output));
        QVERIFY2(cloud.hasMatch(), output.constData());
        const QUrl cloudBase(cloud.captured(1));
        QVERIFY(answers(cloudBase));

        app.terminate();
        QVERIFY(app.waitForFinished(10000));
        output += app.readAll();
        // ...and stopped it with the app.
        QTRY_VERIFY(!answers(cloudBase));
        const QString prefs = folders.path(QStringLiteral(".config/Velmora/preferences.json"));
        QVERIFY2(QFile::exists(prefs), output.constData());
        QFile file(prefs);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QVariantMap values = QJsonDocument::fromJson(file.readAll()).toVariant().toMap()["values"].toMap();
        QCOMPARE(values.value(QStringLiteral("launchCount")).toInt(), 1);
        QVERIFY(!values.contains(QStringLiteral("onboardingSeen")));
    }

private:
    static bool answers(const QUrl &base)
    {
        QTcpSocket socket;
        socket.connectToHost(base.host(), quint16(base.port()));
        return socket.waitForConnected(2000);
    }

    QImage shoot(const QString &name)
    {
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(0, 0, 420, 760);
        QDir().mkpath(testScreenshotDir());
        screen.save(testScreenshotPath(QStringLiteral("%1.png")).arg(name));
        return screen;
    }
};

QTEST_MAIN(TestRunCommand)
#include "tst_run_command.moc"
