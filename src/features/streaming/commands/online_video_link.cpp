#include "features/streaming/commands/online_video_link.h"

#include <QRegularExpression>
#include <QUrlQuery>

bool OnlineVideoLink::isValidVideoId(const QString &id)
{
    // Anchored as a whole: a "$" alone would let a trailing line break through.
    static const QRegularExpression kId(QRegularExpression::anchoredPattern(QStringLiteral("[a-zA-Z0-9_-]{11}")));
    return kId.match(id).hasMatch();
}

QUrl OnlineVideoLink::watchUrl(const QString &videoId)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(kSiteHost);
    url.setPath(QStringLiteral("/watch"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("v"), videoId);
    url.setQuery(query);
    return url;
}
