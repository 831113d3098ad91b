#include "platform/media/camera_peer.h"

#include <algorithm>
#include <cmath>

#include "platform/media/capture_pipeline.h"
#include "platform/media/encoded_feed.h"
#include "platform/media/level_reading.h"
#include "platform/media/media_runtime.h"
#include "platform/media/session_description_check.h"
#include "platform/media/webrtc_stats.h"
#include "platform/platform_log.h"

#include <gst/app/gstappsrc.h>
#include <gst/video/video.h>

namespace {

constexpr int kVideoPayloadType = 96;
constexpr int kAudioPayloadType = 111;
constexpr guint64 kFeedQueueBuffers = 60;

// What each line offers, known before any sample: webrtcbin offers only once every line has caps, from its samples
// or from these, and the first video sample waits for a key frame from the shared encoder (which may not even run
// while the camera has no viewer). No profile-level-id: the payloader gives the stream's own, which must not clash
// with a fixed one here; an offer without one means constrained baseline, which the encoder makes.
const char *const kLineCodecs[] = {
    "application/x-rtp,media=video,encoding-name=H264,payload=96,clock-rate=90000,packetization-mode=(string)1",
    "application/x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000,encoding-params=(string)2",
};

GstElement *makeFeedSource(const char *name)
{
    GstElement *src = gst_element_factory_make("appsrc", name);
    // Samples keep the capture's times and segment (x264enc shifts its stream by 1000 h), so running times here are
    // the capture's running times on the shared clock.
    g_object_set(src, "is-live", TRUE, "format", GST_FORMAT_TIME, "do-timestamp", FALSE, "max-buffers",
                 kFeedQueueBuffers, "block", FALSE, "handle-segment-change", TRUE, nullptr);
    // A peer that falls behind drops its oldest samples instead of growing without bound.
    gst_util_set_object_arg(G_OBJECT(src), "leaky-type", "downstream");
    return src;
}

// Runs on a streaming thread: a viewer's picture-loss report travels upstream to the appsrc; the shared encoder
// answers it with a key frame. The probe only looks the feed up: the feed holds the appsrc that holds this probe, so
// a strong reference here would keep both, and the peer's whole pipeline, alive for good.
using FeedLink = std::weak_ptr<EncodedFeed>;

GstPadProbeReturn onUpstreamEvent(GstPad *, GstPadProbeInfo *info, gpointer link)
{
    GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
    if (event && gst_video_event_is_force_key_unit(event)) {
        if (std::shared_ptr<EncodedFeed> feed = static_cast<FeedLink *>(link)->lock())
            feed->requestKeyFrame();
    }
    return GST_PAD_PROBE_OK;
}

} // namespace

CameraPeer::CameraPeer(CapturePipeline *capture, const Config &config, QObject *parent)
    : WebRtcPeer(config, parent)
    , _capture(capture)
{
}

CameraPeer::~CameraPeer()
{
    close();
}

bool CameraPeer::start()
{
    if (!_capture || !_capture->isRunning()) {
        fail(QStringLiteral("Capture has not started"));
        return false;
    }
    if (!createPipeline())
        return false;
    if (!buildMedia() || (!config().sendOnly && !buildTalkAudio())) {
        fail(QStringLiteral("The peer's media could not be set up"));
        return false;
    }
    // Same clock and base time as the capture, so the samples' times mean the same here.
    if (GstClock *clock = _capture->clock()) {
        gst_pipeline_use_clock(GST_PIPELINE(pipeline()), clock);
        gst_element_set_start_time(pipeline(), GST_CLOCK_TIME_NONE);
        gst_element_set_base_time(pipeline(), _capture->baseTime());
        gst_object_unref(clock);
    }
    if (!play())
        return false;
    _capture->addFeed(_feed);
    return true;
}

bool CameraPeer::buildMedia()
{
    GstElement *videoSrc = makeFeedSource("video-feed");
    GstElement *videoPay = gst_element_factory_make("rtph264pay", nullptr);
    GstElement *audioSrc = makeFeedSource("audio-feed");
    GstElement *audioPay = gst_element_factory_make("rtpopuspay", nullptr);
    if (!videoSrc || !videoPay || !audioSrc || !audioPay)
        return false;
    // Parameter sets with every key frame: a viewer may start at any key frame.
    g_object_set(videoPay, "pt", guint(kVideoPayloadType), "config-interval", -1, nullptr);
    gst_util_set_object_arg(G_OBJECT(videoPay), "aggregate-mode", "zero-latency");
    g_object_set(audioPay, "pt", guint(kAudioPayloadType), nullptr);
    // Each appsrc pushes from a streaming thread of its own, so no queue is needed between it and its payloader (a
    // queue's thread would be one more wake-up per sample and viewer).
    gst_bin_add_many(GST_BIN(pipeline()), videoSrc, videoPay, audioSrc, audioPay, nullptr);
    if (!gst_element_link(videoSrc, videoPay) || !gst_element_link(audioSrc, audioPay))
        return false;
    // Video first, then audio: the order of the offer's media lines.
    int index = 0;
    for (GstElement *pay : {videoPay, audioPay}) {
        const int line = index++;
        const QByteArray name = "sink_" + QByteArray::number(line);
        GstPad *sink = gst_element_request_pad_simple(webrtc(), name.constData());
        GstPad *src = gst_element_get_static_pad(pay, "src");
        const bool linked = sink && gst_pad_link(src, sink) == GST_PAD_LINK_OK;
        gst_object_unref(src);
        if (sink) {
            GstWebRTCRTPTransceiver *transceiver = nullptr;
            g_object_get(sink, "transceiver", &transceiver, nullptr);
            if (transceiver) {
                // sendrecv lets a viewer talk back on the audio line; a media server only receives.
                GstCaps *codec = gst_caps_from_string(kLineCodecs[line]);
                g_object_set(transceiver, "direction",
                             config().sendOnly ? GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDONLY
                                               : GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV,
                             "codec-preferences", codec, nullptr);
                gst_caps_unref(codec);
                gst_object_unref(transceiver);
            }
            gst_object_unref(sink);
        }
        if (!linked)
            return false;
    }
    _feed = std::make_shared<EncodedFeed>(videoSrc, audioSrc);
    GstPad *videoSrcPad = gst_element_get_static_pad(videoSrc, "src");
    gst_pad_add_probe(videoSrcPad, GST_PAD_PROBE_TYPE_EVENT_UPSTREAM, &onUpstreamEvent, new FeedLink(_feed),
                      [](gpointer data) { delete static_cast<FeedLink *>(data); });
    gst_object_unref(videoSrcPad);
    return true;
}

bool CameraPeer::buildTalkAudio()
{
    GstElement *depay = gst_element_factory_make("rtpopusdepay", nullptr);
    GstElement *decoder = gst_element_factory_make("opusdec", nullptr);
    GstElement *convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement *resample = gst_element_factory_make("audioresample", nullptr);
    _talkVolume = gst_element_factory_make("volume", nullptr);
    GstElement *level = gst_element_factory_make("level", "talk-level");
    GstElement *sink = MediaRuntime::makeAudioSink();
    if (!depay || !decoder || !convert || !resample || !_talkVolume || !level || !sink)
        return false;
    g_object_set(_talkVolume, "mute", !_talkEnabled, "volume", _talkVolumeValue, nullptr);
    g_object_set(level, "interval", guint64(100 * GST_MSECOND), "post-messages", TRUE, nullptr);
    gst_bin_add_many(GST_BIN(pipeline()), depay, decoder, convert, resample, _talkVolume, level, sink, nullptr);
    if (!gst_element_link_many(depay, decoder, convert, resample, _talkVolume, level, sink, nullptr))
        return false;
    setReceiveChain(QStringLiteral("audio"), depay);
    return true;
}

void CameraPeer::stopMedia()
{
    if (_capture && _feed)
        _capture->removeFeed(_feed);
    _talkVolume = nullptr;
}

bool CameraPeer::setRemoteDescription(const QString &type, const QString &sdp)
{
    if (isClosed())
        return false;
    if (negotiation() != Negotiation::HaveLocalOffer) {
        // A late or repeated description changes nothing of a running session (as setRemoteDescription in the
        // wrong state is refused in browsers); the peer goes on.
        Q_EMIT errorRaised(QStringLiteral("Ignored a \"%1\" description: no offer is waiting for an answer").arg(type.left(32)));
        return false;
    }
    if (type != QLatin1String("answer")) {
        fail(QStringLiteral("Expected an answer to our offer, got \"%1\"").arg(type.left(32)));
        return false;
    }
    const QString problem = SessionDescriptionCheck::problemWithAnswer(localDescription(), sdp);
    if (!problem.isEmpty()) {
        fail(QStringLiteral("Unusable answer: ") + problem);
        return false;
    }
    applyRemoteDescription(GST_WEBRTC_SDP_TYPE_ANSWER, sdp, [this] { Q_EMIT answerApplied(); });
    return true;
}

void CameraPeer::setVideoEnabled(bool enabled)
{
    if (_feed)
        _feed->setVideoEnabled(enabled);
}

bool CameraPeer::videoEnabled() const
{
    return _feed ? _feed->videoEnabled() : false;
}

quint64 CameraPeer::videoFramesSent() const
{
    return _feed ? _feed->videoFramesPushed() : 0;
}

void CameraPeer::setTalkAudioEnabled(bool enabled)
{
    _talkEnabled = enabled;
    if (_talkVolume)
        g_object_set(_talkVolume, "mute", !enabled, nullptr);
}

void CameraPeer::setTalkVolume(double volume)
{
    _talkVolumeValue = std::isfinite(volume) ? std::clamp(volume, 0.0, 1.0) : 1.0;
    if (_talkVolume)
        g_object_set(_talkVolume, "volume", _talkVolumeValue, nullptr);
}

void CameraPeer::handleElementMessage(const GstStructure *structure)
{
    if (const std::optional<LevelReading> reading = LevelReading::from(structure)) {
        _hasTalkAudio = true;
        _talkLevel = reading->peak;
        Q_EMIT talkAudioLevelMeasured(_talkLevel);
    }
}

void CameraPeer::connected()
{
    // The viewer can decode only from a key frame; the one sent when it joined may have been lost before ICE was up.
    if (_feed)
        _feed->requestKeyFrame();
}

void CameraPeer::amendStats(QList<QVariantMap> &reports) const
{
    if (QVariantMap *video = WebRtcStats::findReport(reports, QStringLiteral("outbound-rtp"), QStringLiteral("video")))
        video->insert(QStringLiteral("framesSent"), qulonglong(videoFramesSent()));
    if (QVariantMap *talk = WebRtcStats::findReport(reports, QStringLiteral("inbound-rtp"), QStringLiteral("audio")))
        talk->insert(QStringLiteral("audioLevel"), _talkLevel);
    if (!_capture)
        return;
    QVariantMap source{{QStringLiteral("id"), QStringLiteral("media-source-audio")},
                       {QStringLiteral("type"), QStringLiteral("media-source")},
                       {QStringLiteral("kind"), QStringLiteral("audio")},
                       {QStringLiteral("audioLevel"), _capture->audioLevel()},
                       {QStringLiteral("totalAudioEnergy"), _capture->totalAudioEnergy()},
                       {QStringLiteral("totalSamplesDuration"), _capture->totalSamplesDuration()}};
    reports.append(source);
}
