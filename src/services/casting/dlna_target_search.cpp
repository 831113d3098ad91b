/*
 * Collects DLNA renderers by sending one SSDP search and turning the UDP answers into targets.
 * readDatagrams() queues what arrives, and handleNext() takes one entry at a time, with _busy
 * holding the queue while a device's description is fetched. The fetch's callback stores the
 * target and calls handleNext() again, which keeps the order of arrival. Two limits end the
 * search: the window since sending and the silence since the last datagram. Both lead to finish(),
 * which hands over the targets once and runs only when no fetch is in progress.
 */
#include "services/casting/dlna_target_search.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>
#include <QUdpSocket>

#include "services/services_log.h"

DlnaTargetSearch::DlnaTargetSearch(const CastDiscoverySettings &settings, QObject *parent)
    : QObject(parent)
    , _settings(settings)
{
}

// MX: 2 has devices spread their answers over up to two seconds, which fits within the default
// 4000 ms window. The empty line at the end closes the header block.
QByteArray DlnaTargetSearch::searchRequest()
{
    return QByteArrayLiteral("M-SEARCH * HTTP/1.1\r\n"
                             "HOST: 239.255.255.250:1900\r\n"
                             "MAN: \"ssdp:discover\"\r\n"
                             "MX: 2\r\n"
                             "ST: urn:schemas-upnp-org:device:MediaRenderer:1\r\n"
                             "\r\n");
}

void DlnaTargetSearch::run(Done done)
{
    _done = std::move(done);
    _socket = new QUdpSocket(this);
    if (!_socket->bind(QHostAddress(QHostAddress::AnyIPv4), 0)
        || _socket->writeDatagram(searchRequest(), _settings.ssdpAddress, _settings.ssdpPort) < 0) {
        qCDebug(lcServices) << "SSDP search could not be sent:" << _socket->errorString();
        QTimer::singleShot(0, this, &DlnaTargetSearch::finish);
        return;
    }
    _sinceSent.start();
    _quietTimer = new QTimer(this);
    _quietTimer->setSingleShot(true);
    // If a description is still being fetched, only the flag is set, and handleNext() finishes
    // after the callback.
    connect(_quietTimer, &QTimer::timeout, this, [this] {
        _quietEnded = true;
        if (!_busy)
            finish();
    });
    _quietTimer->start(_settings.ssdpQuietMs);
    connect(_socket, &QUdpSocket::readyRead, this, &DlnaTargetSearch::readDatagrams);
}

void DlnaTargetSearch::readDatagrams()
{
    while (_socket && _socket->hasPendingDatagrams()) {
        _pending.append(_socket->receiveDatagram());
        _quietTimer->start(_settings.ssdpQuietMs);
    }
    handleNext();
}

void DlnaTargetSearch::handleNext()
{
    while (_done && !_busy && !_pending.isEmpty()) {
        // Time spent on descriptions counts too: with the defaults, two devices that each use up
        // the full 2000 ms leave the third answer unread, and the search ends with what it has.
        if (_sinceSent.elapsed() >= _settings.ssdpWindowMs) {
            finish();
            return;
        }
        const QNetworkDatagram datagram = _pending.takeFirst();
        if (isSearchAnswer(datagram.data()))
            handleAnswer(datagram);
    }
    if (_done && !_busy && _quietEnded)
        finish();
}

bool DlnaTargetSearch::isSearchAnswer(const QByteArray &datagram)
{
    // Anything else that reaches the port (noise, a stray request) would otherwise become a phantom device.
    static const QRegularExpression statusLine(
        QStringLiteral("^HTTP/\\d\\.\\d[ \t]+200(\\s|$)"), QRegularExpression::CaseInsensitiveOption);
    // Only the first line is tested: "HTTP/1.1 200 OK" passes, while a NOTIFY or M-SEARCH request
    // line does not.
    const qsizetype lineEnd = datagram.indexOf('\n');
    return statusLine.match(QString::fromLatin1(lineEnd < 0 ? datagram : datagram.left(lineEnd))).hasMatch();
}

void DlnaTargetSearch::handleAnswer(const QNetworkDatagram &datagram)
{
    // Answers are ASCII; bytes above 127 are taken as they come rather than refused.
    const QHash<QString, QString> headers = _parseSsdpHeaders(QString::fromLatin1(datagram.data()));
    const QString sender = QHostAddress(datagram.senderAddress().toIPv4Address()).toString();
    const int senderPort = datagram.senderPort();
    const QString usn = headers.value(QStringLiteral("usn"), sender + QLatin1Char(':') + QString::number(senderPort));
    const QString locationText = headers.value(QStringLiteral("location"));
    const std::optional<QString> location = locationText.isEmpty() ? std::nullopt : std::optional(locationText);
    QString server = headers.value(QStringLiteral("server"));
    if (!headers.contains(QStringLiteral("server")))
        server = headers.value(QStringLiteral("st"), QStringLiteral("DLNA device"));

    // Set before the lookup starts and cleared only after the target is stored, so one answer is
    // handled at a time.
    _busy = true;
    _friendlyName(location, [=, this](const std::optional<QString> &friendlyName) {
        BabyCastTarget target;
        // Answers that give the same location share an id, so a device replying several times
        // appears once.
        target.id = QStringLiteral("dlna:") + location.value_or(usn);
        target.name = friendlyName.value_or(server);
        target.kind = BabyCastKind::dlna;
        target.host = sender;
        target.port = senderPort;
        target.model = server;
        target.location = location;
        target.directCastReady = false;
        target.audio = true;
        target.video = false;
        storeTargetById(_targets, target);
        _busy = false;
        handleNext();
    });
}

// Calls then from the event loop, not before returning, and with nullopt when no name could be
// read. handleNext() can therefore unwind before the callback starts the next answer.
void DlnaTargetSearch::_friendlyName(
    const std::optional<QString> &location, std::function<void(std::optional<QString>)> then)
{
    // The location comes from any device on the network: read only web pages, nothing local.
    const QUrl url(location.value_or(QString()), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        QTimer::singleShot(0, this, [then] { then(std::nullopt); });
        return;
    }
    if (!_network) {
        _network = new QNetworkAccessManager(this);
        _network->setProxy(QNetworkProxy::NoProxy); // devices on the LAN are never reached through a proxy
    }
    QNetworkRequest request(url);
    QNetworkReply *reply = _network->get(request);
    // As a child of the reply, the timer is deleted with it. abort() makes the reply emit finished
    // with an error, so a timeout also reaches then.
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline->start(_settings.friendlyNameTimeoutMs);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > kMaxDescriptionBytes || total > kMaxDescriptionBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [reply, then] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
            then(std::nullopt);
            return;
        }
        // One byte over the limit is requested, so that a body of exactly 1048576 bytes is
        // accepted and a longer one is noticed.
        const QByteArray body = reply->read(kMaxDescriptionBytes + 1);
        if (body.size() > kMaxDescriptionBytes) {
            then(std::nullopt);
            return;
        }
        then(friendlyNameIn(QString::fromUtf8(body)));
    });
}

void DlnaTargetSearch::finish()
{
    if (!_done)
        return;
    if (_quietTimer)
        _quietTimer->stop();
    if (_socket) {
        _socket->disconnect(this);
        _socket->close();
    }
    const Done done = std::move(_done);
    // Cleared before the call, because a moved-from std::function has no specified content and a
    // later finish() must see that the search is over.
    _done = nullptr;
    done(_targets);
}

QHash<QString, QString> DlnaTargetSearch::_parseSsdpHeaders(const QString &text)
{
    QHash<QString, QString> headers;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // Splitting at the first colon keeps the ones inside a LOCATION URL. An index below 1
        // drops the status line, the blank line and headers without a name.
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 1)
            continue;
        headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    return headers;
}

std::optional<QString> DlnaTargetSearch::friendlyNameIn(const QString &description)
{
    static const QRegularExpression element(
        QStringLiteral("<friendlyName>([^<]+)</friendlyName>"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = element.match(description);
    const QString name = match.captured(1).trimmed();
    if (name.isEmpty())
        return std::nullopt; // a blank name would list the device with no name at all
    return name;
}
