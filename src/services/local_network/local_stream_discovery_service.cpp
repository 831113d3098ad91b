#include "services/local_network/local_stream_discovery_service.h"

#include <QPromise>
#include <QTimer>

#include "services/local_network/discovery_error.h"
#include "services/local_network/discovery_messages.h"
#include "services/local_network/discovery_socket.h"

namespace {

// One running search. It deletes itself when its time is up; the service (its parent) deletes the ones still
// running when it goes, and their futures then end as cancelled.
class DiscoverySearch : public QObject
{
public:
    explicit DiscoverySearch(QObject *parent) : QObject(parent) { _promise.start(); }

    QFuture<QList<DiscoveredVelmoraStream>> future() { return _promise.future(); }

    void run()
    {
        try {
            _socket.open([this](const Json &message, const QHostAddress &) { record(message); });
            QString error;
            if (!_socket.send(DiscoveryMessages::query(Timestamp::now()), &error))
                throw DiscoveryError(QStringLiteral("Could not send the discovery query: %1").arg(error));
        } catch (const DiscoveryError &) {
            _socket.close();
            _promise.setException(std::current_exception());
            _promise.finish();
            deleteLater();
            return;
        }
        // Single shot, so the result completes once; precise, as a coarse timer may end the search 5 % early.
        QTimer::singleShot(LocalStreamDiscoveryService::kListenMs, Qt::PreciseTimer, this, [this] { complete(); });
    }

private:
    void record(const Json &message)
    {
        std::optional<DiscoveredVelmoraStream> stream = DiscoveryMessages::readBeacon(message, Timestamp::now());
        if (!stream)
            return;
        for (DiscoveredVelmoraStream &known : _streams) {
            if (known.streamId == stream->streamId) {
                known = *stream;
                return;
            }
        }
        _streams.append(*stream);
    }

    void complete()
    {
        _socket.close();
        _promise.addResult(_streams);
        _promise.finish();
        deleteLater();
    }

    DiscoverySocket _socket;
    QPromise<QList<DiscoveredVelmoraStream>> _promise;
    QList<DiscoveredVelmoraStream> _streams;
};

} // namespace

LocalStreamDiscoveryService::LocalStreamDiscoveryService(QObject *parent) : QObject(parent) {}

QFuture<QList<DiscoveredVelmoraStream>> LocalStreamDiscoveryService::discover()
{
    auto *search = new DiscoverySearch(this);
    QFuture<QList<DiscoveredVelmoraStream>> future = search->future();
    search->run();
    return future;
}
