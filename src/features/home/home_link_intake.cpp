/*
 * Brings links and watch cameras from outside the app into the home screen. Initial and later
 * links meet in _handleIncomingDeepLink(), which drops repeats and non-pairings and passes the
 * rest to the flows. At start a callback travels with the link through _connectAndWait() and
 * _afterFlows(), and the watch step runs when it is called. Links from the channel carry no
 * callback, so nothing waits for them.
 */
#include "features/home/home_link_intake.h"

#include "features/store_write.h"
#include "platform/deep_link_channel.h"
#include "services/streaming/pairing_payload_reader.h"

HomeLinkIntake::HomeLinkIntake(QObject *parent)
    : HomeLinkIntake(DeepLinkChannel::instance(), WatchBridgeService(), parent)
{
}

HomeLinkIntake::HomeLinkIntake(DeepLinkChannel *deepLinks, WatchBridgeService watchBridge, QObject *parent)
    : QObject(parent)
    , _deepLinks(deepLinks)
    , _watchBridge(std::move(watchBridge))
{
    if (_deepLinks)
        _deepLinks->setMethodCallHandler(this,
            [this](const QString &method, const Json &argument) { _handleDeepLinkMethodCall(method, argument); });
}

HomeLinkIntake::~HomeLinkIntake()
{
    // The handler captures this object, so it has to be released before the object is gone.
    if (_deepLinks)
        _deepLinks->releaseMethodCallHandler(this);
}

void HomeLinkIntake::setFlows(PairingFlows *flows)
{
    if (_flows == flows)
        return;
    if (_flows)
        disconnect(_flows, nullptr, this, nullptr);
    _flows = flows;
    // connectFromLink() returns nothing, so this signal is how _afterFlows() learns that there is
    // a viewer to wait for.
    if (_flows)
        connect(_flows, &PairingFlows::viewerRequested, this, [this] { _viewerOpened = true; });
    Q_EMIT flowsChanged();
}

void HomeLinkIntake::start()
{
    if (std::exchange(_started, true))
        return;
    _handleInitialDeepLink([this] {
        _handlePendingWatchStream();
        Q_EMIT startLinksHandled();
    });
}

void HomeLinkIntake::viewerClosed()
{
    // Taken out before it is called, so a second close finds nothing to run.
    if (std::function<void()> done = std::exchange(_whenViewerCloses, nullptr))
        done();
}

void HomeLinkIntake::didChangeAppLifecycleState(AppLifecycleState state)
{
    if (state == AppLifecycleState::Resumed)
        _handlePendingWatchStream();
}

void HomeLinkIntake::_handleDeepLinkMethodCall(const QString &method, const Json &argument)
{
    if (method != QLatin1String("onLink"))
        return;
    _handleIncomingDeepLink(argument.is_null() ? QString() : jsonToText(argument));
}

void HomeLinkIntake::_handleInitialDeepLink(std::function<void()> done)
{
    QString link;
    try {
        if (_deepLinks) {
            const ChannelReply reply = _deepLinks->invoke(QStringLiteral("getInitialLink"));
            if (reply.status == ChannelReply::Status::Value && !reply.value.is_null())
                link = jsonToText(reply.value);
        }
    } catch (...) {
        // A channel that fails has no link to give.
    }
    _handleIncomingDeepLink(link, std::move(done));
}

void HomeLinkIntake::_handleIncomingDeepLink(const QString &text, std::function<void()> done)
{
    const QString link = text.trimmed();
    // A link equal to the last one accepted is skipped, whichever way it arrives. Without flows
    // nothing is remembered, so the same link can still connect after they are set.
    const bool fresh = _flows && !link.isEmpty() && link != _lastLink;
    // Parsed without fallbacks; anything that is not a pairing is dropped without a word, and not remembered.
    if (!fresh || !PairingPayloadReader::decodePairingPayload(link)) {
        // Dropping a link must still call back, or the start would never reach the watch step.
        if (done)
            done();
        return;
    }
    // Remembered before the connection is tried, so the link counts as handled however the flow
    // ends.
    _lastLink = link;
    Q_EMIT homeTabRequested();
    _connectAndWait(link, std::move(done));
}

void HomeLinkIntake::_connectAndWait(const QString &link, std::function<void()> done)
{
    if (!done)
        return _flows->connectFromLink(link);
    // Reset before the call, because the viewer may be requested while connectFromLink() is still
    // running.
    _viewerOpened = false;
    _flows->connectFromLink(link);
    // A flow that ended within the call may already have sent settled; waiting for it now could
    // hold up the start for good.
    if (!_flows->isBusy())
        return _afterFlows(std::move(done));
    // The shared pointer lets the lambda hold a connection that connect() has yet to return. It
    // disconnects at the first settled, so flows that run later do not call back again.
    auto waiting = std::make_shared<QMetaObject::Connection>();
    *waiting = connect(_flows, &PairingFlows::settled, this, [this, waiting, done = std::move(done)] {
        disconnect(*waiting);
        _afterFlows(done);
    });
}

void HomeLinkIntake::_afterFlows(std::function<void()> done)
{
    if (_viewerOpened)
        _whenViewerCloses = std::move(done);
    else
        done();
}

void HomeLinkIntake::_handlePendingWatchStream()
{
    const std::optional<StreamHistoryItem> item = _watchBridge.getAndClearPendingStream();
    AppState *appState = _flows ? _flows->appState() : nullptr;
    if (!item || item->streamId().isEmpty() || !appState)
        return;
    // As it came: no route lookup and no message. A store that refuses it leaves the saved cameras as they were,
    // and the viewer still opens, as after a pairing.
    StoreWrite::run("a camera from the watch", [&] { appState->saveHistory(*item); });
    Q_EMIT viewerRequested(*item);
}
