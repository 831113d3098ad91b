#pragma once

#include <QUrl>

/**
 * A loopback TCP port where connections are refused, kept so for the object's life: a socket bound to it that never
 * listens. A port that was listened on and given up is not that: the whole suite shares one network namespace, and
 * another test's server or the kernel's next pick may take it at once, so a "refused" request then reaches a server.
 */
class RefusingPort
{
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort &) = delete;
    RefusingPort &operator=(const RefusingPort &) = delete;

    /// 0 when no port could be bound.
    quint16 port() const { return _port; }
    /// "http://127.0.0.1:<port>" (or another scheme).
    QUrl url(const QString &scheme = QStringLiteral("http")) const;

private:
    int _socket = -1;
    quint16 _port = 0;
};
