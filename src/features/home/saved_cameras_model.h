#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "core/app_state.h"

/**
 * The saved cameras (`AppState::history`) for a list on the home screen, in the stored order; it follows every
 * change of the state. Roles: name, streamId, connectionMethod, item (the StreamHistoryItem the viewer opens).
 */
class SavedCamerasModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppState *appState READ appState WRITE setAppState NOTIFY appStateChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { NameRole = Qt::UserRole + 1, StreamIdRole, ConnectionMethodRole, ItemRole };

    explicit SavedCamerasModel(QObject *parent = nullptr);

    AppState *appState() const { return _appState; }
    void setAppState(AppState *state);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void appStateChanged();
    void countChanged();

private:
    void reload();

    QPointer<AppState> _appState;
    QList<StreamHistoryItem> _items;
    QMetaObject::Connection _subscription;
};
