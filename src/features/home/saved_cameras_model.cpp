/*
 * Holds a copy of the state's history and serves it as rows. Each change signal of the state leads
 * to reload(), which resets the model only if the list differs; a language change keeps the rows
 * and only reports their data as changed. data() answers the stored fields itself and passes the
 * other roles to displayText(), which computes them on each call.
 */
#include "features/home/saved_cameras_model.h"

#include "core/display_name.h"
#include "features/home/saved_camera_row.h"
#include "shared/widgets/connection_method_badge.h"

SavedCamerasModel::SavedCamerasModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void SavedCamerasModel::setAppState(AppState *state)
{
    if (state == _appState)
        return;
    // Dropped before the new state is connected, so the old one can no longer trigger a reload. On
    // the first call the handle is empty and this does nothing.
    QObject::disconnect(_subscription);
    _appState = state;
    if (state)
        _subscription = connect(state, &AppState::changed, this, &SavedCamerasModel::reload);
    // The new state may hold another history and will not signal just for being set; a null state
    // empties the list.
    reload();
    Q_EMIT appStateChanged();
}

void SavedCamerasModel::setTexts(AppTexts *texts)
{
    if (texts == _texts)
        return;
    QObject::disconnect(_languageSubscription);
    _texts = texts;
    // The labels and the generic title follow the language.
    if (texts)
        _languageSubscription = connect(texts, &AppTexts::languageChanged, this, [this] {
            // An empty list has no last row: index(-1) would be invalid. No roles are named, so
            // views read all of them again.
            if (!_items.isEmpty())
                Q_EMIT dataChanged(index(0), index(int(_items.size()) - 1));
        });
    if (!_items.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(_items.size()) - 1));
    Q_EMIT textsChanged();
}

QStringList SavedCamerasModel::streamIds() const
{
    QStringList ids;
    ids.reserve(_items.size());
    for (const StreamHistoryItem &item : _items)
        ids << item.streamId();
    return ids;
}

void SavedCamerasModel::reload()
{
    QList<StreamHistoryItem> next = _appState ? _appState->history() : QList<StreamHistoryItem>();
    // Most changes of the state are not the list's: those leave the view alone.
    if (next == _items)
        return;
    // Taken before the move, while _items still has the old size. The signal waits until after the
    // reset, so whoever reads count then gets the new number.
    const bool countChanges = next.size() != _items.size();
    // A reset, not single row changes: SavedCameraSelection listens for modelReset to drop ids
    // that are gone.
    beginResetModel();
    _items = std::move(next);
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

int SavedCamerasModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has rows, a row itself has no children.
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
        // Also takes roles the model does not know, such as Qt::DisplayRole, which end as an empty
        // value.
        return displayText(item, role);
    }
}

QVariant SavedCamerasModel::displayText(const StreamHistoryItem &item, int role) const
{
    // These roles need no texts, so they have values even before setTexts() is called.
    switch (role) {
    case ChildNameRole:
        return displayName(SavedCameraRow::cleanOptionalText(item.childName()).value_or(QString()));
    case MethodIconRole:
        return ConnectionMethodBadge::icon(item.connectionMethod());
    case LocalAddressRole:
        return SavedCameraRow::localEndpoint(item).value_or(QString());
    case TimeLabelRole:
        return SavedCameraRow::shortDateTime(item.lastConnected());
    case ThumbnailRole:
        return SavedCameraRow::thumbnailSource(item.thumbnailBase64());
    default:
        break;
    }
    // The roles below need translated words; until texts are set they are empty, and setTexts()
    // then makes the views ask again.
    if (!_texts)
        return {};
    switch (role) {
    case TitleRole:
        return SavedCameraRow::historyTitle(item, *_texts);
    case SubtitleRole:
        return SavedCameraRow::compactSubtitle(item, *_texts);
    case MethodLabelRole:
        return _texts->t(ConnectionMethodBadge::labelKey(item.connectionMethod()));
    default:
        return {};
    }
}

QHash<int, QByteArray> SavedCamerasModel::roleNames() const
{
    // These names are what QML delegates bind to; renaming one breaks them without a compile error
    // here.
    return { { NameRole, "name" }, { StreamIdRole, "streamId" }, { ConnectionMethodRole, "connectionMethod" },
        { ItemRole, "item" }, { TitleRole, "title" }, { SubtitleRole, "subtitle" }, { ChildNameRole, "childName" },
        { MethodLabelRole, "methodLabel" }, { MethodIconRole, "methodIcon" }, { LocalAddressRole, "localAddress" },
        { TimeLabelRole, "timeLabel" }, { ThumbnailRole, "thumbnail" } };
}
