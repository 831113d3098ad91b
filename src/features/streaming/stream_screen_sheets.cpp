// The camera screen's pairing sheet, pairing share, casting sheet and active-viewers sheet.
#include "features/streaming/stream_screen_state.h"

#include <QQmlEngine>

#include "core/app_state.h"
#include "features/streaming/active_viewers_model.h"
#include "features/streaming/cast_sheet_state.h"
#include "features/streaming/pairing_share.h"
#include "features/streaming/pairing_sheet_state.h"
#include "services/casting/baby_cast_service.h"
#include "services/local_network/local_lan_stream_server.h"
#include "services/streaming/pairing_payload_builder.h"
#include "widgets/stream_time_format.h"

namespace {

// The sheet states stay with the screen; QML only borrows them.
template <typename T> T *keptByScreen(T *object)
{
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    return object;
}

// The old object goes through deleteLater(), so code still running in it can finish before it is
// destroyed. The caller must pass a newly made object: passing the one already in the slot would
// schedule it for deletion.
template <typename T> void replace(QPointer<T> &slot, T *object)
{
    if (slot)
        slot->deleteLater();
    slot = object;
}

} // namespace

// The info recorded at the start wins; a running server is asked only when none is recorded. With
// neither, the callers fall back to routes without a LAN address.
std::optional<LocalLanServerInfo> StreamScreenState::_currentLocalLanInfo() const
{
    if (_lanServerInfo)
        return _lanServerInfo;
    if (_lanServer && _lanServer->isRunning())
        return _lanServer->info();
    return std::nullopt;
}

QString StreamScreenState::_qrPairingPayload(const StreamSession &session) const
{
    PairingPayloadBuilder::Inputs inputs { session };
    inputs.settings = _activeSettings();
    inputs.deviceName = _appState.deviceName();
    inputs.lan = _currentLocalLanInfo();
    // _directConnectionInfo may still hold a value after the setting is turned off, so the setting
    // decides whether it goes into the QR code.
    if (inputs.settings.directConnectionStreaming())
        inputs.direct = _directConnectionInfo;
    return PairingPayloadBuilder(inputs).qrPairingPayload();
}

QString StreamScreenState::_preferredWebUrl(const StreamSession &session) const
{
    const BabyMonitorSettings settings = _activeSettings();
    const std::optional<LocalLanServerInfo> lan = _currentLocalLanInfo();
    // The LAN page also serves direct connections: with local streaming off, direct on and LAN
    // info present, its URL is chosen. Without LAN info the session's URL is used whatever the
    // settings.
    if ((settings.localNetworkStreaming() || settings.directConnectionStreaming()) && lan)
        return lan->webUrl();
    return session.webUrl();
}

// Built afresh on each call and empty once the screen is closed, so the sheet and the share hold a
// provider for it instead of a stored view.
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
    if (_lanServerInfo)
        view.lanWebUrl = _lanServerInfo->webUrl();
    return view;
}

PairingShare *StreamScreenState::pairingShare()
{
    // Made on first use and then kept, so successive pairing sheets work with the same share
    // object. Its provider holds the screen through a QPointer and answers with no view once the
    // screen is gone.
    if (!_pairingShare) {
        _pairingShare = keptByScreen(new PairingShare([screen = QPointer(this)]() -> std::optional<PairingView> {
            return screen ? screen->_pairingView() : std::nullopt;
        }, [this](const QString &key) { return _text(key); }, this));
    }
    return _pairingShare;
}

PairingSheetState *StreamScreenState::_showPairingSheet()
{
    if (!_open || !_session)
        return nullptr;
    auto *sheet = keptByScreen(new PairingSheetState([screen = QPointer(this)]() -> std::optional<PairingView> {
        return screen ? screen->_pairingView() : std::nullopt;
    }, pairingShare(), [this](const QString &key) { return _text(key); }, this));
    // The QR follows the routes and the LAN server while the sheet is open.
    connect(this, &StreamScreenState::changed, sheet, &PairingSheetState::refresh);
    // Deleting the previous sheet also ends its connection to changed(), so refreshes do not pile
    // up as sheets are reopened.
    replace(_pairingSheet, sheet);
    return sheet;
}

CastSheetState *StreamScreenState::_showCastSheet()
{
    if (!_open || !_session)
        return nullptr;
    // The web URL is handed over once, at opening; unlike the pairing sheet, this one is not
    // connected to changed().
    auto *sheet = keptByScreen(new CastSheetState(
        _castService.get(), _session->webUrl(), [this](const QString &key) { return _text(key); }, this));
    // Closing the sheet makes the view read its properties again, unless the screen itself has
    // closed by then.
    connect(sheet, &CastSheetState::closed, this, [this] {
        if (_open)
            Q_EMIT changed();
    });
    replace(_castSheet, sheet);
    return sheet;
}

QList<ActiveViewerInfo> StreamScreenState::viewerInfos() const
{
    QList<ActiveViewerInfo> list;
    for (const auto &[clientId, info] : _viewerInfos)
        list.append(info);
    return list;
}

ActiveViewersModel *StreamScreenState::activeViewersSheet()
{
    const QString code = _appState.localeCode();
    // The model starts from the viewers present at this call, and each call makes a new one. An
    // empty locale code means the system locale; "de" would give QLocale("de").
    auto *model = keptByScreen(new ActiveViewersModel(
        viewerInfos(), code.isEmpty() ? QLocale::system() : QLocale(code), systemUses24HourClock(), this));
    replace(_activeViewersSheet, model);
    return model;
}
