#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "core/app_state.h"
#include "core/app_texts.h"
#include "services/permissions/media_permissions.h"

/**
 * The start button's road to the camera station: which child the camera watches (asked only when there is more
 * than one), then camera and microphone access, then the station. A desktop has no permission prompt: the asker
 * answers from the capture devices that are listed (the test source's where it is asked for). Since no system
 * dialog told the user anything, a refusal says so in a snack instead of ending in silence.
 */
class CameraStartFlow : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppState *appState READ appState WRITE setAppState NOTIFY appStateChanged)
    Q_PROPERTY(AppTexts *texts READ texts WRITE setTexts NOTIFY textsChanged)

public:
    explicit CameraStartFlow(QObject *parent = nullptr);

    AppState *appState() const { return _appState; }
    void setAppState(AppState *state);
    AppTexts *texts() const { return _texts; }
    void setTexts(AppTexts *texts);
    /// Tests answer in place of the devices.
    void setPermissionAsker(MediaPermissions::Asker asker) { _asker = std::move(asker); }
    /// Answers from the listed devices: granted for each kind that has at least one.
    static QList<MediaPermissions::Answer> askDevices();

    /// The start button was pressed.
    Q_INVOKABLE void start();
    /// The child dialog closed with this child (the current one included).
    Q_INVOKABLE void chooseChild(const QString &childId);
    /// The child dialog closed without a choice: the flow ends and nothing changes.
    Q_INVOKABLE void cancelChildChoice() {}

Q_SIGNALS:
    void appStateChanged();
    void textsChanged();
    /// The child dialog: one {id, name, current} entry per child, in the state's order.
    void childChoiceRequested(const QVariantList &children);
    /// Access was granted: the home pushes the camera station.
    void cameraStationRequested();
    void snackRequested(const QString &text);

private:
    void requestAccess();
    void snack(const QString &key, const QString &error = {});

    QPointer<AppState> _appState;
    QPointer<AppTexts> _texts;
    MediaPermissions::Asker _asker = &CameraStartFlow::askDevices;
};
