#pragma once

#include <functional>
#include <optional>

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

#include "services/casting/baby_cast_target.h"
#include "services/casting/cast_discovery_settings.h"
#include "services/casting/dns_message.h"

/**
 * One DNS-SD search for casting targets of one service type: the instances (PTR), then for each in turn its TXT
 * keys, its SRV records and the address of each SRV host. Never fails: any error ends the search with what was
 * found. Owned by BabyCastService for the length of one search.
 */
class MdnsTargetSearch : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(const BabyCastTargetList &)>;

    MdnsTargetSearch(BabyCastKind kind, bool video, const QString &serviceType, bool receiverConfigured,
        const CastDiscoverySettings &settings, QObject *parent = nullptr);

    /// Starts the search; `done` is called once, from the event loop.
    void run(Done done);

private:
    friend class TestCastDiscoveryRules;

    /// Key-value pairs of a TXT record: each string split at NUL, comma and semicolon; later keys win.
    static QHash<QString, QString> _parseTxt(const QList<QByteArray> &texts);
    /// The readable part of an instance name: no service suffix, no hexadecimal device prefix, real spaces.
    static QString _cleanMdnsName(const QString &instance);

    void collectInstance(const DnsRecord &pointer);
    void nextInstance();
    void _lookupTxt(const QString &instance);
    void lookupServices(const QString &instance);
    void resolveNextService();
    void _lookupIp(const QString &host, std::function<void(std::optional<QString>)> then);
    BabyCastTarget targetFor(const DnsRecord &service, const std::optional<QString> &address) const;
    void finish();

    BabyCastKind _kind;
    bool _video;
    QString _serviceType;
    bool _receiverConfigured;
    CastDiscoverySettings _settings;
    MdnsClient *_client = nullptr;
    Done _done;

    QStringList _instances;
    int _instanceIndex = -1;
    QHash<QString, QString> _txt;
    QList<DnsRecord> _pendingServices;
    bool _servicesEnded = false;
    bool _resolving = false;
    BabyCastTargetList _targets;
};
