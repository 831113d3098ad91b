#include "features/streaming/viewers/viewer_admission.h"

#include <QHostAddress>
#include <QStringList>

#include "core/app_state.h"
#include "features/features_log.h"
#include "features/streaming/viewers/viewer_approvals.h"
#include "models/baby_monitor_settings.h"
#include "features/store_write.h"

namespace {

/// The text under `key`, or nothing when it is absent or of another type.
std::optional<QString> looseText(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

Json objectOrEmpty(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_object() ? *it : Json::object();
}

} // namespace

ViewerAdmission::ViewerAdmission(Context context, QObject *parent)
    : QObject(parent)
    , _context(std::move(context))
{
}

void ViewerAdmission::handleJoined(const Json &message)
{
    if (!_context.open() || !message.is_object())
        return;
    const std::optional<QString> clientIdText = looseText(message, "clientId");
    if (!clientIdText || clientIdText->isEmpty())
        return;
    const QString clientId = *clientIdText;
    const bool localNetwork = JsonRead::isTrue(message, "localNetwork");
    const Json metadata = objectOrEmpty(message, "metadata");
    const Json connection = objectOrEmpty(message, "connection");
    const QString deviceId = looseText(metadata, "deviceId").value_or(clientId);
    const QString deviceName = looseText(metadata, "deviceName").value_or(QStringLiteral("Viewer"));
    const bool watchDisplay = JsonRead::isTrue(metadata, "watchDisplay");

    // How the viewer reaches the camera is read when it is admitted: the routes may have changed while the user
    // was asked.
    auto admit = [this, message, clientId, deviceId, connection, localNetwork, watchDisplay] {
        _context.approvals.admitted(deviceId);
        _context.admit({ .clientId = clientId,
            .direct = isDirect(connection),
            .localNetwork = localNetwork,
            .info = ActiveViewerInfo::fromEvent(message),
            .watchDisplay = watchDisplay,
            .loopbackViewer = localNetwork && isLoopbackViewer(connection) });
    };

    AppState &app = _context.appState;
    if (!_context.approvals.mustAsk(
            deviceId, _context.settings().requireViewerApproval(), app.isTrustedViewerDevice(deviceId))) {
        admit();
        return;
    }

    _context.send(Json { { "type", "viewer-approval-pending" }, { "target", clientId.toStdString() },
        { "viewerDeviceId", deviceId.toStdString() } });
    ViewerApprovalRequest *request = _context.approvals.ask(clientId, deviceName,
        [this, admit, clientId, deviceId, deviceName, watchDisplay](
            std::optional<ViewerApprovalRequest::Answer> answer) {
            if (!_context.open())
                return;
            if (!answer || !answer->allow) {
                // Nothing is remembered: the device is asked again on its next join.
                _context.send(Json { { "type", "viewer-rejected" }, { "target", clientId.toStdString() } });
                _context.logEvent(QStringLiteral("viewer_left"),
                    Json { { "viewerClientId", clientId.toStdString() }, { "viewerDeviceId", deviceId.toStdString() },
                        { "reason", "approval_denied" } });
                return;
            }
            if (answer->trustDevice || watchDisplay) {
                // A trust that cannot be stored is said; the viewer is still admitted for this session and is
                // asked again after a restart.
                StoreWrite::run("the trusted viewer device",
                    [&] { _context.appState.trustViewerDevice(deviceId, deviceName); }, _context.storeFailed);
            }
            admit();
        });
    Q_EMIT approvalRequested(request);
}

bool ViewerAdmission::isDirect(const Json &connection) const
{
    const BabyMonitorSettings settings = _context.settings();
    if (!settings.directConnectionStreaming())
        return false;
    if (!settings.cloudStreaming() && !settings.localNetworkStreaming())
        return true;
    const std::optional<LocalLanServerInfo> record = _context.lanServer();
    return sameIpv4Subnet(looseText(connection, "ipAddress").value_or(QString()), record ? record->host() : QString());
}

bool ViewerAdmission::isLoopbackViewer(const Json &connection)
{
    // Taken only from the camera's own LAN server (the caller checks), which saw the address of the viewer's socket.
    const QHostAddress address(looseText(connection, "ipAddress").value_or(QString()));
    return address.isLoopback();
}

bool ViewerAdmission::sameIpv4Subnet(const QString &a, const QString &b)
{
    const QStringList left = a.split(u'.');
    const QStringList right = b.split(u'.');
    if (left.size() != 4 || right.size() != 4)
        return false;
    return left[0] == right[0] && left[1] == right[1] && left[2] == right[2];
}
