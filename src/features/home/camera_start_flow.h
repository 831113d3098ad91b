#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "core/app_state.h"
#include "core/app_texts.h"
#include "services/permissions/media_permissions.h"

/**
 * The start button's road to the camera station: which child the camera watches (asked only when there is more
 * than one), then camera and microphone access, then the station. A desktop has no permission prompt: access is
 * granted when the first camera and microphone open (the test source's where it is asked for); a device that is
 * merely listed but busy or refused is not. Since no system dialog told the user anything, a refusal says so in a
 * snack, with the device's own reason, instead of ending in silence.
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
    /// Why the first device of a kind cannot be used, none when it opens (MediaDevices::openProblem).
    using DeviceOpener = std::function<std::optional<QString>(const QString &kind)>;

    /// Tests answer in place of the devices.
    void setPermissionAsker(MediaPermissions::Asker asker) { _asker = std::move(asker); }
    /// Tests open other devices in place of the computer's.
    void setDeviceOpener(DeviceOpener opener) { _opener = std::move(opener); }
    /// Answers from the devices: granted for each kind whose first device opens. `problem`, when given, takes the
    /// reason of the first that does not.
    static QList<MediaPermissions::Answer> askDevices(const DeviceOpener &opener = openDevice, QString *problem = nullptr);
    static std::optional<QString> openDevice(const QString &kind);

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
    DeviceOpener _opener = &CameraStartFlow::openDevice;
    QString _deviceProblem; ///< why the last ask of the devices refused, when it did
    MediaPermissions::Asker _asker = [this] { return askDevices(_opener, &_deviceProblem); };
};
