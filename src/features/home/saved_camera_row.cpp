/*
 * Builds each text of a row as a pure function of the stored item and, where words are needed, the
 * given texts. Optional fields go through cleanOptionalText() first, so a blank value counts as
 * absent and falls through to the next choice or is left out.
 */
#include "features/home/saved_camera_row.h"

#include <QUrl>

#include "core/app_texts.h"
#include "core/display_name.h"
#include "shared/widgets/connection_method_badge.h"

namespace SavedCameraRow {

std::optional<QString> cleanOptionalText(const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    QString trimmed = value->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

QString historyTitle(const StreamHistoryItem &item, const AppTexts &texts)
{
    if (const std::optional<QString> device = cleanOptionalText(item.deviceName()))
        return displayName(*device);
    const std::optional<QString> name = cleanOptionalText(item.name());
    // A name made from the stream id ("Camera 1a2b3c4d") says nothing the generic title does not.
    const QString idPrefix = item.streamId().size() >= 8 ? item.streamId().left(8) : QString();
    if (name && !idPrefix.isEmpty() && !name->toLower().contains(idPrefix.toLower()))
        return displayName(*name);
    return texts.t(QStringLiteral("camera"));
}

QString shortDateTime(const Timestamp &time)
{
    return time.toDateTime().toLocalTime().toString(QStringLiteral("dd-MM HH:mm"));
}

std::optional<QString> localEndpoint(const StreamHistoryItem &item)
{
    if (item.connectionMethod() != QLatin1String("local"))
        return std::nullopt;
    QUrl url(item.serverHttp(), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    // Host and port only: a user name and password stored in the address are never shown.
    url.setUserInfo(QString());
    // With the user info gone the authority is the host and any explicit port, as "cam:8080". An
    // address without an authority, such as a plain path, leaves it empty and so gives none.
    return cleanOptionalText(url.authority());
}

QString compactSubtitle(const StreamHistoryItem &item, const AppTexts &texts)
{
    QStringList parts;
    if (const std::optional<QString> child = cleanOptionalText(item.childName()))
        parts << *child;
    // The method label is the one part that is always added, so the line has one to three parts.
    parts << texts.t(ConnectionMethodBadge::labelKey(item.connectionMethod()));
    if (const std::optional<QString> address = localEndpoint(item))
        parts << *address;
    return parts.join(QStringLiteral(" · "));
}

QString thumbnailSource(const std::optional<QString> &thumbnailBase64)
{
    if (!thumbnailBase64 || thumbnailBase64->isEmpty())
        return {};
    const QByteArray text = thumbnailBase64->toLatin1();
    // Decoded only as a check, since the URL carries the original text. Without the abort option
    // Qt skips invalid characters, and broken text would pass.
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return {};
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(text);
}

} // namespace SavedCameraRow
