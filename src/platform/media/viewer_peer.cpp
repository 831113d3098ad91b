#include "platform/media/viewer_peer.h"

#include <algorithm>
#include <cmath>

#include "platform/media/level_reading.h"
#include "platform/media/media_devices.h"
#include "platform/media/media_runtime.h"
#include "platform/media/session_description_check.h"
#include "platform/media/recorder_input.h"
#include "platform/media/stream_recorder.h"
#include "platform/media/video_frame_sink.h"
#include "platform/media/webrtc_stats.h"
#include "platform/platform_log.h"

#include <gst/video/video.h>

#include <atomic>
#include <mutex>

// The recorder that the taps feed, shared with their streaming threads.
struct RecordTap
{
    std::mutex mutex;
    std::shared_ptr<RecorderInput> input;

    std::shared_ptr<RecorderInput> current()
    {
        std::lock_guard lock(mutex);
        return input;
    }
};

namespace {

struct OfferedLine
{
    QString kind;
    int payload = -1;
    bool receives = true; ///< the camera takes media on this line (not a=sendonly)
};

// The offer's media lines with the payload type of the codec we decode on each (H.264 video, Opus audio).
QList<OfferedLine> offeredLines(const QString &sdp)
{
    QList<OfferedLine> lines;
    QString kind;
    for (const QString &raw : sdp.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("m="))) {
            kind = line.mid(2).section(QLatin1Char(' '), 0, 0);
            lines.append({kind, -1});
        } else if ((line == QLatin1String("a=sendonly") || line == QLatin1String("a=inactive")) && !lines.isEmpty()) {
            lines.last().receives = false;
        } else if (line.startsWith(QLatin1String("a=rtpmap:")) && !lines.isEmpty() && lines.last().payload < 0) {
            const QString encoding = line.section(QLatin1Char(' '), 1, 1).section(QLatin1Char('/'), 0, 0).toUpper();
            const bool ours = (kind == QLatin1String("video") && encoding == QLatin1String("H264"))
                              || (kind == QLatin1String("audio") && encoding == QLatin1String("OPUS"));
            bool ok = false;
            const int pt = line.mid(9).section(QLatin1Char(' '), 0, 0).toInt(&ok);
            if (ours && ok && pt >= 0 && pt <= 127)
                lines.last().payload = pt;
        }
    }
    return lines;
}

// The talk-back line's raw format: what the echo canceller takes, mono like a voice.
constexpr const char *kTalkCaps = "audio/x-raw,format=S16LE,rate=48000,channels=1,layout=interleaved";

GstElement *makeCapsFilter(const char *text)
{
    GstElement *filter = gst_element_factory_make("capsfilter", nullptr);
    GstCaps *caps = gst_caps_from_string(text);
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    return filter;
}

// Echo probes are found by name across the process, and several peers may play at once.
QByteArray newEchoProbeName()
{
    static std::atomic<int> next{0};
    return "velmora-echo-probe-" + QByteArray::number(next++);
}

bool isWithin(GstObject *object, GstElement *bin)
{
    for (GstObject *node = object; node; node = GST_OBJECT_PARENT(node)) {
        if (node == GST_OBJECT(bin))
            return true;
    }
    return false;
}

GstCaps *codecCaps(const OfferedLine &line)
{
    const QString text = line.kind == QLatin1String("video")
                             ? QStringLiteral("application/x-rtp,media=video,encoding-name=H264,clock-rate=90000,payload=%1")
                             : QStringLiteral("application/x-rtp,media=audio,encoding-name=OPUS,clock-rate=48000,encoding-params=(string)2,payload=%1");
    return gst_caps_from_string(text.arg(line.payload).toUtf8().constData());
}

} // namespace

ViewerPeer::ViewerPeer(const Config &config, QObject *parent)
    : WebRtcPeer(config, parent)
    , _video(new VideoFrameSink(this))
    , _recordTap(std::make_shared<RecordTap>())
    , _echoProbeName(newEchoProbeName())
{
    connect(this, &WebRtcPeer::remoteTrackAdded, this, [this](const QString &kind) {
        if (kind == QLatin1String("video"))
            _videoTrack = true;
    });
    if (!createPipeline())
        return;
    if (!buildReceiveChains() || !play())
        fail(QStringLiteral("The viewer's media could not be set up"));
}

ViewerPeer::~ViewerPeer()
{
    // The frame sink is a child; the pipeline that feeds it must stop first.
    close();
}

// Received H.264 is parsed once and split: one branch decodes to the frame sink, the other is a tap for the recorder
// (a leaky queue, so a slow recorder never holds the picture back). Opus is split the same way before decoding.
bool ViewerPeer::buildReceiveChains()
{
    GstElement *videoDepay = MediaRuntime::makeElement("rtph264depay");
    GstElement *parse = MediaRuntime::makeElement("h264parse");
    GstElement *videoTee = MediaRuntime::makeElement("tee");
    GstElement *decodeQueue = MediaRuntime::makeElement("queue");
    GstElement *decoder = MediaRuntime::makeElement("avdec_h264");
    GstElement *convert = MediaRuntime::makeElement("videoconvert");
    GstElement *frames = _video->element();
    GstElement *videoTapQueue = MediaRuntime::makeElement("queue");
    _recordVideoSink = MediaRuntime::makeElement("appsink");
    GstElement *audioDepay = MediaRuntime::makeElement("rtpopusdepay");
    GstElement *audioTee = MediaRuntime::makeElement("tee");
    GstElement *playQueue = MediaRuntime::makeElement("queue");
    GstElement *audioDecoder = MediaRuntime::makeElement("opusdec");
    GstElement *audioConvert = MediaRuntime::makeElement("audioconvert");
    GstElement *resample = MediaRuntime::makeElement("audioresample");
    GstElement *level = MediaRuntime::makeElement("level", "received-level");
    _volume = MediaRuntime::makeElement("volume");
    // The sound as played is the echo canceller's reference for the microphone.
    GstElement *probeConvert = MediaRuntime::makeElement("audioconvert");
    GstElement *probeResample = MediaRuntime::makeElement("audioresample");
    GstElement *probeCaps = makeCapsFilter("audio/x-raw,format=S16LE,rate=48000");
    GstElement *echoProbe = MediaRuntime::makeElement("webrtcechoprobe", _echoProbeName.constData());
    GstElement *sink = MediaRuntime::makeAudioSink();
    GstElement *audioTapQueue = MediaRuntime::makeElement("queue");
    GstElement *recordAudioSink = MediaRuntime::makeElement("appsink");
    GstElement *all[] = {videoDepay, parse, videoTee, decodeQueue, decoder, convert, videoTapQueue, _recordVideoSink,
                         audioDepay, audioTee, playQueue, audioDecoder, audioConvert, resample, level, _volume,
                         probeConvert, probeResample, probeCaps, echoProbe, sink, audioTapQueue, recordAudioSink};
    for (GstElement *element : all) {
        if (!element)
            return false;
    }
    g_object_set(level, "interval", guint64(100 * GST_MSECOND), "post-messages", TRUE, nullptr);
    g_object_set(_volume, "volume", _volumeValue, "mute", _muted, nullptr);
    for (GstElement *queue : {videoTapQueue, audioTapQueue})
        g_object_set(queue, "leaky", 2, "max-size-buffers", 100u, "max-size-time", guint64(0), "max-size-bytes", 0u,
                     nullptr);
    for (GstElement *tap : {_recordVideoSink, recordAudioSink})
        g_object_set(tap, "sync", FALSE, "async", FALSE, "emit-signals", FALSE, "enable-last-sample", FALSE, nullptr);
    GstAppSinkCallbacks videoCallbacks{};
    videoCallbacks.new_sample = &ViewerPeer::onRecordVideo;
    gst_app_sink_set_callbacks(GST_APP_SINK(_recordVideoSink), &videoCallbacks,
                               new std::shared_ptr<RecordTap>(_recordTap),
                               [](gpointer data) { delete static_cast<std::shared_ptr<RecordTap> *>(data); });
    GstAppSinkCallbacks audioCallbacks{};
    audioCallbacks.new_sample = &ViewerPeer::onRecordAudio;
    gst_app_sink_set_callbacks(GST_APP_SINK(recordAudioSink), &audioCallbacks,
                               new std::shared_ptr<RecordTap>(_recordTap),
                               [](gpointer data) { delete static_cast<std::shared_ptr<RecordTap> *>(data); });
    for (GstElement *element : all)
        gst_bin_add(GST_BIN(pipeline()), element);
    gst_bin_add(GST_BIN(pipeline()), frames);
    if (!gst_element_link_many(videoDepay, parse, videoTee, decodeQueue, decoder, convert, frames, nullptr)
        || !gst_element_link_many(videoTee, videoTapQueue, _recordVideoSink, nullptr)
        || !gst_element_link_many(audioDepay, audioTee, playQueue, audioDecoder, audioConvert, resample, level,
                                  _volume, probeConvert, probeResample, probeCaps, echoProbe, sink, nullptr)
        || !gst_element_link_many(audioTee, audioTapQueue, recordAudioSink, nullptr))
        return false;
    setReceiveChain(QStringLiteral("video"), videoDepay);
    setReceiveChain(QStringLiteral("audio"), audioDepay);
    return true;
}

GstFlowReturn ViewerPeer::onRecordVideo(GstAppSink *appsink, gpointer tap)
{
    SampleRef sample = adoptSample(gst_app_sink_pull_sample(appsink));
    if (!sample)
        return GST_FLOW_EOS;
    if (auto input = (*static_cast<std::shared_ptr<RecordTap> *>(tap))->current())
        input->pushVideo(sample.get());
    return GST_FLOW_OK;
}

GstFlowReturn ViewerPeer::onRecordAudio(GstAppSink *appsink, gpointer tap)
{
    SampleRef sample = adoptSample(gst_app_sink_pull_sample(appsink));
    if (!sample)
        return GST_FLOW_EOS;
    if (auto input = (*static_cast<std::shared_ptr<RecordTap> *>(tap))->current())
        input->pushAudio(sample.get());
    return GST_FLOW_OK;
}

void ViewerPeer::attachRecorder(StreamRecorder *recorder)
{
    detachRecorder();
    if (!recorder || !recorder->input())
        return;
    _recorder = recorder;
    {
        std::lock_guard lock(_recordTap->mutex);
        _recordTap->input = recorder->input();
    }
    // Ask the camera for a key frame now (a picture-loss request travels upstream to it), so the file starts soon.
    if (_recordVideoSink) {
        GstPad *pad = gst_element_get_static_pad(_recordVideoSink, "sink");
        gst_pad_push_event(pad, gst_video_event_new_upstream_force_key_unit(GST_CLOCK_TIME_NONE, TRUE, 0));
        gst_object_unref(pad);
    }
}

void ViewerPeer::detachRecorder()
{
    {
        std::lock_guard lock(_recordTap->mutex);
        _recordTap->input.reset();
    }
    _recorder = nullptr;
}

void ViewerPeer::stopMedia()
{
    // A recording ends with this peer: the recorder gets its end-of-stream and completes the file on its own.
    if (QPointer<StreamRecorder> recorder = _recorder) {
        detachRecorder();
        recorder->stop();
    }
    _recordVideoSink = nullptr;
    _volume = nullptr;
    closeMicrophone();
    _talkMixer = nullptr;
}

bool ViewerPeer::setRemoteDescription(const QString &type, const QString &sdp)
{
    if (isClosed())
        return false;
    if (!remoteDescription().isEmpty()) {
        // One peer answers one offer; a later offer gets a peer of its own.
        Q_EMIT errorRaised(QStringLiteral("Ignored a further \"%1\" description").arg(type.left(32)));
        return false;
    }
    if (type != QLatin1String("offer")) {
        fail(QStringLiteral("Expected an offer, got \"%1\"").arg(type.left(32)));
        return false;
    }
    const QString problem = SessionDescriptionCheck::problemWithOffer(sdp);
    if (!problem.isEmpty()) {
        fail(QStringLiteral("Unusable offer: ") + problem);
        return false;
    }
    prepareTransceivers(sdp);
    applyRemoteDescription(GST_WEBRTC_SDP_TYPE_OFFER, sdp, [this] { createAnswer(); });
    return true;
}

// One transceiver per offered line, in the offer's order, so that webrtcbin matches each line to ours: video and
// further lines receive only; the first audio line is sendrecv and carries talk-back (a camera without audio gets
// none).
void ViewerPeer::prepareTransceivers(const QString &offer)
{
    bool talkLineTaken = false;
    int index = 0;
    for (const OfferedLine &line : offeredLines(offer)) {
        const int mline = index++;
        if (line.payload < 0)
            continue; // nothing we can decode: webrtcbin answers it without us
        GstCaps *caps = codecCaps(line);
        // Talking back only where the camera listens: media on a line it does not receive would break its stream.
        if (line.kind == QLatin1String("audio") && !talkLineTaken && line.receives) {
            talkLineTaken = true;
            attachTalkBack(mline, line.payload, caps);
        } else {
            GstWebRTCRTPTransceiver *transceiver = nullptr;
            g_signal_emit_by_name(webrtc(), "add-transceiver", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY, caps,
                                  &transceiver);
            if (transceiver)
                gst_object_unref(transceiver);
        }
        gst_caps_unref(caps);
    }
}

// The talk-back line: a silent live source keeps the line's timing going while nobody talks, and the microphone
// joins the mixer only while talking.
void ViewerPeer::attachTalkBack(int mline, int payload, GstCaps *caps)
{
    const QByteArray padName = "sink_" + QByteArray::number(mline);
    GstPad *sink = gst_element_request_pad_simple(webrtc(), padName.constData());
    if (!sink)
        return;
    GstWebRTCRTPTransceiver *transceiver = nullptr;
    g_object_get(sink, "transceiver", &transceiver, nullptr);
    if (transceiver) {
        g_object_set(transceiver, "direction", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV, "codec-preferences", caps,
                     nullptr);
        gst_object_unref(transceiver);
    }
    GstElement *silence = MediaRuntime::makeElement("audiotestsrc");
    GstElement *silenceCaps = makeCapsFilter(kTalkCaps);
    GstElement *mixer = MediaRuntime::makeElement("audiomixer");
    GstElement *mixedCaps = makeCapsFilter(kTalkCaps);
    GstElement *encoder = MediaRuntime::makeElement("opusenc");
    GstElement *pay = MediaRuntime::makeElement("rtpopuspay");
    if (!silence || !mixer || !encoder || !pay) {
        qCWarning(lcPlatform) << "talk-back line could not be made";
        for (GstElement *element : {silence, silenceCaps, mixer, mixedCaps, encoder, pay}) {
            if (element)
                gst_object_unref(gst_object_ref_sink(element));
        }
        gst_object_unref(sink);
        return;
    }
    g_object_set(silence, "is-live", TRUE, "wave", 4 /* silence */, nullptr);
    // The pipeline has been playing for a while: the mix starts at its first input, not at time zero.
    gst_util_set_object_arg(G_OBJECT(mixer), "start-time-selection", "first");
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(mixer), "ignore-inactive-pads"))
        g_object_set(mixer, "ignore-inactive-pads", TRUE, nullptr);
    g_object_set(pay, "pt", guint(payload), nullptr);
    // While nobody talks the encoder marks its frames as silence and the payloader leaves them out (a comfort-noise
    // frame still goes every 400 ms): each camera would otherwise receive and decode 50 packets of silence a second
    // from every viewer.
    g_object_set(encoder, "dtx", TRUE, nullptr);
    g_object_set(pay, "dtx", TRUE, nullptr);
    gst_bin_add_many(GST_BIN(pipeline()), silence, silenceCaps, mixer, mixedCaps, encoder, pay, nullptr);
    GstPad *src = gst_element_get_static_pad(pay, "src");
    const bool linked = gst_element_link_many(silence, silenceCaps, mixer, mixedCaps, encoder, pay, nullptr)
                        && gst_pad_link(src, sink) == GST_PAD_LINK_OK;
    gst_object_unref(src);
    gst_object_unref(sink);
    for (GstElement *element : {pay, encoder, mixedCaps, mixer, silenceCaps, silence})
        gst_element_sync_state_with_parent(element);
    if (!linked) {
        qCWarning(lcPlatform) << "talk-back line could not be attached";
        return;
    }
    _talkMixer = mixer;
    if (_talkBack && !openMicrophone()) {
        _talkBack = false;
        Q_EMIT talkBackFailed(_talkError);
    }
}

bool ViewerPeer::openMicrophone()
{
    if (_microphone)
        return true;
    _talkError.clear();
    GstElement *source = MediaDevices::createSource(MediaDevices::kAudioInput, _microphoneId);
    if (!source) {
        _talkError = QStringLiteral("No microphone could be opened");
        return false;
    }
    GstElement *bin = gst_bin_new(nullptr);
    GstElement *convert = MediaRuntime::makeElement("audioconvert");
    GstElement *resample = MediaRuntime::makeElement("audioresample");
    GstElement *caps = makeCapsFilter(kTalkCaps);
    GstElement *dsp = MediaRuntime::makeElement("webrtcdsp");
    GstElement *queue = MediaRuntime::makeElement("queue");
    gst_bin_add(GST_BIN(bin), source);
    for (GstElement *element : {convert, resample, caps, dsp, queue}) {
        if (!element) {
            gst_object_unref(bin);
            _talkError = QStringLiteral("The microphone's voice processing is missing");
            return false;
        }
        gst_bin_add(GST_BIN(bin), element);
    }
    // The test microphone is a steady tone, not a voice: noise suppression takes it for noise, the echo canceller
    // removes it wherever the camera's own test tone plays back, and gain control moves its level. It passes
    // through the same element untouched.
    const gboolean voice = !MediaRuntime::testSourceRequested();
    g_object_set(dsp, "probe", _echoProbeName.constData(), "echo-cancel", voice, "noise-suppression", voice,
                 "gain-control", voice, nullptr);
    GstPad *queueSrc = gst_element_get_static_pad(queue, "src");
    GstPad *ghost = gst_ghost_pad_new("src", queueSrc);
    gst_object_unref(queueSrc);
    gst_element_add_pad(bin, ghost);
    gst_bin_add(GST_BIN(pipeline()), bin);
    _microphone = bin;
    _microphonePad = gst_element_request_pad_simple(_talkMixer, "sink_%u");
    const bool linked = gst_element_link_many(source, convert, resample, caps, dsp, queue, nullptr) && _microphonePad
                        && gst_pad_link(ghost, _microphonePad) == GST_PAD_LINK_OK;
    if (!linked || !gst_element_sync_state_with_parent(bin)) {
        closeMicrophone();
        _talkError = QStringLiteral("The microphone could not be started");
        return false;
    }
    return true;
}

// The microphone's thread is stopped before it is unlinked, so it never pushes into nothing.
void ViewerPeer::closeMicrophone()
{
    if (!_microphone)
        return;
    GstElement *bin = _microphone;
    _microphone = nullptr;
    gst_element_set_locked_state(bin, TRUE);
    gst_element_set_state(bin, GST_STATE_NULL);
    if (_microphonePad) {
        if (GstPad *ghost = gst_element_get_static_pad(bin, "src")) {
            gst_pad_unlink(ghost, _microphonePad);
            gst_object_unref(ghost);
        }
        gst_element_release_request_pad(_talkMixer, _microphonePad);
        gst_object_unref(_microphonePad);
        _microphonePad = nullptr;
    }
    gst_bin_remove(GST_BIN(pipeline()), bin);
}

bool ViewerPeer::absorbsError(GstObject *source, const QString &text)
{
    if (!_microphone || !isWithin(source, _microphone))
        return false;
    qCWarning(lcPlatform) << "microphone failed:" << text;
    closeMicrophone();
    _talkBack = false;
    _talkError = text;
    Q_EMIT talkBackFailed(text);
    return true;
}

void ViewerPeer::setVolume(double volume)
{
    _volumeValue = std::isfinite(volume) ? std::clamp(volume, 0.0, 1.0) : 1.0;
    if (_volume)
        g_object_set(_volume, "volume", _volumeValue, nullptr);
}

void ViewerPeer::setMuted(bool muted)
{
    _muted = muted;
    if (_volume)
        g_object_set(_volume, "mute", muted, nullptr);
}

bool ViewerPeer::setTalkBackEnabled(bool enabled)
{
    if (isClosed())
        return !enabled;
    _talkBack = enabled;
    if (!enabled) {
        closeMicrophone();
        return true;
    }
    if (!_talkMixer)
        return true; // opened when the answer makes the line
    if (openMicrophone())
        return true;
    _talkBack = false;
    return false;
}

void ViewerPeer::handleElementMessage(const GstStructure *structure)
{
    if (const std::optional<LevelReading> reading = LevelReading::from(structure)) {
        _receivedLevel = reading->peak;
        ++_levelReadings;
        Q_EMIT receivedAudioLevelMeasured(_receivedLevel);
    }
}

void ViewerPeer::amendStats(QList<QVariantMap> &reports) const
{
    if (QVariantMap *video = WebRtcStats::findReport(reports, QStringLiteral("inbound-rtp"), QStringLiteral("video"))) {
        video->insert(QStringLiteral("framesDecoded"), qulonglong(_video->framesReceived()));
        video->insert(QStringLiteral("frameWidth"), _video->frameSize().width());
        video->insert(QStringLiteral("frameHeight"), _video->frameSize().height());
    }
    if (QVariantMap *audio = WebRtcStats::findReport(reports, QStringLiteral("inbound-rtp"), QStringLiteral("audio")))
        audio->insert(QStringLiteral("audioLevel"), _receivedLevel);
}
