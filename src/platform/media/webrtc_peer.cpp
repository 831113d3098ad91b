/*
 * Runs one WebRTC connection on a GStreamer pipeline built around a webrtcbin element, from
 * negotiation to statistics. createPipeline connects the callbacks, which fire on GStreamer
 * threads, copy what they need and post it through the owner guard to the handle and set methods
 * on the peer's own thread. Linking incoming pads is the exception: it happens at once on the
 * streaming thread, with the state in PeerContext under its mutex. Local candidates wait until the
 * local description is announced, remote ones until webrtcbin has accepted the remote description.
 * close and fail both go through teardown and leave the negotiation Closed, so late descriptions,
 * candidates and states are dropped.
 */
#include "platform/media/webrtc_peer.h"
#include "platform/media/gst_problem.h"

#include <QHash>
#include <QPointer>
#include <QRegularExpression>

#include <map>
#include <mutex>

#include "platform/media/media_runtime.h"
#include "platform/media/session_description_check.h"
#include "platform/media/webrtc_stats.h"
#include "platform/platform_log.h"

#include <gst/sdp/sdp.h>

// What the webrtcbin callbacks may use: the guard to reach the peer, and the prepared receive chains (GStreamer
// objects only), so that an incoming pad is linked at once on the streaming thread that announces it (an unlinked
// RTP pad would stop its stream with not-linked).
struct PeerContext
{
    OwnerGuardPtr guard;
    // Covers pipeline and receivePads, which setReceiveChain and teardown change while onPadAdded
    // may run on a streaming thread. createPipeline sets pipeline without it, since no callback is
    // connected at that point.
    std::mutex mutex;
    GstElement *pipeline = nullptr; // own reference
    std::map<QString, GstPad *> receivePads; // own references; taken (set to null) once linked

    // Releases the pads that never met an incoming stream. Entries that onPadAdded took are null
    // here, as their reference went with them.
    ~PeerContext()
    {
        for (auto &[kind, pad] : receivePads) {
            if (pad)
                gst_object_unref(pad);
        }
        if (pipeline)
            gst_object_unref(pipeline);
    }
};

namespace {

// Limits what a remote side can make the peer hold before its description arrives: with 200
// candidates queued, addRemoteCandidate returns false for the next one.
constexpr int kMaxQueuedCandidates = 200;
// Counted in characters, after any "a=" prefix is removed: a line of 1024 passes, one of 1025 is
// refused.
constexpr int kMaxCandidateChars = 1024;

// The callbacks get a bare pointer that holds no reference. It stays valid because teardown
// disconnects the handlers and stops the pipeline while the peer still owns the context.
PeerContext &contextFrom(gpointer data)
{
    return *static_cast<PeerContext *>(data);
}

QString connectionStateName(GstWebRTCPeerConnectionState state)
{
    // There is no default case, so a compiler can warn when the enum gains a value. A value
    // outside the enum reads as "new".
    switch (state) {
    case GST_WEBRTC_PEER_CONNECTION_STATE_NEW: return QStringLiteral("new");
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTING: return QStringLiteral("connecting");
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED: return QStringLiteral("connected");
    case GST_WEBRTC_PEER_CONNECTION_STATE_DISCONNECTED: return QStringLiteral("disconnected");
    case GST_WEBRTC_PEER_CONNECTION_STATE_FAILED: return QStringLiteral("failed");
    case GST_WEBRTC_PEER_CONNECTION_STATE_CLOSED: return QStringLiteral("closed");
    }
    return QStringLiteral("new");
}

QString iceConnectionStateName(GstWebRTCICEConnectionState state)
{
    switch (state) {
    case GST_WEBRTC_ICE_CONNECTION_STATE_NEW: return QStringLiteral("new");
    case GST_WEBRTC_ICE_CONNECTION_STATE_CHECKING: return QStringLiteral("checking");
    case GST_WEBRTC_ICE_CONNECTION_STATE_CONNECTED: return QStringLiteral("connected");
    case GST_WEBRTC_ICE_CONNECTION_STATE_COMPLETED: return QStringLiteral("completed");
    case GST_WEBRTC_ICE_CONNECTION_STATE_FAILED: return QStringLiteral("failed");
    case GST_WEBRTC_ICE_CONNECTION_STATE_DISCONNECTED: return QStringLiteral("disconnected");
    case GST_WEBRTC_ICE_CONNECTION_STATE_CLOSED: return QStringLiteral("closed");
    }
    return QStringLiteral("new");
}

// "stun:host:port" (W3C) -> "stun://host:port" (webrtcbin).
QString stunServerFor(const QStringList &urls)
{
    for (const QString &url : urls) {
        if (url.startsWith(QLatin1String("stun:")) && !url.startsWith(QLatin1String("stun://")))
            return QStringLiteral("stun://") + url.mid(5);
        if (url.startsWith(QLatin1String("stun://")))
            return url;
    }
    return {};
}

// A remote candidate line must look like one: "candidate:<foundation> <component> <transport> <priority> <address>
// <port> typ <type> ...", on one line.
bool plausibleCandidate(const QString &text)
{
    // A line break would let one candidate smuggle further lines into text that is handled line by
    // line, so it is refused before the fields are looked at.
    if (text.size() > kMaxCandidateChars || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')))
        return false;
    if (!text.startsWith(QLatin1String("candidate:")))
        return false;
    // Empty parts are skipped so that a double space does not shift the positions. In "candidate:1
    // 1 UDP 99 host 5000 typ host" the eight fields put "typ" at index 6; further fields after the
    // type are allowed.
    const QStringList fields = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return fields.size() >= 8 && fields.at(6) == QLatin1String("typ");
}

} // namespace

// The pipeline is not made here: the derived class calls createPipeline. The guard is shared with
// the context and with pending promises, so a callback that outlives the peer still has a valid
// guard to ask.
WebRtcPeer::WebRtcPeer(const Config &config, QObject *parent)
    : QObject(parent)
    , _config(config)
    , _guard(std::make_shared<OwnerGuard>(this))
    , _context(std::make_shared<PeerContext>())
{
    MediaRuntime::ensureInitialized();
    // A viewer's certificate is then made while the camera prepares its offer, not after the offer came.
    MediaRuntime::preparePeerConnections();
    _context->guard = _guard;
}

WebRtcPeer::~WebRtcPeer()
{
    // The guard is cleared before anything else, so that work posted during the teardown cannot
    // reach a half-destroyed peer. The derived part is already gone by now, so the stopMedia that
    // teardown calls is this class's empty one.
    _guard->clear();
    teardown();
}

bool WebRtcPeer::createPipeline()
{
    _pipeline = gst_pipeline_new(nullptr);
    // A new element has a floating reference. Sinking it makes this peer a real owner, which
    // teardown matches with one unref.
    gst_object_ref_sink(_pipeline);
    _webrtc = gst_element_factory_make("webrtcbin", nullptr);
    // The pipeline already exists here, so fail can tear it down as usual; teardown copes with a
    // null _webrtc.
    if (!_webrtc) {
        fail(QStringLiteral("Missing GStreamer plugins: ") + MediaRuntime::missingPlugins().join(u", "));
        return false;
    }
    // The bin takes over the element's floating reference, so _webrtc is a borrowed pointer that
    // is valid only as long as _pipeline.
    gst_bin_add(GST_BIN(_pipeline), _webrtc);
    // Max-bundle sends all media lines over one transport. The latency is the jitter buffer's, in
    // milliseconds, and the sinks must allow for it (see onPadAdded).
    g_object_set(_webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, "latency", 100u, nullptr);
    const QString stun = stunServerFor(_config.iceServerUrls);
    if (!stun.isEmpty())
        g_object_set(_webrtc, "stun-server", stun.toUtf8().constData(), nullptr);
    if (_config.addLoopbackAddress) {
        GstWebRTCICE *ice = nullptr;
        g_object_get(_webrtc, "ice-agent", &ice, nullptr);
        if (ice) {
            gboolean added = FALSE;
            g_signal_emit_by_name(ice, "add-local-ip-address", "127.0.0.1", &added);
            gst_object_unref(ice);
        }
    }
    // A second reference, for onPadAdded. It must be in place before "pad-added" is connected,
    // because that callback gives up when it finds null.
    _context->pipeline = GST_ELEMENT(gst_object_ref(_pipeline));

    GstBus *bus = gst_element_get_bus(_pipeline);
    // A sync handler runs in the thread that posts the message, so it needs no main loop to watch
    // the bus. The context is passed without a destroy function and stays owned by the peer.
    gst_bus_set_sync_handler(bus, &WebRtcPeer::onBusSync, _context.get(), nullptr);
    gst_object_unref(bus);
    // The same pointer serves as user data for all the signals below, which lets teardown
    // disconnect them in one call by matching it.
    gpointer data = _context.get();
    g_signal_connect(_webrtc, "on-negotiation-needed", G_CALLBACK(&WebRtcPeer::onNegotiationNeeded), data);
    g_signal_connect(_webrtc, "on-ice-candidate", G_CALLBACK(&WebRtcPeer::onIceCandidate), data);
    g_signal_connect(_webrtc, "notify::connection-state", G_CALLBACK(&WebRtcPeer::onConnectionState), data);
    g_signal_connect(_webrtc, "notify::ice-connection-state", G_CALLBACK(&WebRtcPeer::onIceConnectionState), data);
    g_signal_connect(_webrtc, "notify::ice-gathering-state", G_CALLBACK(&WebRtcPeer::onIceGatheringState), data);
    g_signal_connect(_webrtc, "pad-added", G_CALLBACK(&WebRtcPeer::onPadAdded), data);
    return true;
}

bool WebRtcPeer::play()
{
    if (!_pipeline)
        return false;
    // Only an outright failure counts. An asynchronous change is still under way and reports later
    // problems on the bus, where handleBusMessage picks them up.
    if (gst_element_set_state(_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        fail(QStringLiteral("The peer's pipeline could not start"));
        return false;
    }
    return true;
}

// A receive chain's first pad before webrtcbin links it: it answers the latency query for the branch (live, nothing
// added), else the query of the whole pipeline fails at start and no sink ever learns the latency.
static GstPadProbeReturn answerLatencyWhileUnlinked(GstPad *pad, GstPadProbeInfo *info, gpointer)
{
    GstQuery *query = GST_PAD_PROBE_INFO_QUERY(info);
    // Once onPadAdded has linked the pad, the query must travel on upstream, so that the real
    // latency of the jitter buffer is counted.
    if (GST_QUERY_TYPE(query) != GST_QUERY_LATENCY || gst_pad_is_linked(pad))
        return GST_PAD_PROBE_OK;
    // Live, with a minimum of 0 and no upper limit, so this branch does not restrict the total
    // worked out from the other branches.
    gst_query_set_latency(query, TRUE, 0, GST_CLOCK_TIME_NONE);
    return GST_PAD_PROBE_HANDLED;
}

void WebRtcPeer::setReceiveChain(const QString &kind, GstElement *element)
{
    // This call returns an own reference, which moves into receivePads and from there to
    // onPadAdded, or to the context's destructor if no such media arrives.
    GstPad *pad = gst_element_get_static_pad(element, "sink");
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_QUERY_UPSTREAM, &answerLatencyWhileUnlinked, nullptr, nullptr);
    std::lock_guard lock(_context->mutex);
    // The index operator creates a null entry for a new kind. A second chain for the same kind
    // replaces the first, whose reference is dropped here.
    if (GstPad *old = _context->receivePads[kind])
        gst_object_unref(old);
    _context->receivePads[kind] = pad;
}

void WebRtcPeer::teardown()
{
    // Makes a repeated call harmless, for example close followed by the destructor.
    if (!_pipeline)
        return;
    // Media first (no more buffers pushed in), then no callbacks, then the streaming threads are joined.
    stopMedia();
    if (_webrtc)
        g_signal_handlers_disconnect_by_data(_webrtc, _context.get());
    stopPipeline(_pipeline);
    {
        // A pad callback that gets the lock later finds null and returns. One that was there
        // earlier holds its own reference, so the pipeline outlasts its work.
        std::lock_guard lock(_context->mutex);
        if (_context->pipeline)
            gst_object_unref(_context->pipeline);
        _context->pipeline = nullptr;
    }
    // webrtcbin goes with its bin, so both pointers are cleared together. The other methods test
    // _webrtc or _pipeline to see that the peer has ended.
    gst_object_unref(_pipeline);
    _pipeline = nullptr;
    _webrtc = nullptr;
}

void WebRtcPeer::close()
{
    // A peer that never had a pipeline still passes, so that it becomes Closed. After a failure or
    // an earlier close there is nothing left to do.
    if (_negotiation == Negotiation::Closed && !_pipeline)
        return;
    teardown();
    _negotiation = Negotiation::Closed;
    _pendingRemoteCandidates.clear();
    _pendingLocalCandidates.clear();
    // A failed peer keeps the state "failed". The new states are set without signals, and the set
    // methods ignore later reports because the peer is closed.
    if (!_failed) {
        _connectionState = QStringLiteral("closed");
        _iceConnectionState = QStringLiteral("closed");
    }
}

void WebRtcPeer::fail(const QString &reason)
{
    // Only the first failure counts. Follow-up errors, which are common once one element has
    // failed, raise no further signals.
    if (_failed || isClosed())
        return;
    qCWarning(lcPlatform) << "peer failed:" << reason;
    // The graph is written before the teardown, while the elements are still there and in the
    // states that led to the failure.
    if (_pipeline && qEnvironmentVariableIsSet("GST_DEBUG_DUMP_DOT_DIR"))
        GST_DEBUG_BIN_TO_DOT_FILE(GST_BIN(_pipeline), GST_DEBUG_GRAPH_SHOW_ALL, "velmora-peer-failed");
    _failed = true;
    teardown();
    _negotiation = Negotiation::Closed;
    _pendingRemoteCandidates.clear();
    _pendingLocalCandidates.clear();
    // A slot may delete the peer during any of these signals, so self is tested before members are
    // touched again. The teardown comes first, so slots see a closed peer; during errorRaised the
    // two state names still hold their old values.
    QPointer<WebRtcPeer> self(this);
    Q_EMIT errorRaised(reason);
    if (!self)
        return;
    // Compared before the assignments below, and after errorRaised, so each state signal is sent
    // only for a real change.
    const bool connectionChanged = _connectionState != QLatin1String("failed");
    const bool iceChanged = _iceConnectionState != QLatin1String("failed");
    _connectionState = QStringLiteral("failed");
    _iceConnectionState = QStringLiteral("failed");
    if (iceChanged)
        Q_EMIT iceConnectionStateChanged(_iceConnectionState);
    if (self && connectionChanged)
        Q_EMIT connectionStateChanged(_connectionState);
}

// ---- negotiation ----

void WebRtcPeer::createOffer()
{
    // Makes one offer per peer: once handleDescriptionCreated has stored a local description,
    // further requests for negotiation do nothing.
    if (!_webrtc || _negotiation != Negotiation::Stable || !_localSdp.isEmpty())
        return;
    // The promise is not released here, as onDescriptionCreated drops the reference at its end.
    // The guard copy belongs to the promise and is freed with it.
    GstPromise *promise = gst_promise_new_with_change_func(&WebRtcPeer::onDescriptionCreated,
                                                           newGuardCopy(_guard), deleteGuardCopy);
    g_signal_emit_by_name(_webrtc, "create-offer", nullptr, promise);
}

void WebRtcPeer::createAnswer()
{
    // Needs a remote offer given to applyRemoteDescription first. handleDescriptionCreated then
    // moves the negotiation back to Stable.
    if (!_webrtc || _negotiation != Negotiation::HaveRemoteOffer)
        return;
    GstPromise *promise = gst_promise_new_with_change_func(&WebRtcPeer::onDescriptionCreated,
                                                           newGuardCopy(_guard), deleteGuardCopy);
    g_signal_emit_by_name(_webrtc, "create-answer", nullptr, promise);
}

// Runs on webrtcbin's thread: copy the SDP text out and post.
void WebRtcPeer::onDescriptionCreated(GstPromise *promise, gpointer guard)
{
    QString type;
    QString sdp;
    QString error;
    const GstStructure *reply = gst_promise_get_reply(promise);
    GstWebRTCSessionDescription *description = nullptr;
    // A promise that was interrupted or has expired has no reply, so this is tested before any
    // field is read.
    if (!reply) {
        error = QStringLiteral("no description was created");
    } else if (gst_structure_has_field(reply, "error")) {
        GError *gerror = nullptr;
        gst_structure_get(reply, "error", G_TYPE_ERROR, &gerror, nullptr);
        error = QString::fromUtf8(gerror ? gerror->message : "description failed");
        g_clear_error(&gerror);
    } else {
        // The field's name tells which request this answers, so one callback serves both
        // createOffer and createAnswer.
        const bool offer = gst_structure_has_field(reply, "offer");
        gst_structure_get(reply, offer ? "offer" : "answer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description,
                          nullptr);
        if (description) {
            type = offer ? QStringLiteral("offer") : QStringLiteral("answer");
            gchar *text = gst_sdp_message_as_text(description->sdp);
            sdp = QString::fromUtf8(text);
            g_free(text);
            gst_webrtc_session_description_free(description);
        } else {
            error = QStringLiteral("no description in the reply");
        }
    }
    // The reply belongs to the promise, so it is released only after everything has been copied
    // into the strings.
    gst_promise_unref(promise);
    guardFrom(guard).postToOwner<WebRtcPeer>(
        [type, sdp, error](WebRtcPeer *self) { self->handleDescriptionCreated(type, sdp, error); });
}

void WebRtcPeer::handleDescriptionCreated(const QString &type, const QString &sdp, const QString &error)
{
    // The peer may have been closed between the post and this call.
    if (!_webrtc || isClosed())
        return;
    if (!error.isEmpty()) {
        fail(QStringLiteral("Creating the %1 failed: %2").arg(type.isEmpty() ? QStringLiteral("description") : type, error));
        return;
    }
    GstSDPMessage *message = nullptr;
    gst_sdp_message_new_from_text(sdp.toUtf8().constData(), &message);
    // The description takes ownership of the message, so freeing the description further down
    // frees both.
    auto *description = gst_webrtc_session_description_new(
        type == QLatin1String("offer") ? GST_WEBRTC_SDP_TYPE_OFFER : GST_WEBRTC_SDP_TYPE_ANSWER, message);
    _localSdp = sdp;
    // An offer defines the media lines, so its ids are taken here. An answer follows the lines of
    // the remote offer, whose ids applyRemoteDescription has already stored.
    if (type == QLatin1String("offer")) {
        _mids = SessionDescriptionCheck::mediaIds(sdp);
        _negotiation = Negotiation::HaveLocalOffer;
    } else {
        _negotiation = Negotiation::Stable;
    }
    qCDebug(lcPlatform) << this << "local" << type << "with" << _mids.size() << "media lines";
    g_signal_emit_by_name(_webrtc, "set-local-description", description, nullptr);
    gst_webrtc_session_description_free(description);
    // Set before the signal, so that from here on handleLocalCandidate sends directly. Those
    // gathered earlier are sent below, after the description they belong to.
    _localDescriptionSent = true;
    QPointer<WebRtcPeer> self(this);
    Q_EMIT localDescriptionCreated(type, sdp);
    if (!self)
        return;
    // The queue is emptied first and a local copy is walked, so a slot that changes the queue
    // cannot disturb the loop.
    const QList<IceCandidate> pending = std::exchange(_pendingLocalCandidates, {});
    for (const IceCandidate &candidate : pending) {
        Q_EMIT localCandidateGathered(candidate);
        if (!self)
            return;
    }
}

void WebRtcPeer::applyRemoteDescription(GstWebRTCSDPType type, const QString &sdp, std::function<void()> applied)
{
    if (!_webrtc)
        return;
    GstSDPMessage *message = nullptr;
    gst_sdp_message_new_from_text(sdp.toUtf8().constData(), &message);
    auto *description = gst_webrtc_session_description_new(type, message);
    _remoteSdp = sdp;
    // Ids and state change before webrtcbin has answered. This needs no way back, because a
    // refusal fails the whole peer. An answer leaves _mids as the local offer set them.
    if (type == GST_WEBRTC_SDP_TYPE_OFFER) {
        _mids = SessionDescriptionCheck::mediaIds(sdp);
        _negotiation = Negotiation::HaveRemoteOffer;
    } else {
        _negotiation = Negotiation::Stable;
    }
    // The promise's reply tells whether webrtcbin took it; the continuation then runs on the UI thread.
    struct Pending
    {
        OwnerGuardPtr guard;
        std::function<void()> applied;
    };
    // Owned by the promise, whose destroy function deletes it. The guard inside lets the callback
    // run even if the peer is gone by then.
    auto *pending = new Pending{_guard, std::move(applied)};
    GstPromise *promise = gst_promise_new_with_change_func(
        [](GstPromise *promise, gpointer data) {
            auto *pending = static_cast<Pending *>(data);
            QString error;
            const GstStructure *reply = gst_promise_get_reply(promise);
            if (reply && gst_structure_has_field(reply, "error")) {
                GError *gerror = nullptr;
                gst_structure_get(reply, "error", G_TYPE_ERROR, &gerror, nullptr);
                error = QString::fromUtf8(gerror ? gerror->message : "rejected");
                g_clear_error(&gerror);
            }
            // The continuation is copied into the posted call, because Pending may be deleted with
            // the promise before that call runs.
            pending->guard->postToOwner<WebRtcPeer>([error, applied = pending->applied](WebRtcPeer *self) {
                if (!self->_webrtc || self->isClosed())
                    return;
                if (!error.isEmpty()) {
                    self->fail(QStringLiteral("The remote description was refused: ") + error);
                    return;
                }
                // From here addRemoteCandidate passes candidates straight on. The queued ones go
                // in before the continuation, so what it starts, such as an answer, already has
                // them.
                self->_remoteDescriptionSet = true;
                self->flushRemoteCandidates();
                if (applied)
                    applied();
            });
        },
        pending, [](gpointer data) { delete static_cast<Pending *>(data); });
    g_signal_emit_by_name(_webrtc, "set-remote-description", description, promise);
    // Drops only this method's reference; webrtcbin holds its own until it has replied.
    gst_promise_unref(promise);
    gst_webrtc_session_description_free(description);
}

// ---- candidates ----

bool WebRtcPeer::addRemoteCandidate(const IceCandidate &candidate)
{
    if (isClosed() || !_webrtc)
        return false;
    // An empty candidate is the usual sign that the remote side has no more, so it counts as
    // accepted.
    if (candidate.candidate.isEmpty())
        return true; // end of candidates: nothing to add
    QString text = candidate.candidate;
    // Some senders pass the whole SDP attribute line: "a=candidate:1 ..." becomes "candidate:1
    // ...".
    if (text.startsWith(QLatin1String("a=")))
        text = text.mid(2);
    // A malformed candidate is reported but does not end the peer, since others may still connect
    // it.
    if (!plausibleCandidate(text)) {
        Q_EMIT errorRaised(QStringLiteral("Ignored a malformed ICE candidate"));
        return false;
    }
    IceCandidate checked = candidate;
    checked.candidate = text;
    // The media line ids may not be known yet, so only the form has been checked here. The line
    // itself is checked when the queue is flushed.
    if (!_remoteDescriptionSet) {
        if (_pendingRemoteCandidates.size() >= kMaxQueuedCandidates)
            return false;
        _pendingRemoteCandidates.append(checked);
        return true;
    }
    return addCheckedCandidate(checked);
}

bool WebRtcPeer::addCheckedCandidate(const IceCandidate &candidate)
{
    int index = -1;
    // The mid wins over the index when both are given. With _mids "audio", "video", the mid
    // "video" gives index 1; an unknown mid is refused even if the index would fit.
    if (candidate.sdpMid && !candidate.sdpMid->isEmpty()) {
        index = int(_mids.indexOf(*candidate.sdpMid));
        if (index < 0) {
            Q_EMIT errorRaised(QStringLiteral("Ignored an ICE candidate for an unknown media line"));
            return false;
        }
    } else if (candidate.sdpMLineIndex) {
        index = *candidate.sdpMLineIndex;
    }
    // Catches a candidate with neither mid nor index, which is still -1, and an index past the
    // last line, such as 2 with two lines. It also keeps the cast to guint below from turning a
    // negative number into a huge one.
    if (index < 0 || index >= _mids.size()) {
        Q_EMIT errorRaised(QStringLiteral("Ignored an ICE candidate for an unknown media line"));
        return false;
    }
    g_signal_emit_by_name(_webrtc, "add-ice-candidate", guint(index), candidate.candidate.toUtf8().constData());
    return true;
}

void WebRtcPeer::flushRemoteCandidates()
{
    // The member is emptied before the loop, as a refused candidate raises errorRaised and its
    // slot may call back into this peer.
    const QList<IceCandidate> pending = std::exchange(_pendingRemoteCandidates, {});
    QPointer<WebRtcPeer> self(this);
    for (const IceCandidate &candidate : pending) {
        // Such a slot may also have closed or deleted the peer. self must be tested first, because
        // isClosed reads a member.
        if (!self || isClosed())
            return;
        addCheckedCandidate(candidate);
    }
}

void WebRtcPeer::handleLocalCandidate(int mline, const QString &text)
{
    if (isClosed() || text.isEmpty())
        return;
    IceCandidate candidate{text, std::nullopt, mline};
    // The index is always passed on; the mid is added when the line is known, for receivers that
    // go by mid.
    if (mline >= 0 && mline < _mids.size())
        candidate.sdpMid = _mids.at(mline);
    if (!_localDescriptionSent) {
        _pendingLocalCandidates.append(candidate);
        return;
    }
    Q_EMIT localCandidateGathered(candidate);
}

// ---- states ----

void WebRtcPeer::setConnectionState(const QString &state)
{
    if (isClosed() || state == _connectionState)
        return;
    _connectionState = state;
    qCDebug(lcPlatform) << this << "connection state" << state;
    QPointer<WebRtcPeer> self(this);
    // The derived class acts on the connection before outside listeners hear of it. Either may
    // delete the peer, so self is tested in between.
    if (state == QLatin1String("connected"))
        connected();
    if (self)
        Q_EMIT connectionStateChanged(state);
}

void WebRtcPeer::setIceConnectionState(const QString &state)
{
    if (isClosed() || state == _iceConnectionState)
        return;
    _iceConnectionState = state;
    qCDebug(lcPlatform) << this << "ICE connection state" << state;
    Q_EMIT iceConnectionStateChanged(state);
}

void WebRtcPeer::setIceGatheringState(const QString &state)
{
    if (isClosed() || state == _iceGatheringState)
        return;
    _iceGatheringState = state;
    Q_EMIT iceGatheringStateChanged(state);
}

QString WebRtcPeer::currentLocalDescription() const
{
    if (!_webrtc)
        return _localSdp;
    // webrtcbin adds the gathered candidates to its own copy, which _localSdp never receives.
    // Without webrtcbin or a description the stored text is the best there is.
    GstWebRTCSessionDescription *description = nullptr;
    g_object_get(_webrtc, "local-description", &description, nullptr);
    if (!description)
        return _localSdp;
    gchar *text = gst_sdp_message_as_text(description->sdp);
    const QString sdp = QString::fromUtf8(text);
    g_free(text);
    gst_webrtc_session_description_free(description);
    return sdp;
}

// ---- statistics ----

void WebRtcPeer::getStats(std::function<void(const QList<QVariantMap> &)> done)
{
    if (!_webrtc || isClosed()) {
        // The callback is still called, but later, so callers see the same order in both cases.
        // With this as the context, the call is dropped if the peer is deleted first.
        QMetaObject::invokeMethod(this, [done] { done({}); }, Qt::QueuedConnection);
        return;
    }
    struct Pending
    {
        OwnerGuardPtr guard;
        std::function<void(const QList<QVariantMap> &)> done;
    };
    auto *pending = new Pending{_guard, std::move(done)};
    GstPromise *promise = gst_promise_new_with_change_func(
        [](GstPromise *promise, gpointer data) {
            auto *pending = static_cast<Pending *>(data);
            const GstStructure *reply = gst_promise_get_reply(promise);
            // The reply dies with the promise, so the posted call needs its own copy. The shared
            // pointer frees it with the last copy of the closure, including when the call never
            // runs.
            std::shared_ptr<GstStructure> copy(reply ? gst_structure_copy(reply) : nullptr, [](GstStructure *s) {
                if (s)
                    gst_structure_free(s);
            });
            pending->guard->postToOwner<WebRtcPeer>([copy, done = pending->done](WebRtcPeer *self) {
                QList<QVariantMap> reports = WebRtcStats::reportsFrom(copy.get());
                // Kinds are corrected first, so that amendStats can rely on them when it adds to
                // the reports.
                self->correctKinds(reports);
                self->amendStats(reports);
                done(reports);
            });
        },
        pending, [](gpointer data) { delete static_cast<Pending *>(data); });
    g_signal_emit_by_name(_webrtc, "get-stats", nullptr, promise);
    gst_promise_unref(promise);
}

// webrtcbin 1.22 labels bundled streams with the wrong kind; the pads' caps know each stream's ssrc and media.
void WebRtcPeer::correctKinds(QList<QVariantMap> &reports) const
{
    if (!_webrtc)
        return;
    QHash<qulonglong, QString> kinds;
    GstIterator *pads = gst_element_iterate_pads(_webrtc);
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(pads, &item) == GST_ITERATOR_OK) {
        auto *pad = GST_PAD(g_value_get_object(&item));
        // A pad without negotiated caps has no stream to name yet and is passed over. For caps
        // with media "video" and ssrc 1234, the report with ssrc 1234 gets the kind "video".
        if (GstCaps *caps = gst_pad_get_current_caps(pad)) {
            const GstStructure *structure = gst_caps_get_size(caps) ? gst_caps_get_structure(caps, 0) : nullptr;
            guint ssrc = 0;
            const gchar *media = structure ? gst_structure_get_string(structure, "media") : nullptr;
            if (media && gst_structure_get_uint(structure, "ssrc", &ssrc))
                kinds.insert(ssrc, QString::fromUtf8(media));
            gst_caps_unref(caps);
        }
        // Drops the reference to this pad before the iterator stores the next one in the same
        // value.
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(pads);
    for (QVariantMap &report : reports) {
        const auto found = kinds.constFind(report.value(QStringLiteral("ssrc")).toULongLong());
        // A missing ssrc reads as 0, so the second test keeps a report without one from matching a
        // stream whose ssrc really is 0.
        if (found != kinds.constEnd() && report.contains(QStringLiteral("ssrc")))
            report.insert(QStringLiteral("kind"), *found);
    }
}

// ---- GStreamer callbacks (streaming or webrtcbin threads): post only ----

GstBusSyncReply WebRtcPeer::onBusSync(GstBus *, GstMessage *message, gpointer context)
{
    const GstMessageType type = GST_MESSAGE_TYPE(message);
    // Other messages, such as the frequent state changes, are not forwarded, to spare the UI
    // thread. The posted call holds a reference, so the message outlives this handler.
    if (type == GST_MESSAGE_ERROR || type == GST_MESSAGE_WARNING || type == GST_MESSAGE_ELEMENT
        || type == GST_MESSAGE_LATENCY) {
        contextFrom(context).guard->postToOwner<WebRtcPeer>(
            [m = refMessage(message)](WebRtcPeer *self) { self->handleBusMessage(m.get()); });
    }
    return dropMessage(message);
}

void WebRtcPeer::onNegotiationNeeded(GstElement *, gpointer context)
{
    contextFrom(context).guard->postToOwner<WebRtcPeer>([](WebRtcPeer *self) { self->negotiationNeeded(); });
}

void WebRtcPeer::onIceCandidate(GstElement *, guint mline, gchar *candidate, gpointer context)
{
    contextFrom(context).guard->postToOwner<WebRtcPeer>(
        [mline = int(mline), text = QString::fromUtf8(candidate)](WebRtcPeer *self) {
            // Posted calls carry the text as a copy, because the candidate string belongs to the
            // signal and is gone once this callback returns.
            self->handleLocalCandidate(mline, text);
        });
}

void WebRtcPeer::onConnectionState(GObject *webrtc, GParamSpec *, gpointer context)
{
    GstWebRTCPeerConnectionState state = GST_WEBRTC_PEER_CONNECTION_STATE_NEW;
    // The signal only says that the property changed, so the value is read here, on the notifying
    // thread. Repeated values are filtered out in setConnectionState.
    g_object_get(webrtc, "connection-state", &state, nullptr);
    contextFrom(context).guard->postToOwner<WebRtcPeer>(
        [name = connectionStateName(state)](WebRtcPeer *self) { self->setConnectionState(name); });
}

void WebRtcPeer::onIceConnectionState(GObject *webrtc, GParamSpec *, gpointer context)
{
    GstWebRTCICEConnectionState state = GST_WEBRTC_ICE_CONNECTION_STATE_NEW;
    g_object_get(webrtc, "ice-connection-state", &state, nullptr);
    contextFrom(context).guard->postToOwner<WebRtcPeer>(
        [name = iceConnectionStateName(state)](WebRtcPeer *self) { self->setIceConnectionState(name); });
}

void WebRtcPeer::onIceGatheringState(GObject *webrtc, GParamSpec *, gpointer context)
{
    GstWebRTCICEGatheringState state = GST_WEBRTC_ICE_GATHERING_STATE_NEW;
    g_object_get(webrtc, "ice-gathering-state", &state, nullptr);
    const QString name = state == GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE    ? QStringLiteral("complete")
                         : state == GST_WEBRTC_ICE_GATHERING_STATE_GATHERING ? QStringLiteral("gathering")
                                                                              : QStringLiteral("new");
    contextFrom(context).guard->postToOwner<WebRtcPeer>([name](WebRtcPeer *self) { self->setIceGatheringState(name); });
}

void WebRtcPeer::onPadAdded(GstElement *, GstPad *pad, gpointer data)
{
    // webrtcbin also announces its sink pads, which carry the media to be sent; there is nothing
    // to link for those.
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
        return;
    PeerContext &context = contextFrom(data);
    QString kind;
    GstCaps *caps = gst_pad_get_current_caps(pad);
    // A fresh pad may not have current caps yet. The query then gives what it can produce, which
    // normally names the media too. If neither does, kind stays empty and the stream goes to the
    // fakesink.
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    if (caps) {
        if (!gst_caps_is_empty(caps)) {
            if (const gchar *media = gst_structure_get_string(gst_caps_get_structure(caps, 0), "media"))
                kind = QString::fromUtf8(media);
        }
        gst_caps_unref(caps);
    }
    GstPad *target = nullptr;
    GstElement *pipeline = nullptr;
    {
        // The lock is held just to take the references, not while linking, because linking can
        // call into other elements.
        std::lock_guard lock(context.mutex);
        if (!context.pipeline)
            return;
        pipeline = GST_ELEMENT(gst_object_ref(context.pipeline));
        auto found = context.receivePads.find(kind);
        if (found != context.receivePads.end() && found->second) {
            target = found->second;
            // Takes the pad over with its reference. A second line of the same kind then finds
            // null and gets a fakesink instead of a failed link.
            found->second = nullptr;
        }
    }
    if (!target) {
        // Media nobody asked for (or a second line of a kind) is consumed silently.
        GstElement *sink = gst_element_factory_make("fakesink", nullptr);
        // Without async the sink does not hold up the pipeline's state change while it waits for a
        // first buffer; without sync it discards data on arrival.
        g_object_set(sink, "async", FALSE, "sync", FALSE, nullptr);
        gst_bin_add(GST_BIN(pipeline), sink);
        gst_element_sync_state_with_parent(sink);
        target = gst_element_get_static_pad(sink, "sink");
    }
    // The posted latency message passes through onBusSync to handleBusMessage, which does the
    // recalculation on the UI thread.
    const bool linked = gst_pad_link(pad, target) == GST_PAD_LINK_OK;
    gst_object_unref(target);
    // The pipeline's latency was reckoned without this branch (it had no input then): the sinks would play its
    // samples at their arrival times, too late by the jitter buffer's latency.
    if (linked)
        gst_element_post_message(pipeline, gst_message_new_latency(GST_OBJECT(pipeline)));
    gst_object_unref(pipeline);
    // Sent for a line that ended in the fakesink as well, but not when linking failed or the media
    // is unknown.
    if (linked && !kind.isEmpty())
        context.guard->postToOwner<WebRtcPeer>([kind](WebRtcPeer *self) { Q_EMIT self->remoteTrackAdded(kind); });
}

void WebRtcPeer::handleBusMessage(GstMessage *message)
{
    // Messages posted before the teardown may arrive after it, when there is no pipeline left to
    // act on.
    if (!_pipeline)
        return;
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ELEMENT:
        if (const GstStructure *structure = gst_message_get_structure(message))
            handleElementMessage(structure);
        break;
    case GST_MESSAGE_LATENCY:
        // A receive chain was linked, or a jitter buffer changed its latency: every sink gets the new total, so
        // that what they play is scheduled after it has arrived.
        gst_bin_recalculate_latency(GST_BIN(_pipeline));
        break;
    case GST_MESSAGE_WARNING:
    case GST_MESSAGE_ERROR: {
        const GstProblem problem = GstProblem::from(message);
        qCDebug(lcPlatform) << "peer" << (problem.fatal ? "error:" : "warning:") << problem.text << problem.debug;
        // The derived class is asked only about fatal problems, and can keep the peer going by
        // absorbing one. Anything else is just logged.
        if (problem.fatal && !absorbsError(GST_MESSAGE_SRC(message), problem.text))
            fail(problem.text);
        break;
    }
    default:
        break;
    }
}
