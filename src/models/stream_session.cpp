/*
 * Builds the web viewer link for a running stream. webUrl passes the stored fields to webUrlFor,
 * which chooses the router or server address; publicViewerBaseFor then maps own hosts to the
 * public viewer site and cuts other addresses that have a host down to scheme, host and port.
 */
#include "models/stream_session.h"

#include <QStringList>
#include <QUrl>

namespace {

const QStringList &ownHosts()
{
    // Lower-cased to match the lower-cased host in the lookup. Entries are not trimmed, so the
    // build setting must have no spaces around its commas.
    static const QStringList hosts
        = QStringLiteral(VELMORA_OWN_HOSTS).toLower().split(QLatin1Char(','), Qt::SkipEmptyParts);
    return hosts;
}

} // namespace

QString StreamSession::publicViewerSite()
{
    QString site = qEnvironmentVariable("VELMORA_PUBLIC_VIEWER_BASE").trimmed();
    if (site.isEmpty())
        site = QStringLiteral(VELMORA_DEFAULT_PUBLIC_VIEWER_BASE);
    // webUrlFor appends "/watch/", so a slash left here would be doubled.
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return site;
}

QString StreamSession::webUrl() const
{
    return webUrlFor(_f.code, _f.serverHttp, _f.streamId, _f.routerHttp);
}

QString StreamSession::webUrlFor(
    const QString &code, const QString &serverHttp, const QString &streamId, const std::optional<QString> &routerHttp)
{
    // A blank router address would give a link without any host.
    const bool useRouter = routerHttp && !routerHttp->trimmed().isEmpty();
    const QString base = publicViewerBaseFor(useRouter ? *routerHttp : serverHttp);
    return base + QStringLiteral("/watch/") + streamId + QStringLiteral("?code=") + code;
}

QString StreamSession::publicViewerBaseFor(const QString &address)
{
    const QString trimmed = address.trimmed();
    const QUrl uri(trimmed);
    if (!uri.isValid() || uri.host().isEmpty())
        return trimmed;
    // Only the host is compared, so an own host matches whatever its port or path.
    if (ownHosts().contains(uri.host().toLower()))
        return publicViewerSite();
    return _origin(uri);
}

QString StreamSession::_origin(const QUrl &uri)
{
    const QString scheme = uri.scheme().toLower();
    QString host = uri.host().toLower();
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']'); // an IPv6 address needs its brackets back
    QString origin = scheme + QStringLiteral("://") + host;
    const int port = uri.port();
    const bool defaultPort
        = (scheme == QLatin1String("https") && port == 443) || (scheme == QLatin1String("http") && port == 80);
    // QUrl::port() is -1 when none is given; 443 under https is dropped, 8443 is kept.
    if (port != -1 && !defaultPort)
        origin += QLatin1Char(':') + QString::number(port);
    return origin;
}
