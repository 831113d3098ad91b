/*
 * Drives the steps that add a camera, from the first sheet to the saved entry and the request to
 * open the viewer. Each road (scan, search, manual code, link, local address) ends in a decoded
 * pairing, which is looked up on its server or, for a custom server, confirmed by the user, and
 * then goes through _save(). Steps are chained by callbacks: _ask() raises a question and its
 * answer starts the next step, while slow requests run behind a LoadingHandle. App state may be
 * unset or change between steps, so it is checked again after each wait.
 */
#include "features/home/pairing_flows.h"

#include <QLocale>
#include <QPromise>
#include <QVariantMap>

#include "features/store_write.h"
#include "core/app_localizations.h"
#include "features/home/local_network_address.h"
#include "features/home/local_pairing_payload.h"
#include "features/home/manual_pairing.h"
#include "features/home/paired_camera.h"
#include "platform/future_callbacks.h"
#include "services/protocol/velmora_protocol.h"
#include "services/server/server_api.h"
#include "services/streaming/pairing_payload_reader.h"
#include "shared/widgets/connection_method_badge.h"

namespace {

using Kind = PairingQuestion::Kind;

// The sheet's options, in the order shown, with the road each one takes.
struct AddOption
{
    // Names the road; showAddDialog() compares it to choose the next step and never shows it.
    const char *result;
    const char *icon;
    // A text key, not the text itself; it also titles the scanner and search screens.
    const char *title;
    const char *subtitle;
};
// An answer is an index into this table, so the rows and the options built from them must keep the
// same order.
constexpr AddOption kAddOptions[] = {
    { "scan", "qr_code_2", "scanQr", "scanQrHelp" },
    { "search", "router", "searchLocalStreams", "searchLocalStreamsHelp" },
    { "local_ip", "lan", "localNetworkIp", "localNetworkIpHelp" },
    { "manual", "tag", "manual", "manualPairingHelp" },
};

QVariantMap option(const QString &icon, const QString &title, const QString &subtitle)
{
    return { { QStringLiteral("icon"), icon }, { QStringLiteral("title"), title },
        { QStringLiteral("subtitle"), subtitle } };
}

// An already finished future holding no route. It lets _lookUpAndSave() end in the same callback
// when the request could not even be started.
QFuture<std::optional<StreamRoute>> noRoute()
{
    QPromise<std::optional<StreamRoute>> promise;
    promise.start();
    promise.addResult(std::nullopt);
    promise.finish();
    return promise.future();
}

} // namespace

PairingFlows::PairingFlows(QObject *parent)
    : QObject(parent)
{
}

PairingFlows::PairingFlows(AppState &appState, QObject *parent)
    : QObject(parent)
    , _appState(&appState)
{
}

void PairingFlows::setAppState(AppState *appState)
{
    if (_appState == appState)
        return;
    _appState = appState;
    Q_EMIT appStateChanged();
}

// ---- the add-camera sheet and the manual road ----

void PairingFlows::showAddDialog()
{
    QVariantList options;
    for (const AddOption &entry : kAddOptions)
        options.append(option(QString::fromLatin1(entry.icon), _text(QString::fromLatin1(entry.title)),
            _text(QString::fromLatin1(entry.subtitle))));
    _ask(Kind::AddCamera, _text(QStringLiteral("addCamera")), _text(QStringLiteral("addCameraHelp")), options,
        [this](const PairingAnswer &answer) {
            // The options were added row by row from the table, so the answered index picks the
            // matching road: 1 is "search".
            const QLatin1String road(kAddOptions[answer.option].result);
            if (road == QLatin1String("scan") || road == QLatin1String("search")) {
                const Kind screen = road == QLatin1String("scan") ? Kind::QrScanner : Kind::LocalSearch;
                _ask(screen, _text(QString::fromLatin1(kAddOptions[answer.option].title)), {}, {},
                    [this](const PairingAnswer &closed) {
                        // A scanner or search screen closed without a result gives a blank text,
                        // and the flow ends there silently.
                        if (!closed.first.trimmed().isEmpty())
                            connectFromPayload(closed.first.trimmed());
                    });
            } else if (road == QLatin1String("manual")) {
                manualConnect();
            } else {
                // Takes "local_ip" and any row added to the table without a branch of its own.
                manualLocalNetworkConnect();
            }
        });
}

void PairingFlows::manualConnect()
{
    _ask(Kind::ManualCode, _text(QStringLiteral("enterCode")), {}, {}, [this](const PairingAnswer &answer) {
        const QString streamId = answer.first.trimmed();
        const QString code = answer.second.trimmed();
        // One filled field is enough, because it may hold a whole pairing text; ManualPairing
        // decides whether it does. Note that saveManualCamera() takes the code before the stream
        // id.
        if (!streamId.isEmpty() || !code.isEmpty())
            saveManualCamera(code, streamId);
    });
}

void PairingFlows::saveManualCamera(const QString &code, const QString &streamId)
{
    if (!_appState)
        return;
    const std::optional<ParsedPairing> pairing
        = ManualPairing::parse(code, _appState->serverHttp(), _appState->serverWs(), streamId);
    if (!pairing)
        return _showSnack(_text(QStringLiteral("invalidPairingCode")));
    // No route choice and no custom branch here: the first route is taken as it is.
    if (pairing->method == QLatin1String("direct"))
        return _prepareDirectConnection();
    _lookUpAndSave(*pairing);
}

// ---- connecting a pairing ----

void PairingFlows::connectFromPayload(const QString &text)
{
    _connect(text, false);
}

void PairingFlows::connectFromLink(const QString &text)
{
    _connect(text, true);
}

// Shared by scanned or found payloads and by links from outside. offerRetry is true only for
// links, and decides in _finishLookup() whether a failed lookup asks again or just shows a
// message.
void PairingFlows::_connect(const QString &text, bool offerRetry)
{
    const std::optional<ParsedPairing> pairing = PairingPayloadReader::decodePairingPayload(text);
    if (!pairing)
        return _showSnack(_text(QStringLiteral("invalidPairingCode")));
    _chooseConnection(*pairing, [this, offerRetry](const ParsedPairing &chosen) {
        // Custom and direct pairings leave here, since neither is looked up on a server route.
        if (chosen.method == QLatin1String("custom"))
            return _openCustomStreamingViewer(chosen);
        if (chosen.method == QLatin1String("direct"))
            return _prepareDirectConnection();
        _lookUpAndSave(chosen, offerRetry);
    });
}

// With fewer than two alternatives `chosen` runs at once, before this method returns, and gets the
// pairing itself. Otherwise it runs on the user's answer, and not at all when the question is
// dismissed.
void PairingFlows::_chooseConnection(const ParsedPairing &pairing, std::function<void(const ParsedPairing &)> chosen)
{
    if (pairing.alternatives.size() < 2)
        return chosen(pairing);
    QVariantList options;
    for (const ParsedPairing &route : pairing.alternatives) {
        QString subtitle = route.web.value_or(route.serverHttp);
        if (route.method == QLatin1String("direct"))
            subtitle = _text(QStringLiteral("directConnectInfo"));
        else if (route.method == QLatin1String("custom"))
            subtitle = _text(QStringLiteral("customConnectionViewerHelp"));
        options.append(option(ConnectionMethodBadge::icon(route.method), route.label.value_or(route.method), subtitle));
    }
    // The alternatives are copied into the callback because `pairing` is only a reference and may
    // be gone by the time the user answers. Options were added in the same order, so the index
    // fits.
    _ask(Kind::RouteChoice, _text(QStringLiteral("chooseConnectionMethod")),
        _text(QStringLiteral("chooseConnectionMethodHelp")), options,
        [alternatives = pairing.alternatives, chosen = std::move(chosen)](const PairingAnswer &answer) {
            chosen(alternatives[size_t(answer.option)]);
        });
}

void PairingFlows::_openCustomStreamingViewer(const ParsedPairing &pairing)
{
    // The same check as the reader's: only an http(s) page is ever loaded, never file: or javascript:.
    const QString link = pairing.web.value_or(QString()).trimmed();
    if (!PairingPayloadReader::isWebAddress(link))
        return _showSnack(_text(QStringLiteral("invalidPairingCode")));
    const QString serverName = _text(QStringLiteral("customStreamingServer"));
    _ask(Kind::CustomServer, pairing.label.value_or(serverName),
        _text(QStringLiteral("customConnectionViewerHelp")) + QStringLiteral("\n\n") + link, {},
        [this, pairing, link, serverName](const PairingAnswer &answer) {
            // App state is checked only now, since it may have been unset while the question was
            // open.
            if (!answer.yes || !_appState)
                return;
            // Not announced: on success the viewer opens without a "camera added" notice.
            _save(PairedCamera::custom(pairing, link, _appState->currentChild(), serverName, Timestamp::now()),
                false);
        });
}

void PairingFlows::_prepareDirectConnection()
{
    // This edition can neither open nor join a camera's hotspot, so the direct pairing itself is never saved; the
    // typed address is offered instead.
    _ask(Kind::DirectRoute, _text(QStringLiteral("connectionDirect")),
        _text(QStringLiteral("connectionDirectUnsupportedHelp")) + QStringLiteral("\n\n")
            + _text(QStringLiteral("directManualConnectHelp")),
        {}, [this](const PairingAnswer &answer) {
            if (answer.yes)
                manualLocalNetworkConnect();
        });
}

void PairingFlows::_lookUpAndSave(const ParsedPairing &pairing, bool offerRetry)
{
    if (!_appState)
        return;
    // Shown before the request starts, so every way out from here has to reach _finishLookup(),
    // which closes the dialog.
    LoadingHandle *loading = _showLoadingDialog(_text(QStringLiteral("connectingCamera")));
    QFuture<std::optional<StreamRoute>> lookup = noRoute();
    // Building the metadata or the request may throw. The exception is held here because it would
    // otherwise skip whenSettled() and leave the dialog open; `lookup` then keeps its ready "no
    // route" value.
    try {
        const Json metadata = VelmoraProtocol::routeMetadata(_appState->deviceId(), _appState->deviceName());
        lookup = ServerApi(pairing.serverHttp, _timing.routeLookup).streamRoute(metadata, pairing.code, pairing.streamId);
    } catch (const std::exception &) {
        // Counts as no route, like every other failure of the lookup.
    }
    // A failed future and an empty route are treated alike: both finish the lookup without a
    // route.
    whenSettled(
        lookup, this,
        [this, pairing, loading, offerRetry](const std::optional<StreamRoute> &route) {
            _finishLookup(pairing, loading, route, offerRetry);
        },
        [this, pairing, loading, offerRetry](const std::exception_ptr &) {
            _finishLookup(pairing, loading, std::nullopt, offerRetry);
        });
}

void PairingFlows::_finishLookup(
    const ParsedPairing &pairing, LoadingHandle *loading, const std::optional<StreamRoute> &route, bool offerRetry)
{
    // Cancelling does not stop the request, so its result still arrives here and is dropped.
    // cancel() has already closed the handle in that case, and close() does nothing.
    const bool cancelled = loading->isCancelled();
    loading->close();
    // Deletion waits for the event loop. The next question below is thus created and counted
    // before this handle lets go of its hold, and settled() is not emitted between the two.
    loading->deleteLater();
    if (cancelled || !_appState)
        return;
    if ((!route || !PairedCamera::isUsableRoute(*route)) && offerRetry) {
        // A link opened from outside has no dialog of its own to go back to: the user is told here, and may ask
        // again once the camera is up.
        return _ask(Kind::LinkUnreachable, _text(QStringLiteral("addCamera")), _text(QStringLiteral("cameraNotFound")),
            {}, [this, pairing](const PairingAnswer &answer) {
                // Looks up the same pairing again and keeps offering a retry for as long as the
                // camera stays unreachable.
                if (answer.yes)
                    _lookUpAndSave(pairing, true);
            });
    }
    if (!route || !PairedCamera::isUsableRoute(*route))
        return _showSnack(_text(QStringLiteral("cameraNotFound")));
    _save(PairedCamera::fromRoute(pairing, *route, _appState->currentChild(), Timestamp::now()), true);
}

void PairingFlows::_save(const StreamHistoryItem &item, bool announce)
{
    // The stores may refuse it, so the saved cameras stay as they were; the viewer still opens, and the user is
    // told that the camera was not saved instead of being told it was added.
    QString notice;
    // A failed save gives its notice even when `announce` is false; a successful one without it
    // leaves the notice empty.
    if (!StoreWrite::run("a paired camera", [&] { _appState->saveHistory(item); }))
        notice = _text(QStringLiteral("cameraSaveFailed"));
    else if (announce)
        notice = _text(QStringLiteral("cameraAdded"));
    Q_EMIT viewerRequested(item, notice);
}

// ---- local-network pairing ----

void PairingFlows::manualLocalNetworkConnect()
{
    _ask(Kind::LocalAddress, _text(QStringLiteral("localNetworkIp")), _text(QStringLiteral("localNetworkIpDialogHelp")),
        {}, [this](const PairingAnswer &answer) {
            const QString address = answer.first.trimmed();
            if (!address.isEmpty())
                connectFromLocalNetworkAddress(address, answer.second.trimmed());
        });
}

void PairingFlows::connectFromLocalNetworkAddress(const QString &address, const QString &code)
{
    if (!_appState)
        return;
    // The address field may hold a complete pairing text. It is then connected as such, and the
    // separately typed code is not used.
    if (PairingPayloadReader::decodePairingPayload(address))
        return connectFromPayload(address);
    const QList<QUrl> candidates
        = LocalNetworkAddress::candidates(address, _appState->monitorSettings().localNetworkPort());
    if (candidates.isEmpty())
        return _showSnack(_text(QStringLiteral("invalidLocalNetworkAddress")));
    _tryCandidates(candidates, code, _showLoadingDialog(_text(QStringLiteral("connectingCamera"))));
}

// Tries one address at a time: the first is taken off the list, and the callback calls this method
// again with the rest. The list is held by value, so each round owns its own shorter copy. The
// first payload ends the search, and later addresses are not asked.
void PairingFlows::_tryCandidates(QList<QUrl> candidates, const QString &code, LoadingHandle *loading)
{
    // Checked before each request, so a cancel during one fetch keeps the next from being sent.
    if (loading->isCancelled())
        return _finishLocalSearch(loading, std::nullopt);
    if (candidates.isEmpty())
        return _finishLocalSearch(loading, std::nullopt);
    const QUrl candidate = candidates.takeFirst();
    whenSettled(
        LocalPairingPayload::load(candidate, code, QStringLiteral("local"), _timing.localFetch), this,
        [this, candidates, code, loading](const std::optional<QString> &payload) {
            // A payload that arrives after a cancel falls through to the next round, which ends at
            // its first check.
            if (payload && !loading->isCancelled())
                return _finishLocalSearch(loading, payload);
            _tryCandidates(candidates, code, loading);
        },
        [this, loading](const std::exception_ptr &) { _finishLocalSearch(loading, std::nullopt); });
}

// The single end of a search. It closes the dialog, stays silent after a cancel, and otherwise
// reports the miss or connects the payload, which brings up a step of its own before the old
// handle is deleted.
void PairingFlows::_finishLocalSearch(LoadingHandle *loading, const std::optional<QString> &payload)
{
    const bool cancelled = loading->isCancelled();
    loading->close();
    loading->deleteLater();
    if (cancelled)
        return;
    if (!payload)
        return _showSnack(_text(QStringLiteral("localNetworkCameraNotFound")));
    connectFromPayload(*payload);
}

// ---- dialogs and messages ----

std::function<void()> PairingFlows::_holdWhileOpen(QObject *step)
{
    // A flow makes its next step (question, dialog) before it lets go of the one that led there, so the count only
    // reaches zero when no flow has anything left to wait for.
    ++_waits;
    // Shared by all copies of `release`, which a question runs both when answered and when
    // destroyed. With _waits at 1, the first call brings it to 0 and emits settled(); the second
    // returns early instead of counting down to -1.
    auto released = std::make_shared<bool>(false);
    auto release = [this, released] {
        if (std::exchange(*released, true))
            return;
        if (--_waits == 0)
            Q_EMIT settled();
    };
    // With this object as context, the connection ends with it and `release` is not called on a
    // destroyed flow.
    connect(step, &QObject::destroyed, this, release);
    return release;
}

void PairingFlows::_ask(
    Kind kind, const QString &title, const QString &text, const QVariantList &options, Answered answered)
{
    // The question is a child of this object: once the home (and so this object) is gone, nothing answers it and
    // the flow behind it ends there. The view that shows it deletes it once its dialog is gone, so a dialog that
    // is still closing never reads a deleted question.
    auto *question = new PairingQuestion(
        kind, title, text, options,
        [answered = std::move(answered)](std::optional<PairingAnswer> answer) {
            // No answer means the question was dismissed: the callback is skipped and the flow
            // stops without a message.
            if (answer)
                answered(*answer);
        },
        this);
    // Connected before the question is announced, so an answer given straight from questionAsked()
    // still releases the hold.
    connect(question, &PairingQuestion::answered, this, _holdWhileOpen(question));
    Q_EMIT questionAsked(question);
}

// The handle stays owned by this object. The flow that asked for it must call deleteLater() once
// its wait is over, as both finish methods do; until then the pointer in its callbacks stays
// valid, even after a cancel. The hold is released only by that deletion.
LoadingHandle *PairingFlows::_showLoadingDialog(const QString &message)
{
    auto *handle = new LoadingHandle(message, this);
    _holdWhileOpen(handle);
    Q_EMIT loadingShown(handle);
    return handle;
}

void PairingFlows::_showSnack(const QString &text)
{
    Q_EMIT snackRequested(text);
}

QString PairingFlows::_text(const QString &key) const
{
    // Works without app state as well: an unset state or an empty locale code falls back to the
    // system locale. It is read anew for each text, so a changed language applies from the next
    // one.
    const QString locale
        = !_appState || _appState->localeCode().isEmpty() ? QLocale::system().name() : _appState->localeCode();
    return AppLocalizations(locale).t(key);
}
