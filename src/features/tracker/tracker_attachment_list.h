#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

/**
 * The photo paths of an entry being written: picked files are added in the picker's order, each path once, and a
 * removal drops every occurrence. Only paths are kept; the pictures are neither copied nor read.
 */
class TrackerAttachmentList
{
public:
    const QStringList &paths() const { return _paths; }
    /// Adds the local files among `picked`; returns whether the list changed.
    bool add(const QList<QUrl> &picked);
    bool add(const QStringList &paths);
    bool remove(const QString &path);
    void clear() { _paths.clear(); }

    /// One row per path for a thumbnail: path, name (the file name), url and whether the file exists now.
    static QVariantList rows(const QStringList &paths);

private:
    QStringList _paths;
};
