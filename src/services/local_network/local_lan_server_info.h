#pragma once

#include <QString>
#include <QStringList>

/**
 * Where a running LAN stream server can be reached: the chosen host, the HTTP and WebSocket bases on it, the
 * browser link (which carries the pairing code) and every private LAN address of this computer in preference
 * order. Made by LocalLanStreamServer::start from the bound port; a plain value.
 */
class LocalLanServerInfo
{
public:
    static constexpr const char *kFallbackHost = "127.0.0.1";

    LocalLanServerInfo() = default;
    /// `host` = the first of `hosts`, or 127.0.0.1 when there is none.
    LocalLanServerInfo(QStringList hosts, quint16 port, const QString &streamId, const QString &code);

    const QString &host() const { return _host; }
    quint16 port() const { return _port; }
    const QString &serverHttp() const { return _serverHttp; } ///< "http://<host>:<port>"
    const QString &serverWs() const { return _serverWs; }     ///< "ws://<host>:<port>/ws"
    const QString &webUrl() const { return _webUrl; }         ///< "<serverHttp>/watch/<streamId>?code=<code>"
    const QStringList &hosts() const { return _hosts; }

    bool operator==(const LocalLanServerInfo &other) const = default;

private:
    QString _host;
    quint16 _port = 0;
    QString _serverHttp;
    QString _serverWs;
    QString _webUrl;
    QStringList _hosts;
};
