/*
 * Discovery and casting run here as two separate chains of callbacks. Discovery starts its
 * searches side by side, gathers their lists in one shared object, and merges them when the last
 * has reported. Casting takes the targets one after another; a Google Cast target passes through
 * connecting, launching the receiver and sending the link, and awaitStep() bounds both waits.
 * _sessions holds the sessions by target id, and a session is taken out of that map before it is
 * closed, so stopAll() does not close it a second time.
 */
#include "services/casting/baby_cast_service.h"

#include <algorithm>

#include <QHash>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include "services/casting/cast_session.h"
#include "services/casting/dlna_target_search.h"
#include "services/casting/mdns_target_search.h"

#ifndef TAVRIN_CAST_APP_ID
#define TAVRIN_CAST_APP_ID ""
#endif

namespace {

const QString kTavrinReceiverNamespace = QStringLiteral("urn:x-cast:com.morrowfen.receiver");
const QString kReceiverTimeoutMessage = QStringLiteral("Cast receiver did not connect in time.");
const QString kSessionClosedMessage = QStringLiteral("Cast session was closed.");
const QString kNoReceiverMessage = QStringLiteral(
    "Google Cast needs a registered Velmora receiver app id. Build with TAVRIN_CAST_APP_ID to enable direct casting.");

QString audioOnlyMessage(BabyCastKind kind)
{
    return babyCastKindLabel(kind)
        + QStringLiteral(" supports audio media, but Velmora does not yet expose a DLNA/RAOP audio stream. Use screen "
                         "mirroring, a browser viewer, or a future audio/HLS gateway.");
}

QString noWebViewerMessage(BabyCastKind kind)
{
    return babyCastKindLabel(kind)
        + QStringLiteral(" cannot open a WebRTC web viewer directly. Use screen mirroring, AirPlay/browser, or a "
                         "future HLS/DLNA gateway.");
}

// Lets a location without a port and one that spells out the usual port give the same
// de-duplication key. An unknown scheme gives 0.
int defaultPort(const QString &scheme)
{
    if (scheme == QLatin1String("http") || scheme == QLatin1String("ws"))
        return 80;
    if (scheme == QLatin1String("https") || scheme == QLatin1String("wss"))
        return 443;
    return 0;
}

// Waits for a fixed number of parts and then hands all of them over.
struct DiscoveryJoin
{
    BabyCastTargetList googleCast;
    BabyCastTargetList airPlay;
    BabyCastTargetList dlna;
    // Must equal the number of searches discover() starts: with a smaller count the handler would
    // run before all lists are in, with a larger one it would never run.
    int remaining = 3;
};

} // namespace

BabyCastService::BabyCastService(QObject *parent)
    : BabyCastService(buildReceiverAppId(), parent)
{
}

BabyCastService::BabyCastService(const QString &receiverAppId, QObject *parent)
    : QObject(parent)
    , _receiverAppId(receiverAppId)
{
}

BabyCastService::~BabyCastService() = default;

QString BabyCastService::buildReceiverAppId()
{
    // The macro must expand to a quoted literal, because QStringLiteral builds its string at
    // compile time.
    return QStringLiteral(TAVRIN_CAST_APP_ID);
}

bool BabyCastService::hasConfiguredReceiver() const
{
    // An id made of spaces counts as none; the places that send or compare the id trim it in the
    // same way.
    return !_receiverAppId.trimmed().isEmpty();
}

void BabyCastService::discover(TargetsHandler done)
{
    auto join = std::make_shared<DiscoveryJoin>();
    // The member pointer says which list a search fills, so the merge order stays the same
    // whichever search ends first. The callbacks share ownership of `join`, which keeps early
    // results until the last one arrives.
    auto partDone = [join, done](BabyCastTargetList DiscoveryJoin::*part, const BabyCastTargetList &targets) {
        (*join).*part = targets;
        if (--join->remaining == 0 && done)
            done(_mergeTargets(join->googleCast, join->airPlay, join->dlna));
    };
    _discoverMdnsTargets(BabyCastKind::googleCast, true, QStringLiteral("_googlecast._tcp"),
        [partDone](const BabyCastTargetList &found) { partDone(&DiscoveryJoin::googleCast, found); });
    _discoverAirPlay([partDone](const BabyCastTargetList &found) { partDone(&DiscoveryJoin::airPlay, found); });
    _discoverDlna([partDone](const BabyCastTargetList &found) { partDone(&DiscoveryJoin::dlna, found); });
}

void BabyCastService::_discoverMdnsTargets(
    BabyCastKind kind, bool video, const QString &serviceType, std::function<void(const BabyCastTargetList &)> done)
{
    // As a child of the service, a search that is still running goes away with it.
    auto *search = new MdnsTargetSearch(kind, video, serviceType, hasConfiguredReceiver(), _settings, this);
    search->run([search, done](const BabyCastTargetList &found) {
        // Deleted later, not here, because the search is still inside its own callback.
        search->deleteLater();
        done(found);
    });
}

// Video-capable AirPlay receivers first, then audio-only RAOP ones; the later search wins on equal ids.
void BabyCastService::_discoverAirPlay(std::function<void(const BabyCastTargetList &)> done)
{
    // These two searches run one after the other, so the AirPlay part takes as long as both
    // together.
    _discoverMdnsTargets(
        BabyCastKind::airPlay, true, QStringLiteral("_airplay._tcp"), [this, done](const BabyCastTargetList &video) {
            _discoverMdnsTargets(BabyCastKind::airPlay, false, QStringLiteral("_raop._tcp"),
                [video, done](const BabyCastTargetList &audio) {
                    BabyCastTargetList merged = video;
                    for (const BabyCastTarget &target : audio)
                        storeTargetById(merged, target);
                    done(merged);
                });
        });
}

void BabyCastService::_discoverDlna(std::function<void(const BabyCastTargetList &)> done)
{
    auto *search = new DlnaTargetSearch(_settings, this);
    search->run([search, done](const BabyCastTargetList &found) {
        search->deleteLater();
        done(found);
    });
}

BabyCastTargetList BabyCastService::_mergeTargets(
    const BabyCastTargetList &googleCast, const BabyCastTargetList &airPlay, const BabyCastTargetList &dlna)
{
    // Duplicates go first, while the list is still in search order; on a full tie the earlier
    // search's entry stays.
    BabyCastTargetList targets = _dedupeTargets(googleCast + airPlay + dlna);
    // The stable sort keeps devices with equal names in the order Google Cast, AirPlay, DLNA.
    std::stable_sort(targets.begin(), targets.end(), [](const BabyCastTarget &a, const BabyCastTarget &b) {
        return a.name.toLower().compare(b.name.toLower(), Qt::CaseSensitive) < 0;
    });
    return targets;
}

QString BabyCastService::_targetDedupeKey(const BabyCastTarget &target)
{
    const QString kind = babyCastKindName(target.kind);
    if (target.location && !target.location->isEmpty()) {
        const QUrl url(*target.location);
        // The path is left out, so two descriptions served from one host and port count as one
        // device. A DLNA location with scheme http, host "tv" and no port gives
        // "dlna:location:tv:80".
        if (url.isValid() && !url.host().isEmpty()) {
            return QStringLiteral("%1:location:%2:%3")
                .arg(kind, url.host())
                .arg(url.port(defaultPort(url.scheme().toLower())));
        }
        // Without a usable host the whole location text is compared.
        return kind + QStringLiteral(":location:") + *target.location;
    }
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    // Runs of white space become one space before the ends are trimmed, so "Living   Room " and
    // "living room" match.
    const QString name = target.name.toLower().replace(whiteSpace, QStringLiteral(" ")).trimmed();
    return QStringList { kind, target.host.toLower(), QString::number(target.port), name }.join(QLatin1Char(':'));
}

const BabyCastTarget &BabyCastService::_preferTarget(const BabyCastTarget &kept, const BabyCastTarget &candidate)
{
    // What a device can show outweighs what is known about it, both ways: an audio-only twin that happens to carry
    // a model name must not hide the video-capable one.
    if (candidate.directCastReady != kept.directCastReady)
        return candidate.directCastReady ? candidate : kept;
    if (candidate.video != kept.video)
        return candidate.video ? candidate : kept;
    if (!kept.location && candidate.location)
        return candidate;
    if (!kept.model && candidate.model)
        return candidate;
    // A candidate has to offer something more to win; otherwise the entry found first stays.
    return kept;
}

BabyCastTargetList BabyCastService::_dedupeTargets(const BabyCastTargetList &targets)
{
    BabyCastTargetList kept;
    QHash<QString, qsizetype> indexByKey;
    for (const BabyCastTarget &target : targets) {
        const QString key = _targetDedupeKey(target);
        const auto seen = indexByKey.constFind(key);
        if (seen == indexByKey.constEnd()) {
            // The index stays valid because entries are only appended or replaced in place, never
            // removed.
            indexByKey.insert(key, kept.size());
            kept.append(target);
        } else {
            // _preferTarget() may return a reference into `kept` itself, so a copy is made before
            // that element is written.
            kept[*seen] = BabyCastTarget(_preferTarget(kept.at(*seen), target));
        }
    }
    return kept;
}

void BabyCastService::castToTargets(const BabyCastTargetList &targets, const QString &url, ResultsHandler done)
{
    auto results = std::make_shared<QList<BabyCastResult>>();
    // An empty list, or targets that are turned down at once, would otherwise call `done` before
    // this method returns.
    QTimer::singleShot(0, this, [=, this] { castNext(results, targets, url, done); });
}

void BabyCastService::castNext(
    std::shared_ptr<QList<BabyCastResult>> results, BabyCastTargetList remaining, QString url, ResultsHandler done)
{
    if (remaining.isEmpty()) {
        if (done)
            done(*results);
        return;
    }
    const BabyCastTarget target = remaining.takeFirst();
    // Holds the list without the current target, so one call moves on by one target. It must run
    // exactly once per target: a second call would cast the rest again, and a missing one would
    // leave `done` uncalled.
    auto next = [=, this](const BabyCastResult &result) {
        results->append(result);
        castNext(results, remaining, url, done);
    };
    // These kinds are answered without any connection; `video` chooses the text, so an audio-only
    // RAOP receiver gets the audio message.
    if (target.kind != BabyCastKind::googleCast) {
        next({ target, false, target.video ? noWebViewerMessage(target.kind) : audioOnlyMessage(target.kind) });
        return;
    }
    if (!hasConfiguredReceiver()) {
        next({ target, false, kNoReceiverMessage });
        return;
    }
    castToGoogleCast(target, url, next);
}

void BabyCastService::castToGoogleCast(
    const BabyCastTarget &target, const QString &url, std::function<void(BabyCastResult)> done)
{
    // A device has one session in the map at a time. A step still waiting on the earlier session
    // ends with the "closed" error when that session closes.
    if (CastSession *previous = takeSession(target.id))
        closeSession(previous, [] {});
    auto *session = new CastSession(target.id, target.host, quint16(target.port), this);
    session->setExpectedAppId(_receiverAppId.trimmed());
    // Entered before the connection opens, so stopAll() can also close a session that is still
    // connecting.
    _sessions[target.id] = session;

    auto fail = [this, session, target, done](const QString &message) {
        if (takeSession(target.id) == session)
            closeSession(session, [] {});
        done({ target, false, message });
    };
    // Connecting and launching each get the full time-out, so with the default 12000 ms one device
    // can hold up the list for about 24 seconds.
    awaitStep(
        session, [session] { session->open(); }, &CastSession::opened,
        [=, this] {
            _launchReceiver(session, [=](const std::optional<QString> &error) {
                if (error) {
                    fail(*error);
                    return;
                }
                // Goes to the launched application's transport id if the session has one,
                // otherwise to the platform receiver.
                session->sendMessage(kTavrinReceiverNamespace,
                    session->transportId().value_or(CastSession::kPlatformReceiverId),
                    Json { { "type", "LOAD_TAVRIN" }, { "url", toStdString(url) }, { "title", "Velmora" },
                        { "autoplay", true } });
                // Success means that the message was handed to the session; no answer is awaited.
                // The session stays in _sessions, where stopAll() finds it.
                done({ target, true, QStringLiteral("Casting started.") });
            });
        },
        fail);
}

// Runs `start` and waits for `signal` of the session, for the launch time-out at most; a session error, its
// closing or the time-out goes to `onError` instead. Exactly one of the two handlers is called.
void BabyCastService::awaitStep(CastSession *session, std::function<void()> start, void (CastSession::*signal)(),
    std::function<void()> onDone, std::function<void(const QString &)> onError)
{
    // Shared by all four handlers: the first one to settle wins and the others do nothing.
    auto settled = std::make_shared<bool>(false);
    auto *timer = new QTimer(session);
    timer->setSingleShot(true);
    auto connections = std::make_shared<QList<QMetaObject::Connection>>();
    auto settle = [settled, timer, connections] {
        if (*settled)
            return false;
        *settled = true;
        // The session outlives the step, and the next step connects its own handlers to the same
        // signals; old ones left connected would pile up.
        for (const auto &connection : *connections)
            QObject::disconnect(connection);
        timer->stop();
        timer->deleteLater();
        return true;
    };
    connections->append(connect(session, signal, this, [=] {
        if (settle())
            onDone();
    }));
    connections->append(connect(session, &CastSession::failed, this, [=](const QString &message) {
        if (settle())
            onError(message);
    }));
    // stopAll (or a new cast to the same device) may close the session while a step still waits.
    connections->append(connect(session, &CastSession::closed, this, [=] {
        if (settle())
            onError(kSessionClosedMessage);
    }));
    connections->append(connect(timer, &QTimer::timeout, this, [=] {
        if (settle())
            onError(kReceiverTimeoutMessage);
    }));
    timer->start(_launchTimeoutMs);
    // Comes last, so a signal sent from inside start() already finds its handler and the timer
    // running.
    start();
}

void BabyCastService::_launchReceiver(CastSession *session, std::function<void(const std::optional<QString> &)> done)
{
    auto launch = [this, session] {
        session->sendMessage(CastSession::kReceiverNamespace,
            session->transportId().value_or(CastSession::kPlatformReceiverId),
            Json { { "type", "LAUNCH" }, { "appId", toStdString(_receiverAppId.trimmed()) } });
        // A session that is already connected might not announce it again, so the signal is raised
        // here to end the wait. The session is the timer's context, so nothing fires once it has
        // been deleted.
        if (session->state() == CastSession::State::connected)
            QTimer::singleShot(0, session, [session] { Q_EMIT session->receiverConnected(); });
    };
    // Folds both outcomes into one handler: no value means success, a text is the error.
    awaitStep(
        session, launch, &CastSession::receiverConnected, [done] { done(std::nullopt); },
        [done](const QString &message) { done(message); });
}

// Hands the session over to the caller, who must close it; returns null when the target has none.
CastSession *BabyCastService::takeSession(const QString &targetId)
{
    const auto found = _sessions.find(targetId);
    if (found == _sessions.end())
        return nullptr;
    CastSession *session = found->second;
    _sessions.erase(found);
    return session;
}

void BabyCastService::closeSession(CastSession *session, std::function<void()> done)
{
    // Connected before close() is called, since the signal may come from inside it. The session is
    // deleted later because it is then still sending that signal.
    connect(session, &CastSession::closed, this, [session, done] {
        session->deleteLater();
        done();
    });
    session->close();
}

void BabyCastService::stopAll(std::function<void()> done)
{
    std::map<QString, CastSession *> sessions;
    // Empties the map before anything closes, so handlers that change _sessions while sessions
    // close cannot disturb the loop below.
    sessions.swap(_sessions);
    // The extra one stands for the loop itself. With two sessions the count starts at 3, so even
    // if both close at once it stops at 1 until the last line. With none it goes from 1 to 0, and
    // `done` still runs.
    auto remaining = std::make_shared<int>(int(sessions.size()) + 1);
    auto oneClosed = [this, remaining, done] {
        if (--*remaining == 0 && done)
            QTimer::singleShot(0, this, done);
    };
    for (const auto &[id, session] : sessions)
        closeSession(session, oneClosed);
    oneClosed();
}
