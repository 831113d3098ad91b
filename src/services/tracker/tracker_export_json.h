#pragma once

#include <QByteArray>
#include <QList>

#include "models/baby_tracker_entry.h"
#include "models/json_support.h"

/**
 * The JSON members of the tracker export, pretty-printed for people: two blanks of indent per level, one member
 * or element per line, ": " after keys, [] and {} when empty, only the escapes JSON requires, other characters as
 * they are. Doubles in the export's number text (3.0, never 3), integers as integers; times local.
 */
namespace TrackerExportJson {

/// `value` in the form above, UTF-8 without a final line break.
QByteArray _prettyText(const Json &value);
/// An entry in its stored JSON form, its times as local text.
Json _entryJson(const BabyTrackerEntry &entry);
/// An array of the entries, in the order given.
Json _entriesJson(const QList<BabyTrackerEntry> &entries);

} // namespace TrackerExportJson
