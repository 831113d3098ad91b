/*
 * Turns the library's choice into a child, the child into a lower-case key, and the key into a
 * substring test on file names.
 */
#include "features/recordings/capture_filter.h"

#include "services/storage/capture_file_names.h"

// The result points into `children` or at `current`, so it is valid only while those arguments
// live.
const ChildProfile *CaptureFilter::filteringChild(const QString &choice, const QList<ChildProfile> &children,
    const ChildProfile &current)
{
    if (choice == kAll)
        return nullptr;
    for (const ChildProfile &child : children) {
        if (child.id() == choice)
            return &child;
    }
    return &current;
}

QString CaptureFilter::keyFor(const QString &choice, const QList<ChildProfile> &children, const ChildProfile &current)
{
    const ChildProfile *child = filteringChild(choice, children, current);
    return child ? CaptureFileNames::sanitize(child->name()).toLower() : QString();
}

QList<CaptureItem> CaptureFilter::apply(const QList<CaptureItem> &items, const QString &key)
{
    if (key.isEmpty())
        return items;
    // With the key "mia", both "Mia_1.png" and "miami.mp4" are kept.
    QList<CaptureItem> shown;
    for (const CaptureItem &item : items) {
        if (item.fileName().toLower().contains(key))
            shown.append(item);
    }
    return shown;
}
