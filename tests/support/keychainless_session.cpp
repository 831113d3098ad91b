/*
 * Prepares the environment for a child process that is to find no keychain. The constructor copies
 * this process's environment, moves the runtime folder into a temporary one and then changes the
 * bus address, display or search path to suit the kind. One kind also runs a dbus-daemon, whose
 * printed address goes into that environment and whose pid the destructor signals. A failure
 * throws nothing and only leaves a text in _error, so error() has to be looked at before the
 * environment is used.
 */
#include "support/keychainless_session.h"

#include <csignal>

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

// A session bus with no service folders: nothing can be activated on it, the Secret Service included.
constexpr char kBusConfig[] = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

const QString kAddressVariable = QStringLiteral("DBUS_SESSION_BUS_ADDRESS");

} // namespace

KeychainlessSession::KeychainlessSession(Kind kind)
    : _environment(QProcessEnvironment::systemEnvironment())
{
    const QString runtime = _dir.filePath(QStringLiteral("runtime"));
    // The XDG rules want a runtime folder that only its owner can enter, hence the narrowed
    // permissions.
    if (!_dir.isValid() || !QDir().mkpath(runtime)
        || !QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        _error = QStringLiteral("no temporary folder");
        return;
    }
    _environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    switch (kind) {
    case Kind::NoBusNoDisplay:
        _environment.remove(kAddressVariable);
        _environment.remove(QStringLiteral("DISPLAY"));
        break;
    case Kind::NoDbusLaunch:
        _environment.remove(kAddressVariable);
        if (!_environment.contains(QStringLiteral("DISPLAY")))
            _environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":0"));
        // A search path where no dbus-launch can be found, whatever this computer has installed.
        _environment.insert(QStringLiteral("PATH"), _dir.filePath(QStringLiteral("empty-bin")));
        break;
    case Kind::DanglingAddress:
        // Nothing creates no-bus, so the address is well formed but a connection to it finds no
        // socket.
        _environment.insert(kAddressVariable, QStringLiteral("unix:path=") + _dir.filePath(QStringLiteral("no-bus")));
        break;
    case Kind::EmptyAddress:
        _environment.insert(kAddressVariable, QString());
        break;
    case Kind::BusWithoutKeychain:
        if (startPrivateBus())
            _environment.insert(kAddressVariable, _busAddress);
        break;
    }
}

KeychainlessSession::~KeychainlessSession()
{
    // The pid stays 0 unless the daemon printed one, and kill() with 0 would signal this process's
    // whole group.
    if (_busPid > 0)
        ::kill(pid_t(_busPid), SIGTERM);
}

bool KeychainlessSession::startPrivateBus()
{
    const QString configPath = _dir.filePath(QStringLiteral("bus.conf"));
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly)
        || config.write(QString::fromLatin1(kBusConfig).arg(_dir.path()).toUtf8()) < 0) {
        _error = QStringLiteral("cannot write the bus configuration");
        return false;
    }
    // Closing flushes QFile's buffer; the daemon must find the whole text when it reads the file.
    config.close();
    QProcess daemon;
    // With --fork the started process ends once the daemon is in the background, so waiting for
    // its end is enough. QProcess has no hold on the forked daemon, which is why its pid is asked
    // for.
    daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + configPath,
                                                 QStringLiteral("--print-address=1"), QStringLiteral("--print-pid=1"),
                                                 QStringLiteral("--fork")});
    if (!daemon.waitForFinished(10000) || daemon.exitCode() != 0) {
        _error = QStringLiteral("dbus-daemon did not start: ") + QString::fromLocal8Bit(daemon.readAllStandardError());
        return false;
    }
    // Output such as "unix:path=/tmp/x,guid=1", newline, "4242", newline gives two lines: the
    // address and pid 4242.
    const QStringList lines = QString::fromLocal8Bit(daemon.readAllStandardOutput()).split(QLatin1Char('\n'),
                                                                                          Qt::SkipEmptyParts);
    if (lines.size() < 2) {
        _error = QStringLiteral("dbus-daemon printed no address and pid");
        return false;
    }
    _busAddress = lines.at(0).trimmed();
    _busPid = lines.at(1).trimmed().toLongLong();
    return true;
}
