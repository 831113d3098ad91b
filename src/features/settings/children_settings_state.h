#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class SettingsContext;

/**
 * The children tab: the profiles in the app state's order with the current one marked, and adding, renaming,
 * removing and choosing the current child. Names go to AppState as typed; it trims them and names a blank one
 * "Baby". Removing asks nothing and is refused by AppState for the last child. UI thread only.
 */
class ChildrenSettingsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the settings page")
    /// [{ id, name, current }] in the app state's order.
    Q_PROPERTY(QVariantList profiles READ profiles NOTIFY changed)
    Q_PROPERTY(bool canRemove READ canRemove NOTIFY changed)

public:
    explicit ChildrenSettingsState(SettingsContext &context, QObject *parent = nullptr);

    QVariantList profiles() const;
    bool canRemove() const;

    Q_INVOKABLE void selectChild(const QString &childId);
    Q_INVOKABLE void addChild(const QString &name);
    Q_INVOKABLE void renameChild(const QString &childId, const QString &name);
    Q_INVOKABLE void removeChild(const QString &childId);

Q_SIGNALS:
    void changed();

private:
    SettingsContext &_context;
};
