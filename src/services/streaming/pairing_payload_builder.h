#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "models/baby_monitor_settings.h"
#include "models/json_support.h"
#include "models/stream_session.h"
#include "services/connectivity/direct_connection_info.h"
#include "services/local_network/local_lan_server_info.h"

/**
 * Writes how a viewer reaches this camera: the full JSON payload (read by the LAN discovery beacon and by
 * viewers), the compact JSON of the QR code, the single-route link, and the QR content chosen among them.
 *
 * A plain value over the camera's state at one moment: the camera screen makes one from its current session,
 * settings, device name, LAN server info and hotspot state whenever it needs a form, so nothing is ever stale.
 * The direct route's hotspot name and password are written in clear: a viewer needs them to join the hotspot.
 */
class PairingPayloadBuilder
{
public:
    enum class Route { Cloud, Local, Direct, Custom };

    struct Inputs
    {
        StreamSession session;
        BabyMonitorSettings settings {};
        QString deviceName {}; ///< this installation's display name, as stored
        std::optional<LocalLanServerInfo> lan {}; ///< none while no LAN server runs
        std::optional<DirectConnectionInfo> direct {}; ///< the hotspot state; none while the direct route is off
    };

    explicit PairingPayloadBuilder(Inputs inputs)
        : _in(std::move(inputs))
    {
    }

    /// The routes on which the camera can be reached now, always in the order cloud, local, direct, custom.
    QList<Route> listedRoutes() const;

    /// The full JSON payload (version 3).
    QString pairingPayload() const;
    /// The compact JSON payload (version 4) with one- and two-letter keys.
    QString compactPairingPayload() const;
    /// The link of the one listed route; none unless exactly one route is listed.
    std::optional<QString> singleConnectionMethodUrl() const;
    /// What the QR codes show: the single-route link when there is one, else the compact JSON.
    QString qrPairingPayload() const;

    /// The addresses at which a viewer on this computer's hotspot might reach the LAN server, without repeats.
    QStringList directCandidateHosts() const;

    /// A custom server URL template, trimmed, with every "{streamId}" and then every "{code}" filled in.
    static QString resolveCustomServerUrl(const QString &urlTemplate, const QString &code, const QString &streamId);

private:
    Json _fullEntry(Route route) const;
    Json _compactRoute(Route route) const;
    Json _directCandidates() const;
    Json _hotspot() const;
    QList<QPair<QString, QString>> _linkQuery(Route route) const;
    std::optional<QString> _routerHttp() const;
    QString _playbackUrl() const;
    QString _publishUrl() const;
    QString _port() const;

    Inputs _in;
};
