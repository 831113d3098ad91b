/*
 * Derives each answer from the method text or the arguments alone, so the screen can ask before
 * any connection exists.
 */
#include "features/viewer/session/viewer_route.h"

#include <cmath>

#include "services/streaming/peer_connection_setup.h"

bool ViewerRoute::_isLocalConnection() const
{
    return _method == QLatin1String("local") || _method == QLatin1String("direct");
}

Json ViewerRoute::peerConnectionConfig() const
{
    return PeerConnectionSetup::_peerConnectionConfig(_isLocalConnection());
}

std::optional<QUrl> ViewerRoute::customPlaybackUrl(const QString &serverHttp)
{
    const QUrl url(serverHttp.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    return url;
}

bool ViewerRoute::isWatchDisplay(const QSizeF &windowSize)
{
    // Before the view has told its size (an invalid size) the window is not taken for a watch.
    const double shorter = std::min(windowSize.width(), windowSize.height());
    // A 250 x 400 window counts as a watch because 250 is under the limit; 260 x 400 does not.
    return windowSize.isValid() && std::isfinite(shorter) && shorter < kWatchDisplayBelow;
}

Json ViewerRoute::extraMetadata(const QString &viewerClientId, bool watchDisplay)
{
    Json extra = Json::object();
    extra["viewerClientId"] = toStdString(viewerClientId);
    if (watchDisplay)
        extra["watchDisplay"] = true;
    return extra;
}
