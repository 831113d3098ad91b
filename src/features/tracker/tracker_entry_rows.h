#pragma once

#include <QSet>
#include <QString>
#include <QVariantMap>

#include "core/app_localizations.h"
#include "models/baby_tracker_entry.h"

/// The row an entry card shows (id, title, details, icon, photos, expanded), shared by every list of entries.
namespace TrackerEntryRows {

QVariantMap row(const AppLocalizations &texts, const BabyTrackerEntry &entry, bool us, bool expanded);

} // namespace TrackerEntryRows
