/*
 * Publishes a stream to a WHIP server: a peer makes an offer, the offer is posted over HTTP, and
 * the reply's body is applied to the peer as the answer. _starting holds the promise of the start
 * under way and is empty otherwise, so callbacks test it to see whether they still matter.
 * succeed(), fail() and abandonStart() take that promise out before settling it, which settles it
 * once. The peer and the resource URL outlive the start and are released by stop(), which start()
 * calls first.
 */
#include "services/connectivity/custom_whip_publisher.h"

#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include "services/connectivity/capture_whip_peer_connection.h"
#include "services/connectivity/whip_error.h"
#include "services/services_log.h"

namespace {

constexpr const char *kTimedOutProperty = "velmoraTimedOut";

// Errors name the kind of failure only: Qt's error strings quote the URL, which may carry the pairing code.
QString networkErrorName(QNetworkReply::NetworkError error)
{
    const char *name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    // A value that the enum does not list has no key, so its number is shown.
    return name ? QString::fromLatin1(name) : QString::number(int(error));
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    // An absent port counts as the scheme's default, so an https URL without a port matches one
    // with 443. Taking the default from `a` serves both, since the schemes must match anyway.
    const int defaultPort = a.scheme() == QLatin1String("https") ? 443 : 80;
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(defaultPort) == b.port(defaultPort);
}

// Aborts `reply` when it has not finished within `limitMs`; the reply then finishes marked as timed out.
void limitReply(QNetworkReply *reply, int limitMs)
{
    // As a child of the reply the timer is deleted with it and cannot fire on a reply that is
    // gone.
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, [reply] {
        // Set before abort(), which emits finished() at once; the finished handlers read this
        // mark.
        reply->setProperty(kTimedOutProperty, true);
        reply->abort();
    });
    timer->start(limitMs);
}

bool timedOut(const QNetworkReply *reply)
{
    return reply->property(kTimedOutProperty).toBool();
}

std::optional<int> httpStatus(const QNetworkReply *reply)
{
    // No status means that no HTTP response arrived, as with a refused connection.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? std::optional<int>(status.toInt()) : std::nullopt;
}

QNetworkRequest requestTo(const QUrl &url)
{
    QNetworkRequest request(url);
    // Any answer but 2xx is a refusal; following a redirect could also carry the token to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

} // namespace

CustomWhipPublisher::CustomWhipPublisher(QObject *parent) : QObject(parent), _network(new QNetworkAccessManager(this))
{
}

CustomWhipPublisher::~CustomWhipPublisher()
{
    // Settles a pending start with an error, so its caller is not left waiting. The DELETE request
    // is sent by stop(), not here.
    abandonStart();
    if (_peer) {
        _peer->disconnect(this);
        _peer->close();
    }
}

QFuture<void> CustomWhipPublisher::start(const QString &bearerToken, PeerFactory makePeer, const QUrl &publishUrl)
{
    // Must come before the new token and URL are stored, because stop() uses the old ones to
    // delete the old resource. It also fails a start that is still under way.
    QFuture<void> stopped = stop();
    _starting = std::make_shared<QPromise<void>>();
    _starting->start();
    // Taken before proceed() can run: publish() may fail at once, and fail() empties _starting.
    QFuture<void> result = _starting->future();
    const quint64 generation = ++_generation;
    _token = bearerToken.trimmed();
    _publishUrl = publishUrl;

    auto proceed = [this, generation, makePeer = std::move(makePeer)] {
        // A later start() or stop() raises _generation, so an outdated continuation does nothing.
        // On a new object stop() makes it 1 and this start 2; another stop() makes it 3, and the
        // continuation holding 2 gives up.
        if (generation == _generation && _starting)
            publish(makePeer);
    };
    if (stopped.isFinished())
        proceed();
    else
        stopped.then(this, std::move(proceed));
    return result;
}

QFuture<void> CustomWhipPublisher::start(const QString &bearerToken, CapturePipeline *stream, const QUrl &publishUrl)
{
    return start(
        bearerToken, [stream] { return std::make_unique<CaptureWhipPeerConnection>(stream); }, publishUrl);
}

QFuture<void> CustomWhipPublisher::stop()
{
    abandonStart();
    // Taking the URL and the peer out of the members means that another stop() neither deletes nor
    // closes them again, and that a new start can fill them.
    const std::optional<QUrl> resource = std::exchange(_resourceUrl, std::nullopt);
    std::shared_ptr<WhipPeerConnection> peer = std::move(_peer);
    if (peer)
        peer->disconnect(this);

    auto done = std::make_shared<QPromise<void>>();
    done->start();
    QFuture<void> result = done->future();
    // Holds the peer alive until the server has answered or the time limit has passed; the future
    // finishes after the close.
    auto closePeer = [done, peer] {
        if (peer)
            peer->close();
        done->finish();
    };
    if (!resource) {
        closePeer();
        return result;
    }

    QNetworkRequest request = requestTo(*resource);
    // The server that issued the token also guards the resource; another origin never sees the token.
    if (!_token.isEmpty() && sameOrigin(*resource, _publishUrl))
        request.setRawHeader("Authorization", "Bearer " + _token.toUtf8());
    QNetworkReply *reply = _network->deleteResource(request);
    limitReply(reply, _limits.stopMs);
    const int limitMs = _limits.stopMs;
    connect(reply, &QNetworkReply::finished, this, [reply, closePeer, limitMs] {
        reply->deleteLater();
        const std::optional<int> status = httpStatus(reply);
        QString error;
        // Checked before the status, since a reply aborted halfway may already carry one. A
        // failure here is logged and the stop still completes normally.
        if (timedOut(reply))
            error = QStringLiteral("no answer within %1 ms").arg(limitMs);
        else if (!status)
            error = networkErrorName(reply->error());
        else if (*status < 200 || *status > 299)
            error = QStringLiteral("HTTP status %1").arg(*status);
        if (!error.isEmpty())
            qCDebug(lcServices).noquote() << QStringLiteral("Velmora custom WHIP stop failed: ") + error;
        closePeer();
    });
    return result;
}

void CustomWhipPublisher::publish(PeerFactory makePeer)
{
    _peer = makePeer ? makePeer() : nullptr;
    if (!_peer) {
        fail(QStringLiteral("Custom streaming peer connection could not be made"));
        return;
    }
    // Handlers are connected before the offer is requested, so signals raised inside that call are
    // not missed.
    WhipPeerConnection *peer = _peer.get();
    connect(peer, &WhipPeerConnection::offerCreated, this, [this](const QString &sdp) {
        // A null _offerSdp means no offer yet, so a second offer is ignored.
        if (_starting && _offerSdp.isNull())
            offerReady(sdp.isNull() ? QStringLiteral("") : sdp);
    });
    connect(peer, &WhipPeerConnection::gatheringCompleted, this, [this] {
        if (_starting && !_offerSdp.isNull())
            sendOffer();
    });
    connect(peer, &WhipPeerConnection::answerApplied, this, [this] {
        // A cleared _publishReply together with _offerSent shows that the server has replied;
        // before that, an applied answer does not complete the start.
        if (_starting && _offerSent && !_publishReply)
            succeed();
    });
    connect(peer, &WhipPeerConnection::failed, this, [this](const QString &error) {
        if (_starting)
            fail(error);
    });
    peer->createSendOnlyOffer();
}

void CustomWhipPublisher::offerReady(const QString &offerSdp)
{
    _offerSdp = offerSdp;
    // Gathering may have completed before the offer was reported, and then no later signal would
    // trigger the sending.
    if (_peer->isGatheringComplete()) {
        sendOffer();
        return;
    }
    // Gathering that does not complete in time is no error: the offer goes with the candidates found so far.
    _gatheringTimer = new QTimer(this);
    _gatheringTimer->setSingleShot(true);
    connect(_gatheringTimer, &QTimer::timeout, this, &CustomWhipPublisher::sendOffer);
    _gatheringTimer->start(_limits.gatheringMs);
}

void CustomWhipPublisher::sendOffer()
{
    // Both the gathering signal and the timer lead here; the first one sends and the other finds
    // _offerSent set.
    if (!_starting || _offerSent)
        return;
    _offerSent = true;
    delete std::exchange(_gatheringTimer, nullptr);

    // Preferred over the stored offer because the current description can include candidates
    // gathered since then.
    QString sdp = _peer->localDescriptionSdp();
    if (sdp.trimmed().isEmpty())
        sdp = _offerSdp;
    if (sdp.trimmed().isEmpty()) {
        fail(QStringLiteral("Custom streaming server offer was empty"));
        return;
    }
    QNetworkRequest request = requestTo(_publishUrl);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/sdp"));
    request.setRawHeader("Accept", "application/sdp");
    if (!_token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + _token.toUtf8());
    _publishReply = _network->post(request, sdp.toUtf8());
    limitReply(_publishReply, _limits.publishMs);
    QNetworkReply *reply = _publishReply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { publishReplied(reply); });
}

void CustomWhipPublisher::publishReplied(QNetworkReply *reply)
{
    reply->deleteLater();
    // Cleared before the answer is applied, because the answerApplied handler accepts the answer
    // only when no reply is pending.
    _publishReply = nullptr;
    if (timedOut(reply)) {
        // Dividing by 1000.0 keeps fractions: 1500 ms reads as 1.5 seconds.
        fail(QStringLiteral("Custom streaming server did not answer within %1 seconds").arg(_limits.publishMs / 1000.0));
        return;
    }
    const std::optional<int> status = httpStatus(reply);
    if (!status) {
        fail(QStringLiteral("Custom streaming server could not be reached (%1)").arg(networkErrorName(reply->error())));
        return;
    }
    if (*status < 200 || *status > 299) {
        fail(QStringLiteral("Custom streaming server rejected WHIP publish: %1").arg(*status));
        return;
    }
    const QByteArray location = reply->rawHeader("Location").trimmed();
    // A relative Location is resolved against the publish URL: with the path /live/whip, "abc"
    // becomes /live/abc and "/abc" stays /abc. It is stored before the answer is applied, so
    // stop() can delete the resource even if that step fails. Without a Location, stop() just
    // closes the peer.
    if (!location.isEmpty())
        _resourceUrl = _publishUrl.resolved(QUrl(QString::fromUtf8(location)));
    _peer->applyAnswer(QString::fromUtf8(reply->readAll()));
}

void CustomWhipPublisher::succeed()
{
    std::shared_ptr<QPromise<void>> promise = std::move(_starting);
    abandonStart(); // clears what is left of the start; the promise is already taken
    promise->finish();
}

void CustomWhipPublisher::fail(const QString &message)
{
    // Taken first, or abandonStart() would settle it with its own "was stopped" message. The
    // promise is settled last, when the start's state is already reset for code that reacts to it.
    std::shared_ptr<QPromise<void>> promise = std::move(_starting);
    abandonStart();
    if (promise) {
        promise->setException(std::make_exception_ptr(WhipError(message)));
        promise->finish();
    }
}

void CustomWhipPublisher::abandonStart()
{
    ++_generation;
    delete std::exchange(_gatheringTimer, nullptr);
    if (QNetworkReply *reply = std::exchange(_publishReply, nullptr)) {
        // Disconnected first, since abort() emits finished() and publishReplied() would report a
        // failure. With that handler gone, the reply has to be deleted here.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    _offerSdp = QString();
    _offerSent = false;
    if (std::shared_ptr<QPromise<void>> promise = std::move(_starting)) {
        promise->setException(std::make_exception_ptr(WhipError(QStringLiteral("Custom streaming publish was stopped"))));
        promise->finish();
    }
}
