#pragma once

#include <QList>
#include <QString>

#include "features/recordings/capture_item.h"
#include "models/child_profile.h"

/**
 * Which capture files the library shows for its child choice: "all", or a child's id. A chosen child that no
 * longer exists falls back to the current child. Files are matched by the child's name as the viewer puts it
 * into capture file names (sanitised), lower-cased, found anywhere in the lower-cased file name: a camera named
 * after a child matches that child too. A name that sanitises to nothing matches every file.
 */
namespace CaptureFilter {

inline const QString kAll = QStringLiteral("all");

/// The child that filters: `choice` when it names one of `children`, else `current`; nullptr for "all".
const ChildProfile *filteringChild(const QString &choice, const QList<ChildProfile> &children,
    const ChildProfile &current);
/// The lower-cased sanitised name of the filtering child; empty for "all".
QString keyFor(const QString &choice, const QList<ChildProfile> &children, const ChildProfile &current);
/// The items whose file name contains `key`, in order; all of them for an empty key.
QList<CaptureItem> apply(const QList<CaptureItem> &items, const QString &key);

} // namespace CaptureFilter
