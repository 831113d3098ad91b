// What the camera screen's sheets show: the pairing as it is now and the viewers being served.
#include "features/streaming/session/stream_screen_state.h"

#include "core/app_state.h"
#include "services/streaming/pairing_payload_builder.h"

QString StreamScreenState::_qrPairingPayload(const StreamSession &session) const
{
    PairingPayloadBuilder::Inputs inputs { session };
    inputs.settings = _activeSettings();
    inputs.deviceName = _appState.deviceName();
    inputs.lan = _carriers.currentLanInfo();
    // Direct connection details enter the payload only while that setting is on; the LAN info is
    // passed on whatever the settings say.
    if (inputs.settings.directConnectionStreaming())
        inputs.direct = _carriers.directConnectionInfo();
    return PairingPayloadBuilder(inputs).qrPairingPayload();
}

QString StreamScreenState::_preferredWebUrl(const StreamSession &session) const
{
    const BabyMonitorSettings settings = _activeSettings();
    const std::optional<LocalLanServerInfo> lan = _carriers.currentLanInfo();
    // Needs both a local route switched on and current LAN info: with either setting on but no
    // info, or info but both settings off, the session's own link is used.
    if ((settings.localNetworkStreaming() || settings.directConnectionStreaming()) && lan)
        return lan->webUrl();
    return session.webUrl();
}

std::optional<PairingView> StreamScreenState::_pairingView() const
{
    if (!_open || !_session)
        return std::nullopt;
    PairingView view;
    view.streamId = _session->streamId();
    view.code = _session->code();
    view.webUrl = _session->webUrl();
    view.qrContent = _qrPairingPayload(*_session);
    view.preferredWebUrl = _preferredWebUrl(*_session);
    // Asks for lanServerInfo(), not the currentLanInfo() used for the preferred link, so the
    // details can list a LAN link while the preferred one is the session's.
    if (const std::optional<LocalLanServerInfo> &lan = _carriers.lanServerInfo())
        view.lanWebUrl = lan->webUrl();
    return view;
}

QList<ActiveViewerInfo> StreamScreenState::viewerInfos() const
{
    // Returned by value: the caller's list does not follow later roster changes.
    return _viewerRoster.infos();
}
