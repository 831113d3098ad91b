/*
 * Turns the camera screen's signals into terminal text. Each change rebuilds three parts (quality,
 * identity and routes) from the current state, and _printIfChanged compares each with what was
 * last shown, so one signal may print several parts or none. Snack bar messages skip that
 * comparison and are printed as they come. Routes are held back until the start has finished.
 */
#include "app/camera_station_report.h"

#include <QObject>

#include "core/app_state.h"
#include "features/streaming/session/stream_screen_state.h"

namespace {

// A text of several lines under its route, each further line indented.
QString indented(const QString &text)
{
    QString lines = text;
    return lines.replace(u'\n', QStringLiteral("\n      "));
}

} // namespace

CameraStationReport::CameraStationReport(StreamScreenState &camera, const AppState &app, Print print)
    : _camera(camera)
    , _app(app)
    , _print(std::move(print))
{
    // The connections have no context object and last as long as the camera, so this report must
    // stay alive, at the same address, while the camera can emit.
    QObject::connect(&camera, &StreamScreenState::changed, [this] { _update(); });
    QObject::connect(&camera, &StreamScreenState::snackBarRequested, [this](const QString &text) { _print(text); });
    // The routes are told once the start has brought up what it can: before that every route is still starting.
    QObject::connect(&camera, &StreamScreenState::startFinished, [this] {
        // Set before the update, which would otherwise still leave the routes out; later changes
        // then include them.
        _startFinished = true;
        _update();
    });
}

void CameraStationReport::_update()
{
    QStringList quality { QStringLiteral("quality: ") + _camera.quality() };
    if (!_camera.startError().isEmpty())
        quality << QStringLiteral("start failed: ") + _camera.startError();
    _printIfChanged(_shownQuality, quality);
    _printIfChanged(_shownIdentity, _identityLines());
    if (_startFinished)
        _printIfChanged(_shownRoutes, _routeLines());
}

QStringList CameraStationReport::_identityLines() const
{
    // Without a session the list is empty, which prints nothing.
    const std::optional<StreamSession> &session = _camera.session();
    if (!session)
        return {};
    return { QStringLiteral("Stream id: ") + session->streamId(), QStringLiteral("Pairing code: ") + session->code() };
}

QStringList CameraStationReport::_routeLines() const
{
    const std::optional<StreamSession> &session = _camera.session();
    if (!session)
        return {};
    const BabyMonitorSettings settings = _app.monitorSettings();
    const std::optional<LocalLanServerInfo> &lan = _camera.lanServerInfo();
    auto route = [](const char *name, const QString &state) {
        // Both values go into a single arg call, so a percent escape such as %20 in a link is not
        // taken for a placeholder.
        return QStringLiteral("  %1: %2").arg(QLatin1String(name), state);
    };
    QStringList lines { QStringLiteral("Routes:") };

    const QString cloudNotice = _camera.cloudRouteNotice();
    // The setting is tested first, so a route that is switched off reads "off" even when there is
    // a notice.
    if (!settings.cloudStreaming())
        lines << route("Cloud", QStringLiteral("off"));
    else if (!cloudNotice.isEmpty())
        lines << route("Cloud", QStringLiteral("cannot start: ") + indented(cloudNotice));
    else
        lines << route(
            "Cloud", QStringLiteral("on, server %1, viewer link: %2").arg(session->serverHttp(), session->webUrl()));

    // The LAN server serves the local network route and the direct one; its own failure was printed as it came.
    const QString lanState = lan ? QStringLiteral("on, LAN viewer link: ") + lan->webUrl()
                                 : QStringLiteral("cannot start: the local server did not start (see above)");
    lines << route("Local network", settings.localNetworkStreaming() ? lanState : QStringLiteral("off"));

    const std::optional<DirectConnectionInfo> &direct = _camera.directConnectionInfo();
    QString directState = QStringLiteral("off");
    // The hotspot only carries the LAN server, so the server's state is added: a running hotspot
    // without a server still shows why there is no link. The preferred name stands in when no
    // actual one is known.
    if (settings.directConnectionStreaming() && direct && direct->running)
        directState = QStringLiteral("on, hotspot \"%1\", ").arg(direct->ssid.value_or(direct->preferredSsid)) + lanState;
    else if (settings.directConnectionStreaming())
        directState = QStringLiteral("cannot start: ")
            + (direct && direct->message ? *direct->message : QStringLiteral("this computer opened no hotspot"));
    lines << route("Direct connection", directState);

    // Both settings are needed; either one alone shows "off".
    const bool custom = settings.customStreamingServerEnabled() && settings.customStreamingServerStreaming();
    lines << route("Custom streaming server", custom ? QStringLiteral("on") : QStringLiteral("off"));
    return lines;
}

void CameraStationReport::_printIfChanged(QStringList &shown, const QStringList &lines)
{
    if (lines == shown)
        return;
    // An empty list is remembered though not printed, so a part that disappears and comes back
    // with the same lines is printed again.
    shown = lines;
    if (!lines.isEmpty())
        _print(lines.join(u'\n'));
}
