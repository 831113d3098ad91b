#include "features/home/saved_cameras_model.h"

SavedCamerasModel::SavedCamerasModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void SavedCamerasModel::setAppState(AppState *state)
{
    if (state == _appState)
        return;
    QObject::disconnect(_subscription);
    _appState = state;
    if (state)
        _subscription = connect(state, &AppState::changed, this, &SavedCamerasModel::reload);
    reload();
    Q_EMIT appStateChanged();
}

void SavedCamerasModel::reload()
{
    QList<StreamHistoryItem> next = _appState ? _appState->history() : QList<StreamHistoryItem>();
    // Most changes of the state are not the list's: those leave the view alone.
    if (next == _items)
        return;
    const bool countChanges = next.size() != _items.size();
    beginResetModel();
    _items = std::move(next);
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

int SavedCamerasModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_items.size());
}

QVariant SavedCamerasModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _items.size())
        return {};
    const StreamHistoryItem &item = _items[index.row()];
    switch (role) {
    case NameRole:
        return item.name();
    case StreamIdRole:
        return item.streamId();
    case ConnectionMethodRole:
        return item.connectionMethod();
    case ItemRole:
        return QVariant::fromValue(item);
    default:
        return {};
    }
}

QHash<int, QByteArray> SavedCamerasModel::roleNames() const
{
    return { { NameRole, "name" }, { StreamIdRole, "streamId" }, { ConnectionMethodRole, "connectionMethod" },
        { ItemRole, "item" } };
}
