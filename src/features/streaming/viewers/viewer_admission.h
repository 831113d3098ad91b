#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QString>

#include "models/json_support.h"
#include "services/local_network/local_lan_server_info.h"
#include "services/signaling/active_viewer_info.h"

class AppState;
class BabyMonitorSettings;
class ViewerApprovalRequest;
class ViewerApprovals;

/**
 * Who may watch: a viewer that joins is admitted at once when approval is off, its device is trusted or was
 * admitted in this session; otherwise the user is asked first (ViewerApprovals) and the viewer hears that it waits,
 * then, when denied, that it was rejected. An admitted viewer is handed on with how it reaches the camera, which
 * decides its peer: on the direct route, through the LAN server, from this computer.
 *
 * Lives on the UI thread, owned by the camera screen, which connects the admitted viewers; an answer that comes
 * after the screen has closed is dropped.
 */
class ViewerAdmission : public QObject
{
    Q_OBJECT
public:
    /// An admitted viewer.
    struct Admitted
    {
        QString clientId;
        bool direct = false; ///< on the direct route
        bool localNetwork = false; ///< through the LAN server
        ActiveViewerInfo info;
        bool watchDisplay = false;
        bool loopbackViewer = false; ///< its LAN socket came from this computer
    };
    struct Context
    {
        AppState &appState; ///< the trusted devices
        ViewerApprovals &approvals;
        std::function<bool()> open; ///< the screen is still open
        std::function<BabyMonitorSettings()> settings; ///< the monitor settings as they are now
        /// Where the camera's LAN server can be reached; none while none runs.
        std::function<std::optional<LocalLanServerInfo>()> lanServer;
        std::function<void(const Json &message)> send; ///< one signalling message over the carriers
        std::function<void(const QString &type, const Json &data)> logEvent;
        std::function<void(const Admitted &viewer)> admit; ///< connects the viewer
        std::function<void(const QString &error)> storeFailed; ///< a trusted device could not be stored
    };

    explicit ViewerAdmission(Context context, QObject *parent = nullptr);

    /// A "viewer-joined" message, as received; one without a client id is dropped.
    void handleJoined(const Json &message);
    /// The viewer-joined `connection` is on the direct route: the only route on, or beside others an address on
    /// the LAN server's IPv4 subnet.
    bool isDirect(const Json &connection) const;
    /// Both are IPv4 addresses whose first three parts are the same (a /24), as written.
    static bool sameIpv4Subnet(const QString &a, const QString &b);
    /// The viewer-joined `connection` names a loopback address (127.0.0.0/8, ::1).
    static bool isLoopbackViewer(const Json &connection);

Q_SIGNALS:
    /// Ask the user whether this viewer may watch; the view answers through the request (owned by ViewerApprovals).
    void approvalRequested(ViewerApprovalRequest *request);

private:
    Context _context;
};
