#pragma once

#include <functional>
#include <map>

#include <QHostAddress>
#include <QObject>
#include <QSet>

#include "services/casting/dns_message.h"

class QTimer;
class QUdpSocket;

/**
 * A small multicast DNS querier: it sends one-question queries and hands the matching records of every response
 * it hears to the lookups waiting for them. Records heard earlier are kept, so a lookup first gets what the
 * additional records of earlier answers already told (responders rate-limit repeats of the same record).
 * Runs on the thread that owns it. Callbacks may start or cancel lookups, or stop the client.
 */
class MdnsClient : public QObject
{
    Q_OBJECT
public:
    /// Where queries go. The default is the mDNS group on port 5353, shared with other mDNS software on this
    /// computer; tests point it at a unicast responder and bind to any free port.
    struct Endpoint
    {
        QHostAddress address { QStringLiteral("224.0.0.251") };
        quint16 port = 5353;
        quint16 bindPort = 5353;
    };
    using RecordHandler = std::function<void(const DnsRecord &)>;
    using EndHandler = std::function<void()>;

    /// The lookup time-out every lookup has unless it asks for a shorter one.
    static constexpr int kDefaultLookupTimeoutMs = 5000;

    explicit MdnsClient(
        Endpoint endpoint, int defaultLookupTimeoutMs = kDefaultLookupTimeoutMs, QObject *parent = nullptr);
    ~MdnsClient() override;

    /// Opens the socket (and joins the group); false when that fails.
    bool start();
    /// Ends every lookup without calling their end handlers and closes the socket.
    void stop();

    /**
     * Asks for the records of `name` and `type`. `onRecord` gets each distinct matching record once; the lookup
     * ends after `quietMs` without a new record (when > 0), after `timeoutMs` (the client's default when <= 0), or
     * when cancelled; `onEnd` is called when it ends by time. Returns an id for cancel().
     */
    int lookup(const QString &name, quint16 type, int quietMs, int timeoutMs, RecordHandler onRecord, EndHandler onEnd);
    void cancel(int lookupId);

private:
    struct Lookup
    {
        QString name;
        quint16 type = 0;
        int quietMs = 0;
        RecordHandler onRecord;
        EndHandler onEnd;
        QTimer *quietTimer = nullptr;
        QTimer *deadline = nullptr;
        QSet<QString> delivered;
    };

    void readDatagrams();
    void remember(const DnsRecord &record);
    void deliver(int lookupId, const DnsRecord &record);
    void finish(int lookupId);
    void deliverCached(int lookupId);

    Endpoint _endpoint;
    int _defaultTimeoutMs;
    QUdpSocket *_socket = nullptr;
    std::map<int, Lookup> _lookups;
    int _nextLookupId = 1;
    QList<DnsRecord> _cache;
    QSet<QString> _cachedIdentities;
};
