#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "core/app_state.h"
#include "core/app_texts.h"

/**
 * The tracker's child picker: one row per child of the app state (id, name, current) rebuilt on every change of
 * the state, and the choose, rename and add operations. It keeps no children of its own. A store that fails after
 * the change in memory is reported through storeFailed, since the change would be gone at the next start.
 */
class TrackerChildPickerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the tracker screen's state")
    Q_PROPERTY(QVariantList children READ children NOTIFY childrenChanged)

public:
    explicit TrackerChildPickerState(QObject *parent = nullptr);

    void setAppState(AppState *state);
    void setTexts(AppTexts *texts) { _texts = texts; }

    QVariantList children() const;

    /// Makes the child current; the picker closes afterwards, whatever the store said.
    Q_INVOKABLE void select(const QString &childId);
    /// The name exactly as typed; the app state trims it and names an empty one "Baby".
    Q_INVOKABLE void rename(const QString &childId, const QString &name);
    Q_INVOKABLE void add(const QString &name);

Q_SIGNALS:
    void childrenChanged();
    void storeFailed(const QString &message);

private:
    template<typename Operation>
    void store(Operation operation);

    QPointer<AppState> _appState;
    QPointer<AppTexts> _texts;
    QMetaObject::Connection _subscription;
};
