/*
 * Builds each text from members declared before it; `_hosts` is declared last, so `hosts` is moved
 * from only after `_host` has read its first entry.
 */
#include "services/local_network/local_lan_server_info.h"

LocalLanServerInfo::LocalLanServerInfo(QStringList hosts, quint16 port, const QString &streamId, const QString &code)
    : _host(hosts.isEmpty() ? QString::fromLatin1(kFallbackHost) : hosts.first())
    , _port(port)
    , _serverHttp(QStringLiteral("http://%1:%2").arg(_host).arg(port))
    , _serverWs(QStringLiteral("ws://%1:%2/ws").arg(_host).arg(port))
    , _webUrl(QStringLiteral("%1/watch/%2?code=%3").arg(_serverHttp, streamId, code))
    , _hosts(std::move(hosts))
{
}
