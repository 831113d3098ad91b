/*
 * Takes a press of the start button to the request for the camera station. start() goes straight
 * to the access step with at most one child; otherwise it emits the choice, and chooseChild()
 * carries on once the switch is stored. The access step runs the asker, by default askDevices()
 * with the stored opener, which leaves its reason for a refusal in _deviceProblem for the snack.
 */
#include "features/home/camera_start_flow.h"

#include "features/store_write.h"
#include "features/features_log.h"
#include "platform/media/media_devices.h"

CameraStartFlow::CameraStartFlow(QObject *parent)
    : QObject(parent)
{
}

void CameraStartFlow::setAppState(AppState *state)
{
    if (state == _appState)
        return;
    _appState = state;
    Q_EMIT appStateChanged();
}

void CameraStartFlow::setTexts(AppTexts *texts)
{
    if (texts == _texts)
        return;
    _texts = texts;
    Q_EMIT textsChanged();
}

std::optional<QString> CameraStartFlow::openDevice(const QString &kind)
{
    return MediaDevices::openProblem(kind);
}

QList<MediaPermissions::Answer> CameraStartFlow::askDevices(const DeviceOpener &opener, QString *problem)
{
    // An empty optional means the device opened; a returned text counts as a refusal even when it
    // is empty.
    const auto answer = [&](const QString &kind) {
        const std::optional<QString> refused = opener(kind);
        if (!refused)
            return MediaPermissions::Answer::Granted;
        if (problem && problem->isEmpty())
            *problem = *refused;
        return MediaPermissions::Answer::Denied;
    };
    if (problem)
        problem->clear();
    // A braced list is evaluated left to right, so the camera is tried first and, when both refuse
    // with a reason, its reason is the one kept.
    return { answer(MediaDevices::kVideoInput), answer(MediaDevices::kAudioInput) };
}

void CameraStartFlow::start()
{
    if (!_appState)
        return;
    const QList<ChildProfile> &children = _appState->children();
    if (children.size() <= 1)
        return requestAccess();
    QVariantList entries;
    for (const ChildProfile &child : children) {
        entries << QVariantMap { { QStringLiteral("id"), child.id() }, { QStringLiteral("name"), child.name() },
            { QStringLiteral("current"), child.id() == _appState->currentChildId() } };
    }
    Q_EMIT childChoiceRequested(entries);
}

void CameraStartFlow::chooseChild(const QString &childId)
{
    if (!_appState)
        return;
    // The station would watch for a child the store does not know as current: it does not start.
    QString failure;
    if (!StoreWrite::run("the child switch", [&] { _appState->selectChild(childId); },
            [&failure](const QString &error) { failure = error; }))
        return snack(QStringLiteral("childSwitchFailed"), failure);
    requestAccess();
}

void CameraStartFlow::requestAccess()
{
    // Cleared here too, because a replaced asker need not touch it and the snack would then show
    // an old reason.
    _deviceProblem.clear();
    if (MediaPermissions::requestCameraAndMicrophone(_asker))
        Q_EMIT cameraStationRequested();
    else
        snack(QStringLiteral("cameraStreamStartFailed"), _deviceProblem);
}

void CameraStartFlow::snack(const QString &key, const QString &error)
{
    if (!_texts)
        return;
    const QString text = _texts->t(key);
    Q_EMIT snackRequested(error.isEmpty() ? text : text + QStringLiteral(": ") + error);
}
