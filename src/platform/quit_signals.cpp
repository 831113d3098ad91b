/*
 * Carries a termination signal out of the handler and into Qt's event loop, where it becomes
 * quitRequested(). On Unix the handler writes the signal number as one byte to a socket pair, and
 * a notifier on the other end reads it back; elsewhere it stores the number in an atomic that a
 * timer polls. The constructor sets up that channel before it installs the handlers, and the
 * destructor undoes both in the opposite order.
 */
#include "platform/quit_signals.h"

#include <csignal>

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <cerrno>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#else
#include <atomic>

#include <QTimer>
#endif

#include "platform/platform_log.h"

namespace {

#ifdef Q_OS_UNIX
constexpr int kSignals[] = { SIGTERM, SIGINT, SIGHUP };
int writeEnd = -1; ///< the socket the handler writes to; one QuitSignals per process

void onSignal(int signalNumber)
{
    // write() may change errno, and the interrupted code may be just about to read its own.
    const int savedErrno = errno;
    const char byte = char(signalNumber);
    // A full socket already holds a request to quit: nothing is lost by dropping this one.
    [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
    errno = savedErrno;
}
#else
constexpr int kSignals[] = { SIGTERM, SIGINT };
std::atomic<int> arrived { 0 };

void onSignal(int signalNumber)
{
    arrived.store(signalNumber);
}
#endif

} // namespace

struct QuitSignals::Private
{
#ifdef Q_OS_UNIX
    int sockets[2] = { -1, -1 };
    std::unique_ptr<QSocketNotifier> notifier;
#else
    QTimer poll; ///< no socket pair here: a look at the flag ten times a second
#endif
};

QuitSignals::QuitSignals(QObject *parent)
    : QObject(parent)
    , _d(std::make_unique<Private>())
{
#ifdef Q_OS_UNIX
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, _d->sockets) != 0) {
        qCWarning(lcPlatform) << "Velmora cannot watch for quit signals:" << qt_error_string(errno);
        // No handlers are installed on this path, so the signals keep the action they had.
        return;
    }
    ::fcntl(_d->sockets[0], F_SETFL, ::fcntl(_d->sockets[0], F_GETFL) | O_NONBLOCK);
    // Set before sigaction() below, so the handler finds a valid descriptor from its first call.
    writeEnd = _d->sockets[0];
    _d->notifier = std::make_unique<QSocketNotifier>(_d->sockets[1], QSocketNotifier::Read);
    connect(_d->notifier.get(), &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        // One byte per activation is enough: the notifier fires again while bytes remain.
        if (::read(_d->sockets[1], &byte, 1) == 1)
            Q_EMIT quitRequested(int(byte));
    });
    struct sigaction action
    {
    };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : kSignals)
        ::sigaction(signalNumber, &action, nullptr);
#else
    connect(&_d->poll, &QTimer::timeout, this, [this] {
        // Reads and clears in one step; a signal landing between a separate load and store would
        // be erased.
        if (const int signalNumber = arrived.exchange(0))
            Q_EMIT quitRequested(signalNumber);
    });
    _d->poll.start(100);
    for (const int signalNumber : kSignals)
        std::signal(signalNumber, onSignal);
#endif
}

QuitSignals::~QuitSignals()
{
    // The handlers go first, so that none can write to a socket closed below.
    for (const int signalNumber : kSignals)
        std::signal(signalNumber, SIG_DFL);
#ifdef Q_OS_UNIX
    _d->notifier.reset();
    writeEnd = -1;
    for (const int socket : _d->sockets) {
        if (socket >= 0)
            ::close(socket);
    }
#endif
}
