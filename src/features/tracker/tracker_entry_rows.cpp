/*
 * Builds the map one entry card reads, with its wording and icon from TrackerTexts and its photo
 * rows from TrackerAttachmentList. `us` affects only the details text, and `expanded` is passed
 * through, so the caller remembers which cards are open.
 */
#include "features/tracker/tracker_entry_rows.h"

#include "features/tracker/tracker_attachment_list.h"
#include "features/tracker/tracker_texts.h"

namespace TrackerEntryRows {

QVariantMap row(const AppLocalizations &texts, const BabyTrackerEntry &entry, bool us, bool expanded)
{
    return QVariantMap {
        { QStringLiteral("id"), entry.id() },
        { QStringLiteral("title"), TrackerTexts::_trackerTypeLabel(texts, entry.type()) },
        { QStringLiteral("details"), TrackerTexts::_entryDetails(texts, entry, us) },
        { QStringLiteral("icon"), TrackerTexts::_iconForType(entry.type()) },
        { QStringLiteral("photos"), TrackerAttachmentList::rows(entry.imagePaths()) },
        { QStringLiteral("expanded"), expanded },
    };
}

} // namespace TrackerEntryRows
