/*
 * Publishes the capture's encoded video and audio through webrtcbin, each on its own branch of
 * appsrc, queue and RTP payloader. start() builds the branches, puts the pipeline on the capture's
 * clock, plays it and only then registers the feed with the capture. Key-frame requests run the
 * other way, from the pad probe or connected() to the shared EncodedFeed. What webrtcbin reports
 * on its own thread is posted to the owner through a guard before it touches any member.
 */
#include "platform/media/whip_peer.h"

#include "platform/media/capture_pipeline.h"
#include "platform/media/encoded_feed.h"
#include "platform/media/session_description_check.h"

#include <gst/app/gstappsrc.h>
#include <gst/sdp/sdp.h>
#include <gst/video/video.h>

namespace {

// Both payload types lie in RTP's dynamic range, 96 to 127, and they differ so that the two
// streams can be told apart on a shared transport.
constexpr int kVideoPayloadType = 96;
constexpr int kAudioPayloadType = 111;
// Typed as guint64 because appsrc's "max-buffers" is a 64-bit property and g_object_set is
// variadic: a plain int would be read at the wrong width.
constexpr guint64 kFeedQueueBuffers = 60;

GstElement *makeFeedSource(const char *name)
{
    GstElement *src = gst_element_factory_make("appsrc", name);
    // The capture's sample times and segment are kept, so running times here are the capture's on the shared clock.
    g_object_set(src, "is-live", TRUE, "format", GST_FORMAT_TIME, "do-timestamp", FALSE, "max-buffers",
                 kFeedQueueBuffers, "block", FALSE, "handle-segment-change", TRUE, nullptr);
    // A server that falls behind loses the oldest samples; the camera never waits for it.
    gst_util_set_object_arg(G_OBJECT(src), "leaky-type", "downstream");
    return src;
}

bool linkSendOnly(GstElement *webrtc, GstElement *payloader, int index)
{
    // Index 0 asks for "sink_0" (video) and index 1 for "sink_1" (audio).
    const QByteArray name = "sink_" + QByteArray::number(index);
    GstPad *sink = gst_element_request_pad_simple(webrtc, name.constData());
    if (!sink)
        return false;
    GstPad *src = gst_element_get_static_pad(payloader, "src");
    const bool linked = gst_pad_link(src, sink) == GST_PAD_LINK_OK;
    gst_object_unref(src);
    // Request pads make sendrecv transceivers; a publication receives nothing.
    GstWebRTCRTPTransceiver *transceiver = nullptr;
    // g_object_get hands over a reference of its own, which is why the transceiver is released
    // below.
    g_object_get(sink, "transceiver", &transceiver, nullptr);
    if (transceiver) {
        g_object_set(transceiver, "direction", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDONLY, nullptr);
        gst_object_unref(transceiver);
    }
    gst_object_unref(sink);
    return linked;
}

// Runs on a streaming thread: the server's picture-loss report travels upstream to the appsrc; the shared encoder
// answers it with a key frame.
GstPadProbeReturn onUpstreamEvent(GstPad *, GstPadProbeInfo *info, gpointer feed)
{
    GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
    if (event && gst_video_event_is_force_key_unit(event))
        (*static_cast<std::shared_ptr<EncodedFeed> *>(feed))->requestKeyFrame();
    // The event is only observed; it continues upstream to the appsrc.
    return GST_PAD_PROBE_OK;
}

} // namespace

WhipPeer::WhipPeer(CapturePipeline *capture, QObject *parent)
    : WebRtcPeer(Config{}, parent)
    , _capture(capture)
    , _ownGuard(std::make_shared<OwnerGuard>(this))
{
}

WhipPeer::~WhipPeer()
{
    // The guard is cleared before the teardown starts. close() is called here and not left to the
    // base destructor, where virtual calls would no longer reach this class's stopMedia().
    _ownGuard->clear();
    close();
}

bool WhipPeer::start()
{
    if (!_capture || !_capture->isRunning()) {
        fail(QStringLiteral("Capture has not started"));
        return false;
    }
    if (!createPipeline())
        return false;
    if (!buildMedia()) {
        fail(QStringLiteral("The publication's media could not be set up"));
        return false;
    }
    // Connected before play(), so that the end of gathering cannot be missed. The handler owns its
    // guard copy, which the destroy callback frees when the handler is disconnected or webrtcbin
    // goes away.
    g_signal_connect_data(webrtc(), "notify::ice-gathering-state", G_CALLBACK(&WhipPeer::onGatheringState),
                          newGuardCopy(_ownGuard), [](gpointer data, GClosure *) { deleteGuardCopy(data); },
                          GConnectFlags(0));
    _watchingGathering = true;
    // Running time is clock time minus base time, so sharing both makes the two pipelines agree:
    // at clock 105 s with base 100 s each is at 5 s. A start time of NONE keeps GStreamer from
    // choosing a new base time on the way to PLAYING, so all of this must precede play().
    if (GstClock *clock = _capture->clock()) {
        gst_pipeline_use_clock(GST_PIPELINE(pipeline()), clock);
        gst_element_set_start_time(pipeline(), GST_CLOCK_TIME_NONE);
        gst_element_set_base_time(pipeline(), _capture->baseTime());
        gst_object_unref(clock);
    }
    if (!play())
        return false;
    // Last, so that a start that failed earlier leaves no feed registered with the capture.
    _capture->addFeed(_feed);
    return true;
}

bool WhipPeer::buildMedia()
{
    GstElement *videoSrc = makeFeedSource("video-feed");
    GstElement *videoQueue = gst_element_factory_make("queue", nullptr);
    GstElement *videoPay = gst_element_factory_make("rtph264pay", nullptr);
    GstElement *audioSrc = makeFeedSource("audio-feed");
    GstElement *audioQueue = gst_element_factory_make("queue", nullptr);
    GstElement *audioPay = gst_element_factory_make("rtpopuspay", nullptr);
    if (!videoSrc || !videoQueue || !videoPay || !audioSrc || !audioQueue || !audioPay)
        return false;
    // A config-interval of -1 sends SPS and PPS with every IDR frame, so a decoder can begin at a
    // later key frame. The guint casts match the property type, which variadic arguments do not
    // convert.
    g_object_set(videoPay, "pt", guint(kVideoPayloadType), "config-interval", -1, nullptr);
    gst_util_set_object_arg(G_OBJECT(videoPay), "aggregate-mode", "zero-latency");
    g_object_set(audioPay, "pt", guint(kAudioPayloadType), nullptr);
    // The elements must share a bin before they can be linked; the bin takes ownership of them
    // here.
    gst_bin_add_many(GST_BIN(pipeline()), videoSrc, videoQueue, videoPay, audioSrc, audioQueue, audioPay, nullptr);
    if (!gst_element_link_many(videoSrc, videoQueue, videoPay, nullptr)
        || !gst_element_link_many(audioSrc, audioQueue, audioPay, nullptr))
        return false;
    if (!linkSendOnly(webrtc(), videoPay, 0) || !linkSendOnly(webrtc(), audioPay, 1))
        return false;
    _feed = std::make_shared<EncodedFeed>(videoSrc, audioSrc);
    GstPad *videoSrcPad = gst_element_get_static_pad(videoSrc, "src");
    // The probe holds its own shared_ptr on the heap, so the feed lives as long as a streaming
    // thread may call the probe; the destroy callback deletes it.
    gst_pad_add_probe(videoSrcPad, GST_PAD_PROBE_TYPE_EVENT_UPSTREAM, &onUpstreamEvent,
                      new std::shared_ptr<EncodedFeed>(_feed),
                      [](gpointer data) { delete static_cast<std::shared_ptr<EncodedFeed> *>(data); });
    gst_object_unref(videoSrcPad);
    return true;
}

// Runs on webrtcbin's thread.
void WhipPeer::onGatheringState(GObject *webrtc, GParamSpec *, gpointer guard)
{
    GstWebRTCICEGatheringState state = GST_WEBRTC_ICE_GATHERING_STATE_NEW;
    g_object_get(webrtc, "ice-gathering-state", &state, nullptr);
    if (state != GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE)
        return;
    guardFrom(guard).postToOwner<WhipPeer>([](WhipPeer *self) {
        // Runs on the owner's side, where the peer may have closed since the post. The flag keeps
        // the signal to a single emission.
        if (self->_gatheringComplete || self->isClosed())
            return;
        self->_gatheringComplete = true;
        Q_EMIT self->gatheringCompleted();
    });
}

QString WhipPeer::gatheredLocalDescription() const
{
    if (!webrtc())
        return {};
    // The property getter returns a copy, freed below together with the text made from it.
    GstWebRTCSessionDescription *description = nullptr;
    g_object_get(webrtc(), "local-description", &description, nullptr);
    if (!description)
        return {};
    gchar *text = gst_sdp_message_as_text(description->sdp);
    const QString sdp = QString::fromUtf8(text);
    g_free(text);
    gst_webrtc_session_description_free(description);
    return sdp;
}

bool WhipPeer::setRemoteDescription(const QString &type, const QString &sdp)
{
    if (isClosed())
        return false;
    if (type != QLatin1String("answer") || negotiation() != Negotiation::HaveLocalOffer) {
        // The type comes from the server and may have any length, so at most 32 characters of it
        // enter the message.
        fail(QStringLiteral("Expected an answer to our offer, got \"%1\"").arg(type.left(32)));
        return false;
    }
    const QString problem = SessionDescriptionCheck::problemWithAnswer(localDescription(), sdp);
    if (!problem.isEmpty()) {
        fail(QStringLiteral("Unusable answer: ") + problem);
        return false;
    }
    // Returning true means that the answer passed the check and was handed on; answerApplied tells
    // when it has been applied.
    applyRemoteDescription(GST_WEBRTC_SDP_TYPE_ANSWER, sdp, [this] { Q_EMIT answerApplied(); });
    return true;
}

quint64 WhipPeer::videoFramesSent() const
{
    return _feed ? _feed->videoFramesPushed() : 0;
}

void WhipPeer::stopMedia()
{
    // The feed leaves the capture first, whether or not the gathering handler was ever connected.
    if (_capture && _feed)
        _capture->removeFeed(_feed);
    if (_watchingGathering && webrtc()) {
        // Matched by function alone, since the handler's data is a guard copy whose pointer is not
        // kept. Clearing the flag makes a repeated call skip this step.
        g_signal_handlers_disconnect_matched(webrtc(), G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                             reinterpret_cast<gpointer>(&WhipPeer::onGatheringState), nullptr);
        _watchingGathering = false;
    }
}

void WhipPeer::connected()
{
    // The server decodes from a key frame; the first may have gone before ICE was up.
    if (_feed)
        _feed->requestKeyFrame();
}
