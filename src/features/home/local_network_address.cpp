/*
 * Turns a typed address into an ordered list of base URLs to ask, and writes a base URL out for
 * HTTP and for signalling. The pairing code asks the candidates in turn and passes the one that
 * answered to the other two methods. No state is kept between calls, and no request is sent here.
 */
#include "features/home/local_network_address.h"

#include <QRegularExpression>

namespace {

constexpr int kHttpPort = 80;
constexpr int kHttpsPort = 443;

QString schemeOf(const QUrl &url)
{
    return url.scheme().isEmpty() ? QStringLiteral("http") : url.scheme();
}

bool namesPort(const QString &text)
{
    static const QRegularExpression port(QStringLiteral(":\\d+(?:/|$)"));
    return port.match(text).hasMatch();
}

} // namespace

QList<QUrl> LocalNetworkAddress::candidates(const QString &address, int configuredPort)
{
    QString text = address.trimmed();
    if (text.isEmpty())
        return {};
    if (!text.contains(QLatin1String("://")))
        text.prepend(QLatin1String("http://"));
    const QUrl typed(text);
    if (!typed.isValid() || typed.host().isEmpty())
        return {};
    QList<int> ports;
    if (namesPort(text))
        ports.append(typed.port()); // -1 when the digits were not the URL's port: then nothing is tried
    else
        ports << configuredPort << QList<int>(std::begin(kFallbackPorts), std::end(kFallbackPorts));

    QList<QUrl> urls;
    QStringList seen;
    for (int port : ports) {
        if (port <= 0)
            continue;
        // Only scheme, host and port are carried over; a typed path or query is dropped.
        QUrl url;
        url.setScheme(schemeOf(typed));
        url.setHost(typed.host());
        if (port != kHttpPort)
            url.setPort(port);
        if (seen.contains(url.toString()))
            continue;
        seen.append(url.toString());
        urls.append(url);
    }
    return urls;
}

QString LocalNetworkAddress::baseHttpUrl(const QUrl &url)
{
    // QUrl writes a port equal to the scheme's default out (http://h:80), so the default is left out by hand.
    QUrl base;
    base.setScheme(schemeOf(url));
    base.setHost(url.host());
    const int port = url.port();
    const bool isDefault = (port == kHttpPort && base.scheme() == QLatin1String("http"))
        || (port == kHttpsPort && base.scheme() == QLatin1String("https"));
    if (port > 0 && !isDefault)
        base.setPort(port);
    return base.toString();
}

QString LocalNetworkAddress::baseWsUrl(const QUrl &url)
{
    const bool secure = url.scheme() == QLatin1String("https");
    QUrl ws;
    ws.setScheme(secure ? QStringLiteral("wss") : QStringLiteral("ws"));
    ws.setHost(url.host());
    ws.setPort(url.port() > 0 ? url.port() : (secure ? kHttpsPort : kHttpPort));
    ws.setPath(QStringLiteral("/ws"));
    return ws.toString();
}
