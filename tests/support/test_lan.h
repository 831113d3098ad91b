#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

/**
 * Two or more test hosts on a LAN of their own: one network namespace per host, each with an "eth0" joined to a
 * bridge in a further namespace, addresses 10.213.<n>.<i+1>/24, routes for multicast (224.0.0.0/4) and limited
 * broadcast (255.255.255.255/32) on eth0. Nothing these hosts send can reach any other network, so LAN discovery,
 * broadcast and multicast may be tested on them. Needs root (the suite runs in its own namespace as root);
 * everything is removed again when the object goes.
 */
class TestLan
{
public:
    explicit TestLan(int hostCount);
    ~TestLan();
    TestLan(const TestLan &) = delete;
    TestLan &operator=(const TestLan &) = delete;

    /// False when the hosts could not be made; error() says why.
    bool isUp() const { return _up; }
    QString error() const { return _error; }

    int hostCount() const { return _hostCount; }
    QString namespaceName(int host) const;
    QString address(int host) const;
    QString broadcastAddress() const;

    /// Puts the test's own network namespace on the LAN as one more host (an interface of its own, removed with the
    /// LAN) and gives its address, or an empty one on failure (error() says why). For a program that must run where
    /// the test runs, as an app on the test's display and session bus. That namespace is the whole suite's: while the
    /// interface is there every other test sees a LAN address of "this computer" (in pairing links, QR codes, ICE
    /// candidates), so a test that joins runs alone (RUN_SERIAL).
    QString joinTestNamespace();

    /// Starts `program` inside a host's namespace; the process is owned by the caller.
    QProcess *start(int host, const QString &program, const QStringList &arguments, QObject *parent = nullptr) const;
    /// Runs a command inside a host's namespace to its end; true when it exited with 0. Its standard output goes to
    /// `output` when given.
    bool run(int host, const QString &program, const QStringList &arguments, QString *output = nullptr,
             int timeoutMs = 10000) const;

private:
    bool ip(const QStringList &arguments);
    bool running(const QStringList &inNamespace, const QString &interface);
    bool switchFramesPastTheFirewall();
    QString switchNamespace() const;

    int _hostCount;
    int _subnet;
    QString _prefix;
    QString _joinedInterface;
    bool _up = false;
    QString _error;
};
