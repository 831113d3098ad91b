#pragma once

#include <QHostAddress>
#include <QTcpServer>
#include <QUrl>

/// A geolocation address where nothing listens (a loopback port just given up): detections fail at once and fall
/// back to the locale's region.
inline QUrl unreachableGeoService()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
}
