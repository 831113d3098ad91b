#pragma once

#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

/// A dbus-daemon of the test's own, with no services but those the test registers (no activation either).
class PrivateBus
{
public:
    PrivateBus()
    {
        QFile config(_folder.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return;
        config.write(QStringLiteral("<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>"
                                    "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                    "<allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                                    "</policy></busconfig>")
                         .arg(_folder.path())
                         .toUtf8());
        config.close();
        _daemon.start(QStringLiteral("dbus-daemon"),
            { QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                QStringLiteral("--print-address=1") });
        if (_daemon.waitForStarted(10000) && _daemon.waitForReadyRead(10000))
            _address = QString::fromUtf8(_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        for (const QString &name : std::as_const(_connections))
            QDBusConnection::disconnectFromBus(name);
        _daemon.terminate();
        _daemon.waitForFinished(5000);
    }
    bool isUp() const { return !_address.isEmpty(); }
    /// The bus's address, for the environment of a program that should use it.
    const QString &address() const { return _address; }
    /// A connection of its own (the lock and each stub have one, as separate programs would).
    QDBusConnection connect()
    {
        static int count = 0;
        const QString name = QStringLiteral("private-bus-%1").arg(++count);
        _connections.append(name);
        return QDBusConnection::connectToBus(_address, name);
    }

private:
    QTemporaryDir _folder;
    QProcess _daemon;
    QString _address;
    QStringList _connections;
};
