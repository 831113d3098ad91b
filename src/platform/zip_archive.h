#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

/**
 * A ZIP archive assembled in memory: named file members in the order they were first added. Adding a name that
 * is already there replaces that member's bytes in its place, so every name occurs once. Folders exist only
 * through the members' names. Plain value type; safe to build and encode on a worker thread.
 */
class ZipArchive
{
public:
    struct Member
    {
        QString name; ///< "/"-separated, UTF-8 in the archive
        QByteArray bytes;
    };

    void add(const QString &name, const QByteArray &bytes);
    bool contains(const QString &name) const { return _index.contains(name); }
    const QList<Member> &members() const { return _members; }

    /// The whole archive: every member deflated, its name flagged UTF-8, a regular file with mode 0644 made on
    /// UNIX, modified at `modified` (stored as that wall-clock time). Throws std::runtime_error with libzip's
    /// message when the archive cannot be made.
    QByteArray encode(const QDateTime &modified) const;

private:
    QList<Member> _members;
    QHash<QString, qsizetype> _index;
};
