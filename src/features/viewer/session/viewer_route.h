#pragma once

#include <optional>

#include <QSizeF>
#include <QString>
#include <QUrl>

#include "models/json_support.h"

/**
 * How a viewer reaches a saved camera, by its connection method: "cloud" (and any unknown method) over the relay
 * with one STUN server; "local" and "direct" over the camera's LAN server without ICE servers, with still-frame
 * polling ("direct" first binds to the camera's network); "custom" by a playback page only, with no signalling
 * and no peer. Stateless apart from the method.
 */
class ViewerRoute
{
public:
    /// A window whose shorter side is under this many logical pixels announces itself as a watch display.
    static constexpr double kWatchDisplayBelow = 260;

    explicit ViewerRoute(QString connectionMethod)
        : _method(std::move(connectionMethod))
    {
    }

    const QString &method() const { return _method; }
    bool _isLocalConnection() const;
    bool _isCustomConnection() const { return _method == QLatin1String("custom"); }
    bool isDirect() const { return _method == QLatin1String("direct"); }
    bool usesSignaling() const { return !_isCustomConnection(); }
    bool pollsStillFrames() const { return _isLocalConnection(); }

    /// The shared peer configuration with this route's ICE servers.
    Json peerConnectionConfig() const;

    /// A custom server's playback page: only an http or https address with a host is loaded, since it comes from
    /// a pairing payload that anyone could have written.
    static std::optional<QUrl> customPlaybackUrl(const QString &serverHttp);
    /// The shorter side is under 260; a size that is not a number, or not known yet, counts as not under.
    static bool isWatchDisplay(const QSizeF &windowSize);
    /// The viewer's own entries of its client metadata: "viewerClientId", and "watchDisplay" true only when set.
    static Json extraMetadata(const QString &viewerClientId, bool watchDisplay);

private:
    QString _method;
};
