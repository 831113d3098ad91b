#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class ViewerScreenState;
Q_MOC_INCLUDE("features/viewer/session/viewer_screen_state.h")

/**
 * Switching the camera's camera from the viewer: with more than one camera reported, a picker whose choice is sent
 * by its device id (also the current one); otherwise the camera just moves to its next camera. Playing a video
 * needs the camera's selfie camera, so the play-video control opens its sheet only in selfie mode and otherwise
 * the selfie-required dialog (one at a time), whose switch asks for the next camera.
 */
class CameraSwitchState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ViewerScreenState *screenState READ screenState WRITE setScreenState NOTIFY screenStateChanged)
    /// The cameras of the last status: {"deviceId", "label", "details", "selfie", "current", ...} each.
    Q_PROPERTY(QVariantList cameras READ cameras NOTIFY changed)
    Q_PROPERTY(bool selfieDialogOpen READ selfieDialogOpen NOTIFY changed)

public:
    explicit CameraSwitchState(QObject *parent = nullptr);

    ViewerScreenState *screenState() const;
    void setScreenState(ViewerScreenState *screen);
    QVariantList cameras() const;
    bool selfieDialogOpen() const { return _selfieDialogOpen; }

    /// The switch-camera control.
    Q_INVOKABLE void switchCamera();
    /// A row of the picker.
    Q_INVOKABLE void choose(const QString &deviceId);
    /// The play-video control.
    Q_INVOKABLE void playVideo();
    /// The selfie-required dialog has closed, however.
    Q_INVOKABLE void selfieDialogClosed();
    /// The dialog's switch button.
    Q_INVOKABLE void switchToSelfie();

Q_SIGNALS:
    void screenStateChanged();
    void changed();
    void pickerRequested();
    void videoSheetRequested();
    void selfieDialogRequested();

private:
    bool _open() const;

    QPointer<ViewerScreenState> _screen;
    bool _selfieDialogOpen = false;
};
