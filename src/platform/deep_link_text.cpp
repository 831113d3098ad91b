/*
 * Strips the scheme, matched in either case, and percent-decodes the rest: "Velmora:a%20b" gives
 * "a b".
 */
#include "platform/deep_link_text.h"

#include <QUrl>

QString DeepLinkText::fromArgument(const QString &argument)
{
    const QString prefix = QString::fromLatin1(kScheme) + QLatin1Char(':');
    if (!argument.startsWith(prefix, Qt::CaseInsensitive))
        return argument;
    return QUrl::fromPercentEncoding(argument.mid(prefix.size()).toUtf8());
}
