#pragma once

#include <csignal>
#include <memory>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include "core/app_state.h"
#include "models/stream_history_item.h"
#include "platform/memory_secure_store.h"
#include "platform/preference_store.h"
#include "support/private_bus.h"
#include "support/test_lan.h"
#include "support/test_waits.h"
#include "support/test_paths.h"

/// The test LAN host the camera station runs on.
inline constexpr int kCameraStationHost = 0;

/**
 * The camera station as a process on a test host, with a profile and a keychain of its own that outlive the
 * process, so that a restart finds the same stream id and pairing code. The keychain runs on a bus of the test's
 * own with a socket in the file system: the session's bus is out of reach from another network namespace.
 * The program is the build's velmora-camera (the test that uses this depends on it).
 */
class CameraStation
{
public:
    CameraStation(TestLan &lan, const BabyMonitorSettings::Changes &settings, QProcessEnvironment extra = {})
        : _lan(lan)
    {
        // The profile takes its server addresses from the environment when it is made.
        for (const QString &name : extra.keys())
            qputenv(name.toUtf8().constData(), extra.value(name).toUtf8());
        {
            MemorySecureStore secrets; // the settings are no secrets; the code is the camera's to make
            PreferenceStore prefs = PreferenceStore::open(PreferenceStore::defaultFilePath());
            AppState state(prefs, secrets);
            state.load();
            state.saveMonitorSettings(state.monitorSettings().copyWith(settings));
            streamId = state.sourceStreamId();
        }
        for (const QString &name : extra.keys())
            qunsetenv(name.toUtf8().constData());

        _env = QProcessEnvironment::systemEnvironment();
        _env.remove(QStringLiteral("QT_LOGGING_RULES"));
        if (qEnvironmentVariableIsSet("VELMORA_OUTAGE_CAMERA_LOG"))
            _env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmora.*.debug=true"));
        for (const char *name : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
            _env.insert(QString::fromLatin1(name), qEnvironmentVariable(name));
        _env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), _bus.address());
        // A runtime folder of its own: the session's keychain already has its control socket in the session's.
        _env.insert(QStringLiteral("XDG_RUNTIME_DIR"), _runtime.path());
        _env.insert(QStringLiteral("VELMORA_AUDIO_SINK"), QStringLiteral("fakesink"));
        _env.insert(QStringLiteral("VELMORA_STUN_HOST"), QStringLiteral("127.0.0.1"));
        _env.insert(extra);
    }
    ~CameraStation()
    {
        stop();
        if (_keychain.state() != QProcess::NotRunning) {
            _keychain.terminate();
            if (!_keychain.waitForFinished(5000))
                _keychain.kill();
        }
    }

    /// The keychain, unlocked, on the camera's bus.
    bool openKeychain()
    {
        if (!_bus.isUp())
            return false;
        _keychain.setProcessEnvironment(_env);
        _keychain.start(QStringLiteral("gnome-keyring-daemon"),
            { QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets") });
        if (!_keychain.waitForStarted(5000))
            return false;
        _keychain.write("velmora-test");
        _keychain.closeWriteChannel();
        QDBusConnection bus = _bus.connect();
        return QTest::qWaitFor(
            [&] { return bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value(); },
            kTestWaitBackstopMs);
    }

    /// Starts the station and waits for its LAN link, which names its stream and code.
    bool start()
    {
        _output.clear();
        // As TestLan::start does (`ip netns exec` runs the program itself), with the camera's environment.
        _process = std::make_unique<QProcess>();
        _process->setProcessEnvironment(_env);
        _process->setProcessChannelMode(QProcess::MergedChannels);
        _process->start(QStringLiteral("ip"), { QStringLiteral("netns"), QStringLiteral("exec"),
                                                  _lan.namespaceName(kCameraStationHost), program,
                                                  QStringLiteral("--test-source") });
        if (!_process->waitForStarted(5000))
            return false;
        static const QRegularExpression link(QStringLiteral("LAN viewer link: (\\S+)"));
        QRegularExpressionMatch match;
        if (!QTest::qWaitFor(
                [&] { return (match = link.match(QString::fromUtf8(output()))).hasMatch(); }, kTestWaitBackstopMs)) {
            qWarning().noquote() << "the camera said:" << _output;
            return false;
        }
        const QUrl url(match.captured(1));
        code = QUrlQuery(url).queryItemValue(QStringLiteral("code"));
        return url.path().endsWith(streamId) && !code.isEmpty();
    }

    /// This camera as a viewer saves it for its LAN route on `port` (the station's localNetworkPort).
    StreamHistoryItem::Fields savedOnLan(quint16 port) const
    {
        const QString address = _lan.address(kCameraStationHost);
        return { .name = "Nursery", .streamId = streamId, .code = code,
            .serverWs = QStringLiteral("ws://%1:%2/ws").arg(address).arg(port),
            .serverHttp = QStringLiteral("http://%1:%2").arg(address).arg(port), .connectionMethod = "local" };
    }

    /// A power cut: the process gets no chance to say goodbye.
    void killHard()
    {
        if (!_process || _process->state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(_process->processId()), SIGKILL);
        _process->waitForFinished(5000);
    }
    /// The camera hangs (SIGSTOP) or goes on (`halted` false): its frames and statuses stop, its sockets stay open.
    void setHalted(bool halted)
    {
        if (_process && _process->state() != QProcess::NotRunning)
            ::kill(pid_t(_process->processId()), halted ? SIGSTOP : SIGCONT);
    }
    void stop()
    {
        if (!_process || _process->state() == QProcess::NotRunning)
            return;
        setHalted(false); // a halted process would not hear the request to end
        _process->terminate();
        if (!_process->waitForFinished(10000))
            _process->kill();
        _process->waitForFinished(5000);
    }
    /// The camera host's network goes (`up` false) or comes back.
    bool setLinkUp(bool up)
    {
        return _lan.run(kCameraStationHost, QStringLiteral("ip"),
            { QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("eth0"), up ? QStringLiteral("up") : QStringLiteral("down") });
    }
    QByteArray output() { return _output += _process ? _process->readAll() : QByteArray(); }
    /// The station's process (`ip netns exec` becomes the program).
    qint64 processId() const { return _process ? _process->processId() : 0; }
    /// Lets go of what the station said so far, for a run too long to keep it all.
    void forgetOutput()
    {
        output();
        _output.clear();
    }

    QString streamId;
    QString code;
    /// The station's program: another build's may be set before start(), to compare two builds.
    QString program = cameraProgramPath();

private:
    TestLan &_lan;
    PrivateBus _bus;
    QTemporaryDir _runtime;
    QProcess _keychain;
    QProcessEnvironment _env;
    std::unique_ptr<QProcess> _process;
    QByteArray _output;
};
