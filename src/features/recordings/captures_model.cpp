/*
 * Serves the capture rows to views through Qt's list model interface. setItems swaps the whole
 * list inside a model reset, while removePath takes rows out one by one; both emit countChanged
 * only when the number of rows differs. Subtitles are not stored: data calls the function given at
 * construction on each read, so refreshTexts only has to make views read that role again.
 */
#include "features/recordings/captures_model.h"

#include <QUrl>

CapturesModel::CapturesModel(Subtitle subtitle, QObject *parent)
    : QAbstractListModel(parent)
    , _subtitle(std::move(subtitle))
{
}

int CapturesModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent counts zero.
    return parent.isValid() ? 0 : int(_items.size());
}

QVariant CapturesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _items.size())
        return {};
    const CaptureItem &item = _items.at(index.row());
    switch (role) {
    case PathRole:
        return item.path;
    case UrlRole:
        return QUrl::fromLocalFile(item.path);
    case NameRole:
        return item.fileName();
    case IsVideoRole:
        return item.isVideo;
    case SubtitleRole:
        return _subtitle(item);
    default:
        return {};
    }
}

QHash<int, QByteArray> CapturesModel::roleNames() const
{
    return { { PathRole, "path" }, { UrlRole, "url" }, { NameRole, "name" }, { IsVideoRole, "isVideo" },
        { SubtitleRole, "subtitle" } };
}

void CapturesModel::setItems(const QList<CaptureItem> &items)
{
    if (items == _items)
        return;
    // Taken before the assignment, which overwrites the old size.
    const bool countChanges = items.size() != _items.size();
    beginResetModel();
    _items = items;
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

void CapturesModel::removePath(const QString &path)
{
    bool removed = false;
    // Runs from the last row to the first, so a removal never shifts a row still to be visited,
    // even when the path occurs twice.
    for (qsizetype row = _items.size() - 1; row >= 0; --row) {
        if (_items.at(row).path != path)
            continue;
        beginRemoveRows({}, int(row), int(row));
        _items.removeAt(row);
        endRemoveRows();
        removed = true;
    }
    if (removed)
        Q_EMIT countChanged();
}

void CapturesModel::refreshTexts()
{
    if (!_items.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(_items.size()) - 1), { SubtitleRole });
}
