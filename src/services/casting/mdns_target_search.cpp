/*
 * Runs a chain of DNS lookups in which the end of one step starts the next: instances first, then
 * for one instance at a time its text keys, its services and the address of each service host. The
 * instance index, text keys and service queue are members reused for each instance, so two
 * instances must not overlap. Targets gather in _targets until nextInstance() runs past the last
 * instance and finish() hands them over.
 */
#include "services/casting/mdns_target_search.h"

#include <QRegularExpression>
#include <QTimer>

#include "services/casting/mdns_client.h"

MdnsTargetSearch::MdnsTargetSearch(BabyCastKind kind, bool video, const QString &serviceType, bool receiverConfigured,
    const CastDiscoverySettings &settings, QObject *parent)
    : QObject(parent)
    , _kind(kind)
    , _video(video)
    , _serviceType(serviceType)
    , _receiverConfigured(receiverConfigured)
    , _settings(settings)
{
}

void MdnsTargetSearch::run(Done done)
{
    _done = std::move(done);
    _client = new MdnsClient(_settings.mdns, _settings.mdnsLookupTimeoutMs, this);
    if (!_client->start()) {
        // Deferred so that the callback does not run inside run() itself.
        QTimer::singleShot(0, this, &MdnsTargetSearch::finish);
        return;
    }
    // Service types live in the link-local domain.
    _client->lookup(
        _serviceType + QStringLiteral(".local"), DnsRecord::PTR, _settings.mdnsPointerQuietMs, 0,
        [this](const DnsRecord &record) { collectInstance(record); }, [this] { nextInstance(); });
}

void MdnsTargetSearch::collectInstance(const DnsRecord &pointer)
{
    if (!pointer.target.isEmpty() && !_instances.contains(pointer.target, Qt::CaseInsensitive))
        _instances.append(pointer.target);
}

void MdnsTargetSearch::nextInstance()
{
    // The index starts at -1, so with two instances the calls give 0, 1 and 2, and the third ends
    // the search. With no instances the first call ends it with an empty list.
    ++_instanceIndex;
    if (_instanceIndex >= _instances.size()) {
        finish();
        return;
    }
    _lookupTxt(_instances.at(_instanceIndex));
}

void MdnsTargetSearch::_lookupTxt(const QString &instance)
{
    // Without this, a device that sends no name or model would take those of the previous one.
    // Several TXT records of one instance are merged, the later value winning.
    _txt.clear();
    _client->lookup(
        instance, DnsRecord::TXT, _settings.mdnsTextQuietMs, 0,
        [this](const DnsRecord &record) { _txt.insert(_parseTxt(record.texts)); },
        [this, instance] { lookupServices(instance); });
}

void MdnsTargetSearch::lookupServices(const QString &instance)
{
    _pendingServices.clear();
    // Tells an empty queue that may still fill from one that is done. The SRV lookup has no quiet
    // time, so it runs to the client's default time-out while services found early are already
    // being resolved.
    _servicesEnded = false;
    _client->lookup(
        instance, DnsRecord::SRV, 0, 0,
        [this](const DnsRecord &record) {
            _pendingServices.append(record);
            resolveNextService();
        },
        [this] {
            _servicesEnded = true;
            resolveNextService();
        });
}

// SRV records are handled one at a time, each after its host's address lookup.
void MdnsTargetSearch::resolveNextService()
{
    // Called for a new record, for the end of the SRV lookup and after each resolved service.
    // While an address lookup runs, the first two just leave their mark; its completion calls here
    // again and picks up the queue or the end.
    if (_resolving)
        return;
    if (_pendingServices.isEmpty()) {
        if (_servicesEnded)
            nextInstance();
        return;
    }
    _resolving = true;
    const DnsRecord service = _pendingServices.takeFirst();
    QString host = service.target;
    if (host.endsWith(QLatin1Char('.')))
        host.chop(1);
    _lookupIp(host, [this, service](const std::optional<QString> &address) {
        // The target is built before _resolving is cleared, while _instanceIndex and _txt still
        // belong to this service's instance.
        storeTargetById(_targets, targetFor(service, address));
        _resolving = false;
        resolveNextService();
    });
}

void MdnsTargetSearch::_lookupIp(const QString &host, std::function<void(std::optional<QString>)> then)
{
    // Shared by both handlers so that `then` runs once, with the first address or with nullopt
    // when the wait ends.
    auto settled = std::make_shared<bool>(false);
    // The id is known after lookup() returns, yet the record handler needs it. The client delivers
    // cached records from the event loop, so the id is set by then.
    auto lookupId = std::make_shared<int>(0);
    *lookupId = _client->lookup(
        host, DnsRecord::A, 0, _settings.mdnsAddressWaitMs,
        [this, then, settled, lookupId](const DnsRecord &record) {
            if (*settled)
                return;
            *settled = true;
            _client->cancel(*lookupId);
            then(record.address.toString());
        },
        [then, settled] {
            if (*settled)
                return;
            *settled = true;
            then(std::nullopt);
        });
}

BabyCastTarget MdnsTargetSearch::targetFor(const DnsRecord &service, const std::optional<QString> &address) const
{
    const QString instance = _instances.at(_instanceIndex);
    const QString friendlyName = _txt.value(QStringLiteral("fn"));
    const std::optional<QString> model
        = _txt.contains(QStringLiteral("md")) ? std::optional<QString>(_txt.value(QStringLiteral("md"))) : std::nullopt;
    // With fn "Kitchen" and md "Speaker" the name is "Kitchen - Speaker"; with both "Kitchen" it
    // stays "Kitchen". Without fn the cleaned instance name takes its place.
    QString name = friendlyName.isEmpty() ? _cleanMdnsName(instance) : friendlyName;
    if (model && !model->isEmpty() && *model != name)
        name += QStringLiteral(" - ") + *model;

    QString host = service.target;
    if (host.endsWith(QLatin1Char('.')))
        host.chop(1);

    BabyCastTarget target;
    // Built from the raw instance name, so a changed friendly name keeps the same id.
    target.id = babyCastKindName(_kind) + QLatin1Char(':') + instance;
    target.name = name;
    target.kind = _kind;
    target.host = address.value_or(host);
    target.port = service.port;
    target.model = model;
    target.directCastReady = _kind == BabyCastKind::googleCast && _receiverConfigured;
    target.audio = true;
    target.video = _video;
    return target;
}

void MdnsTargetSearch::finish()
{
    if (!_done)
        return;
    if (_client)
        _client->stop();
    const Done done = std::move(_done);
    // A moved-from std::function has no guaranteed state, and the check above relies on an empty
    // one to call back once.
    _done = nullptr;
    done(_targets);
}

QHash<QString, QString> MdnsTargetSearch::_parseTxt(const QList<QByteArray> &texts)
{
    static const QRegularExpression separators(QStringLiteral("[\\x{0000},;]"));
    QHash<QString, QString> pairs;
    for (const QByteArray &text : texts) {
        const QStringList pieces = QString::fromUtf8(text).split(separators);
        for (const QString &piece : pieces) {
            const qsizetype equals = piece.indexOf(QLatin1Char('='));
            // Drops pieces without a key or an equals sign. "fn=Den;md=TV" gives two pairs, "flag"
            // and "=x" give none, and "a=b=c" gives key "a" with value "b=c".
            if (equals >= 1)
                pairs.insert(piece.left(equals), piece.mid(equals + 1));
        }
    }
    return pairs;
}

QString MdnsTargetSearch::_cleanMdnsName(const QString &instance)
{
    // Instance names arrive fully qualified, so the service suffix may be followed by the ".local" domain.
    static const QRegularExpression serviceSuffix(
        QStringLiteral("\\.(_googlecast|_airplay|_raop)\\._tcp(\\.local)?\\.?$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression devicePrefix(QStringLiteral("^[0-9A-Fa-f]+@"));
    // For example "1A2B@Den\032TV._raop._tcp.local" loses its suffix, then its prefix, and ends as
    // "Den TV". The replaced text is the four characters backslash, 0, 3 and 2.
    QString name = instance;
    name.remove(serviceSuffix);
    name.remove(devicePrefix);
    name.replace(QStringLiteral("\\032"), QStringLiteral(" "));
    return name.trimmed();
}
