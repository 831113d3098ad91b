/*
 * Turns a screen's activity events into finished text rows for a list view. Setting a screen or
 * calling copyFromScreen() passes its events to setEvents(), which formats them through
 * ActivityLogText and swaps all rows in one model reset. data() then only hands out stored
 * strings, so a row's time text stays as it was worded at the copy.
 */
#include "features/viewer/settings/activity_log_model.h"

#include "features/viewer/session/viewer_screen_state.h"
#include "features/viewer/settings/activity_log_text.h"

ActivityLogModel::ActivityLogModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

ViewerScreenState *ActivityLogModel::screenState() const
{
    return _screen;
}

void ActivityLogModel::setScreenState(ViewerScreenState *screen)
{
    if (_screen == screen)
        return;
    _screen = screen;
    Q_EMIT screenStateChanged();
    copyFromScreen();
}

void ActivityLogModel::copyFromScreen()
{
    // A null or already destroyed screen leaves the rows of the last copy in place.
    if (_screen)
        setEvents(_screen->activityEvents());
}

void ActivityLogModel::setEvents(const QList<EventLogEntry> &events)
{
    // Read once, so a copy made around midnight judges all entries against the same day.
    const QDateTime now = _clock ? _clock() : QDateTime::currentDateTime();
    const int before = count();
    beginResetModel();
    _rows.clear();
    for (const EventLogEntry &event : events.mid(0, kMaxRows)) {
        const QString type = event.type();
        _rows.append({ ActivityLogText::icon(type), ActivityLogText::title(type),
            ActivityLogText::subtitle(ActivityLogText::time(event.createdAt(), now),
                ActivityLogText::details(type, event.data())) });
    }
    endResetModel();
    // The model reset does not notify the count property, so that needs its own signal.
    if (count() != before)
        Q_EMIT countChanged();
}

int ActivityLogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ActivityLogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    const Row &row = _rows.at(index.row());
    switch (role) {
    case IconNameRole:
        return row.iconName;
    case Qt::DisplayRole:
    case TitleRole:
        return row.title;
    case SubtitleRole:
        return row.subtitle;
    default:
        return {};
    }
}

QHash<int, QByteArray> ActivityLogModel::roleNames() const
{
    return { { IconNameRole, "iconName" }, { TitleRole, "title" }, { SubtitleRole, "subtitle" } };
}
