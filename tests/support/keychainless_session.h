#pragma once

#include <QMetaType>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

/**
 * A session without a keychain, as the environment of a child process (see ChildTestRun): each way a desktop can
 * lack one. The child also gets an empty runtime folder of its own, so that no user bus socket there is found.
 * BusWithoutKeychain starts a D-Bus session daemon of the test's own that can start no service at all (so no
 * Secret Service); it is stopped, by its process id, when the object goes.
 */
class KeychainlessSession
{
public:
    enum class Kind {
        NoBusNoDisplay,     ///< no bus address and no X display to autolaunch one on
        NoDbusLaunch,       ///< no bus address, a display, but no dbus-launch to start a bus with
        DanglingAddress,    ///< an address where no bus listens (a bus that went away)
        EmptyAddress,       ///< the address variable set but empty
        BusWithoutKeychain, ///< a working session bus on which no keychain service exists
    };

    explicit KeychainlessSession(Kind kind);
    ~KeychainlessSession();
    KeychainlessSession(const KeychainlessSession &) = delete;
    KeychainlessSession &operator=(const KeychainlessSession &) = delete;

    /// Empty when the session is ready; else why it could not be made.
    const QString &error() const { return _error; }
    /// This process's environment changed into the session's.
    QProcessEnvironment environment() const { return _environment; }
    /// The private bus's address (BusWithoutKeychain only).
    const QString &busAddress() const { return _busAddress; }

private:
    bool startPrivateBus();

    QTemporaryDir _dir;
    QProcessEnvironment _environment;
    QString _busAddress;
    qint64 _busPid = 0;
    QString _error;
};

Q_DECLARE_METATYPE(KeychainlessSession::Kind)
