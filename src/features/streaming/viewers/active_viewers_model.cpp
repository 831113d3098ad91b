/*
 * Gives a view one row per viewer, with most texts prepared for display. The list is sorted once
 * during construction and no method changes it afterwards, so row numbers stay stable and no
 * change signals are needed. A view learns the property names from roleNames(), the length from
 * rowCount() and each cell from data(), which cleans peer-supplied text and formats start times
 * with the locale and clock choice kept from construction.
 */
#include "features/streaming/viewers/active_viewers_model.h"

#include <algorithm>

#include "core/display_name.h"
#include "platform/peer_text.h"

ActiveViewersModel::ActiveViewersModel(
    QList<ActiveViewerInfo> viewers, const QLocale &locale, bool use24HourClock, QObject *parent)
    : QAbstractListModel(parent)
    , _viewers(std::move(viewers))
    , _locale(locale)
    , _use24HourClock(use24HourClock)
{
    // The stable sort keeps viewers with the same start time in the order they were given.
    std::stable_sort(_viewers.begin(), _viewers.end(), [](const ActiveViewerInfo &a, const ActiveViewerInfo &b) {
        return a.startedAt().microsecondsSinceEpoch() < b.startedAt().microsecondsSinceEpoch();
    });
}

int ActiveViewersModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(_viewers.size());
}

QVariant ActiveViewersModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _viewers.size())
        return {};
    const ActiveViewerInfo &viewer = _viewers.at(index.row());
    switch (role) {
    case ClientIdRole:
        // The id is returned untouched, unlike the names and addresses below.
        return viewer.clientId();
    case NameRole:
        return displayName(PeerText::name(viewer.name()));
    case DeviceTypeRole:
        return displayName(PeerText::name(viewer.deviceType()));
    case StartedRole:
        return formatStarted(viewer.startedAt(), _locale, _use24HourClock);
    case IpAddressRole:
        return PeerText::line(viewer.ipAddress());
    case PlatformRole:
        return PeerText::line(viewer.platform());
    default:
        return {};
    }
}

QHash<int, QByteArray> ActiveViewersModel::roleNames() const
{
    return { { ClientIdRole, "clientId" }, { NameRole, "name" }, { DeviceTypeRole, "deviceType" },
        { StartedRole, "started" }, { IpAddressRole, "ipAddress" }, { PlatformRole, "platform" } };
}

QString ActiveViewersModel::formatStarted(const Timestamp &time, const QLocale &locale, bool use24HourClock)
{
    const QDateTime local = time.toDateTime().toLocalTime();
    // Qt has no medium date form; month abbreviation, day and year in the order the language writes them.
    const bool monthFirst = locale.language() == QLocale::English && locale.territory() != QLocale::UnitedKingdom;
    // 5 January 2025 gives "Jan 5, 2025" for English outside the United Kingdom, and day before
    // month for British English and other languages.
    const QString date = locale.toString(local.date(), monthFirst ? QStringLiteral("MMM d, yyyy")
                                                                  : QStringLiteral("d MMM yyyy"));
    // Seven minutes past three in the afternoon gives "15:07" or "3:07 PM"; the 12-hour form has
    // no leading zero.
    const QString clock = locale.toString(local.time(), use24HourClock ? QStringLiteral("HH:mm")
                                                                       : QStringLiteral("h:mm AP"));
    return date + QLatin1Char(' ') + clock;
}
