#pragma once

#include <functional>

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "services/server/event_log_entry.h"

class ViewerScreenState;
Q_MOC_INCLUDE("features/viewer/session/viewer_screen_state.h")

/**
 * The rows of the viewer's activity sheet: the camera's activity log as the screen last fetched it (newest first),
 * at most 50 entries, each with its icon, title and a subtitle of its time and details. Copied from the screen when
 * the sheet opens (copyFromScreen()); a fetch while it is open shows at the next opening.
 * A ListView model with the roles iconName, title and subtitle. Lives on the UI thread.
 */
class ActivityLogModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ViewerScreenState *screenState READ screenState WRITE setScreenState NOTIFY screenStateChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { IconNameRole = Qt::UserRole + 1, TitleRole, SubtitleRole };
    Q_ENUM(Role)

    static constexpr int kMaxRows = 50;

    explicit ActivityLogModel(QObject *parent = nullptr);

    ViewerScreenState *screenState() const;
    void setScreenState(ViewerScreenState *screen);
    /// The day and time the rows' times are read against; tests set their own.
    void setClock(std::function<QDateTime()> clock) { _clock = std::move(clock); }
    /// The sheet is opening: the screen's log as it is now.
    Q_INVOKABLE void copyFromScreen();
    void setEvents(const QList<EventLogEntry> &events);

    int count() const { return int(_rows.size()); }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void screenStateChanged();
    void countChanged();

private:
    struct Row
    {
        QString iconName;
        QString title;
        QString subtitle;
    };

    QPointer<ViewerScreenState> _screen;
    std::function<QDateTime()> _clock;
    QList<Row> _rows;
};
