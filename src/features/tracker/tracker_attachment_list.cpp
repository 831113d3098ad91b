/*
 * Keeps an ordered list of distinct path strings. URLs are reduced to local paths and handed to
 * the string overload, the one place that appends, and rows() turns paths into display data on
 * request.
 */
#include "features/tracker/tracker_attachment_list.h"

#include <QFileInfo>
#include <QVariantMap>

#include "features/tracker/tracker_texts.h"

bool TrackerAttachmentList::add(const QList<QUrl> &picked)
{
    QStringList paths;
    for (const QUrl &url : picked) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths << url.toLocalFile();
    }
    return add(paths);
}

bool TrackerAttachmentList::add(const QStringList &paths)
{
    bool changed = false;
    for (const QString &path : paths) {
        // _paths grows inside the loop, so a repeat within one batch is skipped too: adding a, b,
        // a to an empty list keeps a, b.
        if (path.isEmpty() || _paths.contains(path))
            continue;
        _paths << path;
        changed = true;
    }
    return changed;
}

bool TrackerAttachmentList::remove(const QString &path)
{
    return _paths.removeAll(path) > 0;
}

QVariantList TrackerAttachmentList::rows(const QStringList &paths)
{
    QVariantList rows;
    for (const QString &path : paths) {
        // isFile() is false for a directory as well as for a missing path.
        const QFileInfo file(path);
        rows << QVariantMap {
            { QStringLiteral("path"), path },
            { QStringLiteral("name"), TrackerTexts::_fileName(path) },
            { QStringLiteral("url"), QUrl::fromLocalFile(path) },
            { QStringLiteral("exists"), file.isFile() },
        };
    }
    return rows;
}
