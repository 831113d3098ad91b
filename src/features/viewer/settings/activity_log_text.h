#pragma once

#include <QDateTime>
#include <QString>

#include "models/json_support.h"

/**
 * How one entry of a camera's activity log reads in the viewer's activity sheet: a title, an icon, a time and a
 * line of details. The titles and labels are fixed English texts, as the log's own words are.
 */
namespace ActivityLogText {

/// The known types' own titles; any other type title-cased word by word ("battery_low": "Battery Low"). An empty
/// (absent) type reads as "Event".
QString title(const QString &type);
/// The name of the icon (an SVG of assets/icons) of the first word the type contains: sound, motion, talk,
/// command, viewer, status; a bolt for anything else.
QString icon(const QString &type);
/// "HH:mm:ss" in local time for an entry of `now`'s day, else "dd-MM HH:mm:ss"; empty for no time, and a text
/// that is no date-time as it is.
QString time(const QString &createdAt, const QDateTime &now);
/**
 * Up to four labelled items of the data ("Command: night_light  Viewers: 2"), joined by two spaces; without any,
 * the first three entries of the data as "key: value". A bare "score" is the level of the kind of alert the type
 * names: Sound for a sound event, Motion for a motion or danger-zone one, nothing for other types.
 */
QString details(const QString &type, const Json &data);
/// The time and the details, the empty ones left out, joined by " - ".
QString subtitle(const QString &timeText, const QString &detailsText);

} // namespace ActivityLogText
