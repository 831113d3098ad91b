#pragma once

#include <QList>
#include <QString>
#include <QUrl>

/**
 * Turns an address the user typed for a camera on the local network into the base URLs to ask, and a base URL
 * that answered into the addresses a pairing carries.
 */
class LocalNetworkAddress
{
public:
    /// The ports tried after the configured one when the typed address names none; 80 is written as no port.
    static constexpr int kFallbackPorts[] = { 8787, 8080, 8090, 80 };

    /// Candidate base URLs in the order to try them; empty when the text names no host.
    static QList<QUrl> candidates(const QString &address, int configuredPort);
    /// Scheme, host and port of `url`, leaving out 80 for http and 443 for https: "http://192.168.1.50".
    static QString baseHttpUrl(const QUrl &url);
    /// The signalling address on the same host, with the port always written: "ws://192.168.1.50:80/ws".
    static QString baseWsUrl(const QUrl &url);
};
