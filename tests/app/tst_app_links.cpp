// The app as a user starts it with a link: `velmora <link>` connects the camera; a second start hands its link to
// the running app and ends.
#include <sys/stat.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <nlohmann/json.hpp>

#include "platform/preference_store.h"
#include "support/loopback_http_server.h"
#include "support/temp_app_folders.h"
#include "support/test_paths.h"

namespace {

const QString kFirst = QStringLiteral("5b0c3c91-1f2a-4c3d-9e8f-0a1b2c3d4e5f");
const QString kSecond = QStringLiteral("5b0c3c92-1f2a-4c3d-9e8f-0a1b2c3d4e5f");
const QString kCode = QStringLiteral("9d8c7b6a-5e4f-4a3b-8c2d-1e0f9a8b7c6d");

} // namespace

class TestAppLinks : public QObject
{
    Q_OBJECT

private:
    LoopbackHttpServer _routes;
    QProcessEnvironment _env;
    std::unique_ptr<QTemporaryDir> _runtime;

    int lookupsOf(const QString &streamId) const
    {
        int count = 0;
        for (const LoopbackHttpServer::Request &request : _routes.requests())
            count += request.path == QStringLiteral("/api/streams/%1/route").arg(streamId) ? 1 : 0;
        return count;
    }
    QString watchLink(const QString &streamId) const
    {
        return _routes.httpUrl(QStringLiteral("/watch/%1").arg(streamId)).toString() + QStringLiteral("?code=") + kCode;
    }
    std::unique_ptr<QProcess> start(const QStringList &arguments)
    {
        auto app = std::make_unique<QProcess>();
        app->setProcessEnvironment(_env);
        app->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app->start(appProgramPath(), arguments);
        return app;
    }
    /// A later start: it hands its link over to `running` and ends at once with 0.
    void handOver(const QProcess &running, const QString &link)
    {
        QVERIFY2(running.state() == QProcess::Running,
            qPrintable(QStringLiteral("the first app ended: status %1, code %2")
                           .arg(int(running.exitStatus()))
                           .arg(running.exitCode())));
        std::unique_ptr<QProcess> later = start({ link });
        QVERIFY(later->waitForFinished(15000));
        QCOMPARE(later->exitStatus(), QProcess::NormalExit);
        QCOMPARE(later->exitCode(), 0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(_routes.start());
        _routes.setHandler([](const QHttpServerRequest &request) {
            const QString streamId = request.url().path().section(QLatin1Char('/'), 3, 3);
            const nlohmann::json body { { "ok", true },
                { "route",
                    { { "streamId", streamId.toStdString() }, { "serverHttp", "http://10.213.9.2:8787" },
                        { "serverWs", "ws://10.213.9.2:8787/ws" } } } };
            return QHttpServerResponse("application/json", QByteArray::fromStdString(body.dump()));
        });
    }

    void linksReachTheOneRunningApp()
    {
        TempAppFolders folders;
        {
            // A user who has seen the onboarding: the home screen, which takes the links, comes right after the intro.
            PreferenceStore preferences = PreferenceStore::open(folders.path(QStringLiteral(".config/Velmora/preferences.json")));
            preferences.setBool(QStringLiteral("onboardingSeen"), true);
        }
        _runtime = std::make_unique<QTemporaryDir>();
        QVERIFY(QFile::setPermissions(_runtime->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        _env = QProcessEnvironment::systemEnvironment();
        _env.insert(QStringLiteral("XDG_RUNTIME_DIR"), _runtime->path());

        // Started with a camera's watch link (with blanks around it, as a shell may pass it): one route lookup.
        std::unique_ptr<QProcess> app = start({ QStringLiteral(" %1 ").arg(watchLink(kFirst)) });
        QVERIFY(app->waitForStarted());
        QTRY_COMPARE(lookupsOf(kFirst), 1);
        const QString preferences = folders.path(QStringLiteral(".config/Velmora/preferences.json"));
        auto saved = [&](const QString &streamId) {
            QFile file(preferences);
            return file.open(QIODevice::ReadOnly) && file.readAll().contains(streamId.toUtf8());
        };
        QTRY_VERIFY(saved(kFirst));

        // The running app's socket: in the user's runtime folder, the user's alone.
        const QString socket = _runtime->filePath(QStringLiteral("velmora-links"));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(socket).constData(), &info), 0);
        QVERIFY(S_ISSOCK(info.st_mode));
        QCOMPARE(info.st_mode & 077, 0u);

        // The same link again, without the blanks: handed over, and not connected twice.
        handOver(*app, watchLink(kFirst));
        // A velmora: link (what a browser passes on) carries a pairing text: it connects the second camera.
        const nlohmann::json payload { { "type", "tavrin_stream" }, { "streamId", kSecond.toStdString() },
            { "code", kCode.toStdString() }, { "serverHttp", _routes.httpUrl().toString().toStdString() },
            { "serverWs", _routes.wsUrl(QStringLiteral("/ws")).toString().toStdString() } };
        handOver(*app, QStringLiteral("velmora:")
            + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(payload.dump()))));
        QTRY_COMPARE(lookupsOf(kSecond), 1);
        QTRY_VERIFY(saved(kSecond));
        QCOMPARE(lookupsOf(kFirst), 1);
        // An invalid link sends nothing; nor does a start without a link (it only brings the window up).
        handOver(*app, QStringLiteral("https://example.test/not-a-camera"));
        handOver(*app, QString());
        // The first camera's link is no longer the last one handled: it connects again, and is the only request.
        const int before = int(_routes.requests().size());
        handOver(*app, watchLink(kFirst));
        QTRY_COMPARE(lookupsOf(kFirst), 2);
        QCOMPARE(int(_routes.requests().size()), before + 1);
        QVERIFY2(app->state() == QProcess::Running,
            qPrintable(QStringLiteral("the first app ended: status %1, code %2")
                           .arg(int(app->exitStatus()))
                           .arg(app->exitCode())));

        app->terminate();
        QVERIFY(app->waitForFinished(15000));
    }

    void theDesktopEntryHandlesTheScheme()
    {
        const QString entry = sourcePath(QStringLiteral("src/platform/velmora.desktop"));
        QProcess validate;
        validate.start(QStringLiteral("desktop-file-validate"), { entry });
        QVERIFY(validate.waitForFinished(10000));
        QVERIFY2(validate.exitCode() == 0, validate.readAllStandardOutput().constData());

        // Registered for a user as run.sh does it, in throwaway folders: the entry names this build's program.
        QTemporaryDir user;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), user.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), user.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), user.filePath(QStringLiteral("config")));
        auto run = [&](const QString &program, const QStringList &arguments) {
            QProcess process;
            process.setProcessEnvironment(env);
            process.start(program, arguments);
            process.waitForFinished(20000);
            if (process.exitCode() != 0)
                qWarning().noquote() << process.readAllStandardError();
            return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0
                ? std::optional(QString::fromUtf8(process.readAllStandardOutput()).trimmed())
                : std::nullopt;
        };
        const QString program = QFileInfo(appProgramPath()).absolutePath();
        QVERIFY(run(sourcePath(QStringLiteral("scripts/register-desktop-entry.sh")), { program }));
        const QString installed = user.filePath(QStringLiteral("data/applications/velmora.desktop"));
        QCOMPARE(run(QStringLiteral("desktop-file-validate"), { installed }), std::optional(QString()));
        QFile file(installed);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains(QStringLiteral("\nExec=\"%1/velmora\" %u\n").arg(program).toUtf8()));
        QCOMPARE(run(QStringLiteral("xdg-mime"), { QStringLiteral("query"), QStringLiteral("default"),
                                                    QStringLiteral("x-scheme-handler/velmora") }),
            std::optional(QStringLiteral("velmora.desktop")));
    }
};

QTEST_GUILESS_MAIN(TestAppLinks)
#include "tst_app_links.moc"
