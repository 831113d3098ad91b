/*
 * Keeps one UDP socket, a table of running lookups keyed by id and a cache of records heard, which
 * all lookups share. After start() has opened the socket, lookup() sends a query and sets timers.
 * Arriving packets go through parse and remember() to deliver(), which calls the handlers of
 * matching lookups. A lookup leaves the table through cancel(), which is silent, or through
 * finish(), which also calls its end handler. Handlers may change the table while it is in use, so
 * the code works with copied ids and looks them up again.
 */
#include "services/casting/mdns_client.h"

#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

#include "services/services_log.h"

namespace {
// A hostile or very busy network must not grow the cache without bound.
constexpr int kMaxCachedRecords = 4096;
} // namespace

MdnsClient::MdnsClient(Endpoint endpoint, int defaultLookupTimeoutMs, QObject *parent)
    : QObject(parent)
    , _endpoint(std::move(endpoint))
    , _defaultTimeoutMs(defaultLookupTimeoutMs)
{
}

MdnsClient::~MdnsClient()
{
    stop();
}

bool MdnsClient::start()
{
    // A restart drops the lookups and socket of the previous run; without a previous run this does
    // nothing.
    stop();
    _socket = new QUdpSocket(this);
    const auto share = QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint;
    bool bound = _socket->bind(QHostAddress(QHostAddress::AnyIPv4), _endpoint.bindPort, share);
    if (!bound && _endpoint.bindPort != 0) {
        // Port 5353 taken without sharing: responders answer a query from another port directly to that port.
        bound = _socket->bind(QHostAddress(QHostAddress::AnyIPv4), 0);
    }
    if (!bound) {
        qCDebug(lcServices) << "mDNS socket could not be bound:" << _socket->errorString();
        stop();
        return false;
    }
    // Joining is needed just for group traffic on the shared port. After the fallback bind the
    // local port differs, for example 49152 against 5353, and answers come straight to it.
    if (_endpoint.address.isMulticast() && _socket->localPort() == _endpoint.port
        && !_socket->joinMulticastGroup(_endpoint.address)) {
        qCDebug(lcServices) << "mDNS group could not be joined:" << _socket->errorString();
        stop();
        return false;
    }
    connect(_socket, &QUdpSocket::readyRead, this, &MdnsClient::readDatagrams);
    return true;
}

void MdnsClient::stop()
{
    // cancel() erases from _lookups, which would invalidate the iterator of a loop running over
    // the map itself.
    QList<int> ids;
    for (const auto &[id, lookup] : _lookups)
        ids.append(id);
    for (int id : ids)
        cancel(id);
    if (_socket) {
        // A handler called from readDatagrams() may be what stops the client, so the socket is
        // deleted later, and the null pointer ends that read loop.
        _socket->disconnect(this);
        _socket->close();
        _socket->deleteLater();
        _socket = nullptr;
    }
}

int MdnsClient::lookup(
    const QString &name, quint16 type, int quietMs, int timeoutMs, RecordHandler onRecord, EndHandler onEnd)
{
    const int id = _nextLookupId++;
    Lookup &entry = _lookups[id];
    entry.name = name;
    entry.type = type;
    entry.quietMs = quietMs;
    entry.onRecord = std::move(onRecord);
    entry.onEnd = std::move(onEnd);
    entry.deadline = new QTimer(this);
    entry.deadline->setSingleShot(true);
    connect(entry.deadline, &QTimer::timeout, this, [this, id] { finish(id); });
    entry.deadline->start(timeoutMs > 0 ? timeoutMs : _defaultTimeoutMs);
    // The quiet timer runs from the start, so silence ends the lookup too. With quietMs 1000 and
    // timeoutMs 5000, no record means an end at 1000 ms; new records at 800 and 1500 ms move it to
    // 2500 ms; a steady stream ends at 5000 ms.
    if (quietMs > 0) {
        entry.quietTimer = new QTimer(this);
        entry.quietTimer->setSingleShot(true);
        connect(entry.quietTimer, &QTimer::timeout, this, [this, id] { finish(id); });
        entry.quietTimer->start(quietMs);
    }
    if (_socket) {
        const QByteArray query = DnsMessage::buildQuery(name, type);
        if (_socket->writeDatagram(query, _endpoint.address, _endpoint.port) < 0)
            qCDebug(lcServices) << "mDNS query could not be sent:" << _socket->errorString();
    }
    // Hand over what is already known once the caller has the id.
    QTimer::singleShot(0, this, [this, id] { deliverCached(id); });
    return id;
}

void MdnsClient::cancel(int lookupId)
{
    const auto found = _lookups.find(lookupId);
    if (found == _lookups.end())
        return;
    // The timers may be the very senders whose time-out brought us here.
    for (QTimer *timer : { found->second.quietTimer, found->second.deadline }) {
        if (timer) {
            timer->stop();
            timer->deleteLater();
        }
    }
    _lookups.erase(found);
}

void MdnsClient::readDatagrams()
{
    while (_socket && _socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = _socket->receiveDatagram();
        const std::optional<DnsMessage> message = DnsMessage::parse(datagram.data());
        if (!message || !message->isResponse)
            continue; // malformed packets and other queriers' questions are no concern of ours
        for (const DnsRecord &record : message->records) {
            if (record.ttl == 0)
                continue; // a goodbye: the record is being withdrawn
            remember(record);
        }
    }
}

void MdnsClient::remember(const DnsRecord &record)
{
    const QString identity = record.identity();
    // A full cache stops storing, but the record still reaches the running lookups below. Storing
    // comes before delivery so that a lookup started by a handler can find this record through
    // deliverCached().
    if (!_cachedIdentities.contains(identity) && _cache.size() < kMaxCachedRecords) {
        _cachedIdentities.insert(identity);
        _cache.append(record);
    }
    QList<int> ids;
    for (const auto &[id, lookup] : _lookups)
        ids.append(id);
    for (int id : ids)
        deliver(id, record);
}

void MdnsClient::deliver(int lookupId, const DnsRecord &record)
{
    const auto found = _lookups.find(lookupId);
    if (found == _lookups.end())
        return;
    Lookup &entry = found->second;
    if (record.type != entry.type || record.name.compare(entry.name, Qt::CaseInsensitive) != 0)
        return;
    const QString identity = record.identity();
    if (entry.delivered.contains(identity))
        return;
    // Marked before the handler runs, so the same record from cache and network counts once. A
    // repeat returns above and does not extend the quiet time.
    entry.delivered.insert(identity);
    if (entry.quietTimer)
        entry.quietTimer->start(entry.quietMs);
    const RecordHandler handler = entry.onRecord; // the handler may cancel this lookup
    if (handler)
        handler(record);
}

void MdnsClient::deliverCached(int lookupId)
{
    const QList<DnsRecord> known = _cache;
    for (const DnsRecord &record : known) {
        // The handler of the previous record may have cancelled this lookup.
        if (_lookups.find(lookupId) == _lookups.end())
            return;
        deliver(lookupId, record);
    }
}

void MdnsClient::finish(int lookupId)
{
    const auto found = _lookups.find(lookupId);
    if (found == _lookups.end())
        return;
    // Copied because cancel() destroys the entry. Cancelling first also means the other timer
    // cannot end this lookup a second time.
    const EndHandler onEnd = found->second.onEnd;
    cancel(lookupId);
    if (onEnd)
        onEnd();
}
