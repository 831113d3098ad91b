#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "core/app_state.h"



/**
 * The alert events of one stream and role, in the order the app state keeps them, as rows for the event history page: `type` ("sound",
 * "motion", ...), `time` (local date and time text) and `percent` (the score as a whole percentage). Follows every
 * change of the app state. Declared inline: `MonitorEventHistoryState { appState: ...; streamId: ...; role: ... }`.
 */
class MonitorEventHistoryState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppState *appState READ appState WRITE setAppState NOTIFY inputsChanged)
    Q_PROPERTY(QString streamId READ streamId WRITE setStreamId NOTIFY inputsChanged)
    Q_PROPERTY(QString role READ role WRITE setRole NOTIFY inputsChanged)
    Q_PROPERTY(QVariantList events READ events NOTIFY eventsChanged)

public:
    explicit MonitorEventHistoryState(QObject *parent = nullptr);

    AppState *appState() const { return _appState; }
    void setAppState(AppState *state);
    const QString &streamId() const { return _streamId; }
    void setStreamId(const QString &streamId);
    const QString &role() const { return _role; }
    void setRole(const QString &role);
    QVariantList events() const;

Q_SIGNALS:
    void inputsChanged();
    void eventsChanged();

private:
    AppState *_appState = nullptr;
    QMetaObject::Connection _subscription;
    QString _streamId;
    QString _role;
};
