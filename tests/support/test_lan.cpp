#include "support/test_lan.h"

#include <atomic>

#include <cerrno>
#include <csignal>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

namespace {

/// Deletes the namespaces a killed test left behind: their names start with the owner's process id, and one whose
/// owner is gone belongs to no one. Run once a process, before its first LAN.
void removeLansOfEndedTests()
{
    static const QRegularExpression ownedLan(QStringLiteral("^vlm(\\d+)-"));
    const QStringList names = QDir(QStringLiteral("/run/netns")).entryList(QDir::Files | QDir::System);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = ownedLan.match(name);
        if (!match.hasMatch())
            continue;
        const pid_t owner = pid_t(match.captured(1).toLongLong());
        if (owner > 0 && ::kill(owner, 0) != 0 && errno == ESRCH)
            QProcess::execute(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("delete"), name});
    }
}

} // namespace

TestLan::TestLan(int hostCount) : _hostCount(hostCount)
{
    // Namespace names are one list for the whole machine, shared with every other suite running on it: the process
    // id alone comes back (ids wrap at 32768 on a busy machine) while a test killed at its time limit left its
    // namespaces behind, and one process may hold two LANs. Hence a number of this LAN and a random part too.
    static std::atomic<int> lans = 0;
    static const bool swept = (removeLansOfEndedTests(), true);
    (void)swept;
    const qint64 pid = QCoreApplication::applicationPid();
    _subnet = int(pid % 250) + 1; // each LAN is a network of its own; the subnet only tells them apart in logs
    _prefix = QStringLiteral("vlm%1-%2-%3")
                  .arg(pid)
                  .arg(lans++)
                  .arg(QRandomGenerator::global()->bounded(1u << 24), 6, 16, QLatin1Char('0'));

    _up = ip({QStringLiteral("netns"), QStringLiteral("add"), switchNamespace()})
        && ip({QStringLiteral("-n"), switchNamespace(), QStringLiteral("link"), QStringLiteral("add"), QStringLiteral("br0"),
               QStringLiteral("type"), QStringLiteral("bridge"), QStringLiteral("mcast_snooping"), QStringLiteral("0")})
        && ip({QStringLiteral("-n"), switchNamespace(), QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("br0"),
               QStringLiteral("up")})
        && switchFramesPastTheFirewall();
    for (int host = 0; _up && host < hostCount; ++host) {
        const QString ns = namespaceName(host);
        const QString port = QStringLiteral("p%1").arg(host);
        const QStringList inHost = {QStringLiteral("-n"), ns};
        const QStringList inSwitch = {QStringLiteral("-n"), switchNamespace()};
        _up = ip({QStringLiteral("netns"), QStringLiteral("add"), ns})
            && ip(inSwitch + QStringList{QStringLiteral("link"), QStringLiteral("add"), port, QStringLiteral("type"),
                                         QStringLiteral("veth"), QStringLiteral("peer"), QStringLiteral("name"),
                                         QStringLiteral("eth0"), QStringLiteral("netns"), ns})
            && ip(inSwitch + QStringList{QStringLiteral("link"), QStringLiteral("set"), port, QStringLiteral("master"),
                                         QStringLiteral("br0"), QStringLiteral("up")})
            && ip(inHost + QStringList{QStringLiteral("addr"), QStringLiteral("add"), address(host) + QStringLiteral("/24"),
                                       QStringLiteral("dev"), QStringLiteral("eth0")})
            && ip(inHost + QStringList{QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("eth0"), QStringLiteral("up")})
            && ip(inHost + QStringList{QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")})
            && running(inHost, QStringLiteral("eth0"))
            && ip(inHost + QStringList{QStringLiteral("route"), QStringLiteral("add"), QStringLiteral("224.0.0.0/4"),
                                       QStringLiteral("dev"), QStringLiteral("eth0")})
            && ip(inHost + QStringList{QStringLiteral("route"), QStringLiteral("add"), QStringLiteral("255.255.255.255/32"),
                                       QStringLiteral("dev"), QStringLiteral("eth0")});
    }
}

TestLan::~TestLan()
{
    if (!_joinedInterface.isEmpty())
        QProcess::execute(QStringLiteral("ip"), {QStringLiteral("link"), QStringLiteral("delete"), _joinedInterface});
    for (int host = 0; host < _hostCount; ++host)
        QProcess::execute(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("delete"), namespaceName(host)});
    QProcess::execute(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("delete"), switchNamespace()});
}

bool TestLan::running(const QStringList &inNamespace, const QString &interface)
{
    // A link set up is not yet running: the kernel marks it so a moment later, from a queue that every namespace's
    // network changes share, so a machine busy making and removing namespaces (other test LANs, other suites) holds
    // it back for seconds. Meanwhile programs that list the running interfaces do not see it: a WebRTC peer then
    // gathers no candidate at all and never connects.
    const QStringList show = inNamespace + QStringList{QStringLiteral("-o"), QStringLiteral("link"), QStringLiteral("show"),
                                                       QStringLiteral("dev"), interface};
    QDeadlineTimer deadline(kTestWaitBackstopMs);
    while (true) {
        QProcess process;
        process.start(QStringLiteral("ip"), show);
        if (process.waitForFinished(10000) && process.exitCode() == 0
            && process.readAllStandardOutput().contains("state UP"))
            return true;
        if (deadline.hasExpired()) {
            _error = QStringLiteral("%1 did not come up").arg(interface);
            return false;
        }
        QThread::msleep(20);
    }
}

bool TestLan::switchFramesPastTheFirewall()
{
    // Where the kernel's bridge filtering is loaded, a new namespace's bridge hands every frame it switches to the
    // IP firewall hooks, whose cost lands on the sender (a veth pair delivers in the sending thread). A LAN's switch
    // does nothing of the kind: the test hosts' switch forwards frames as they are.
    const QString settings = QStringLiteral("/proc/sys/net/bridge/bridge-nf-call-");
    QString script;
    for (const char *family : {"iptables", "ip6tables", "arptables"})
        script += QStringLiteral("[ ! -e %1%2 ] || echo 0 > %1%2; ").arg(settings, QLatin1String(family));
    return ip({QStringLiteral("netns"), QStringLiteral("exec"), switchNamespace(), QStringLiteral("sh"),
               QStringLiteral("-c"), script});
}

QString TestLan::namespaceName(int host) const
{
    return QStringLiteral("%1h%2").arg(_prefix).arg(host);
}

QString TestLan::switchNamespace() const
{
    return _prefix + QStringLiteral("sw");
}

QString TestLan::address(int host) const
{
    return QStringLiteral("10.213.%1.%2").arg(_subnet).arg(host + 1);
}

QString TestLan::broadcastAddress() const
{
    return QStringLiteral("10.213.%1.255").arg(_subnet);
}

bool TestLan::ip(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("ip"), arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        _error = QStringLiteral("ip %1: %2").arg(arguments.join(QLatin1Char(' ')),
                                                 QString::fromLocal8Bit(process.readAll()).trimmed());
        return false;
    }
    return true;
}

QString TestLan::joinTestNamespace()
{
    if (!_up || !_joinedInterface.isEmpty())
        return {};
    // The suite's tests share one namespace: the interface's name is this LAN's own (at most 15 characters).
    const QString name = QStringLiteral("vj%1").arg(QRandomGenerator::global()->bounded(1u << 24), 6, 16, QLatin1Char('0'));
    const QString port = QStringLiteral("pj");
    const QString joined = QStringLiteral("10.213.%1.200").arg(_subnet);
    const QStringList inSwitch = {QStringLiteral("-n"), switchNamespace()};
    if (!ip(inSwitch + QStringList{QStringLiteral("link"), QStringLiteral("add"), port, QStringLiteral("type"),
                                   QStringLiteral("veth"), QStringLiteral("peer"), QStringLiteral("name"), name,
                                   QStringLiteral("netns"), QString::number(QCoreApplication::applicationPid())}))
        return {};
    _joinedInterface = name;
    const bool ok = ip(inSwitch + QStringList{QStringLiteral("link"), QStringLiteral("set"), port, QStringLiteral("master"),
                                              QStringLiteral("br0"), QStringLiteral("up")})
        && ip({QStringLiteral("addr"), QStringLiteral("add"), joined + QStringLiteral("/24"), QStringLiteral("dev"), name})
        && ip({QStringLiteral("link"), QStringLiteral("set"), name, QStringLiteral("up")})
        && running({}, name);
    return ok ? joined : QString();
}

QProcess *TestLan::start(int host, const QString &program, const QStringList &arguments, QObject *parent) const
{
    auto *process = new QProcess(parent);
    process->start(QStringLiteral("ip"),
                   QStringList{QStringLiteral("netns"), QStringLiteral("exec"), namespaceName(host), program} + arguments);
    return process;
}

bool TestLan::run(int host, const QString &program, const QStringList &arguments, QString *output, int timeoutMs) const
{
    QProcess process;
    process.start(QStringLiteral("ip"),
                  QStringList{QStringLiteral("netns"), QStringLiteral("exec"), namespaceName(host), program} + arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitCode() != 0) {
        qWarning().noquote() << "TestLan: command failed in" << namespaceName(host) << program
                             << arguments.join(QLatin1Char(' ')) << ":" << process.readAllStandardError();
        return false;
    }
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput());
    return true;
}
