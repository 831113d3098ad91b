#pragma once

#include <optional>

#include <QString>

#include "models/stream_history_item.h"

class AppTexts;

/**
 * The display texts of one saved camera in the home list, each made from the stored item alone, so the list and
 * its tests agree on them: the title, the short time, the local address, the subtitle, the thumbnail. The
 * method's label and icon are ConnectionMethodBadge's.
 */
namespace SavedCameraRow {

/// The value trimmed; none when absent or only blanks.
std::optional<QString> cleanOptionalText(const std::optional<QString> &value);

/// The device name, else a user-given name (one that does not merely repeat the stream id's start), else the text
/// of `camera`.
QString historyTitle(const StreamHistoryItem &item, const AppTexts &texts);

/// Local day, month, hour and minute, two digits each, as "07-03 09:05"; no year.
QString shortDateTime(const Timestamp &time);

/// For a "local" camera only: the host and port of its serverHttp, without any user name or password; none for
/// other methods or no authority.
std::optional<QString> localEndpoint(const StreamHistoryItem &item);

/// The compact one-line subtitle: child, method label and local address, where present, joined by " · ".
QString compactSubtitle(const StreamHistoryItem &item, const AppTexts &texts);

/// A data: URL of the thumbnail picture, or empty when there is none or its Base64 text is broken.
QString thumbnailSource(const std::optional<QString> &thumbnailBase64);

} // namespace SavedCameraRow
