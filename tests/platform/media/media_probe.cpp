// A camera or viewer end of the media engine as its own process, for tests and benchmarks across test hosts.
// Signalling travels as one JSON object per line: the peer's messages on standard output, the other side's on
// standard input (the starting process relays between two probes).
//
//   media_probe camera <streamQuality>   one capture; a peer per {"type":"join","id":n}
//   media_probe viewer                   answers the first offer; reports frames and sound
//   media_probe plain <streamQuality>    the benchmarks' baseline: the camera's test sources encoded as the camera
//                                        encodes them, thrown away; nothing else
//   media_probe sources <streamQuality>  the test sources alone, at the camera's caps, thrown away
//   media_probe tee <streamQuality>      the benchmarks' baseline with viewers, as a GStreamer engineer writes it
//                                        plainly: the plain encode into one tee per stream, and per
//                                        {"type":"join","id":n} a queue, a payloader and a webrtcbin of its own
//                                        ({"type":"leave"} removes it)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <map>
#include <memory>
#include <mutex>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "platform/media/camera_peer.h"
#include "platform/media/capture_pipeline.h"
#include "platform/media/media_devices.h"
#include "platform/media/media_runtime.h"
#include "platform/media/video_frame_sink.h"
#include "platform/media/viewer_peer.h"

#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

using Json = nlohmann::json;

namespace {

// Any thread: webrtcbin's signals come from its own threads, and a line longer than a pipe's atomic write must not
// be split by another one.
void emitLine(const Json &message)
{
    static std::mutex mutex;
    const std::string text = message.dump() + "\n";
    std::lock_guard lock(mutex);
    (void)!::write(STDOUT_FILENO, text.data(), text.size());
}

Json candidateJson(int id, const IceCandidate &candidate)
{
    return {{"type", "candidate"}, {"id", id}, {"candidate", candidate.candidate.toStdString()},
            {"sdpMid", candidate.sdpMid.value_or(QString()).toStdString()},
            {"sdpMLineIndex", candidate.sdpMLineIndex.value_or(-1)}};
}

IceCandidate candidateFrom(const Json &message)
{
    IceCandidate candidate{QString::fromStdString(message.value("candidate", std::string())), std::nullopt,
                           std::nullopt};
    const std::string mid = message.value("sdpMid", std::string());
    if (!mid.empty())
        candidate.sdpMid = QString::fromStdString(mid);
    const int index = message.value("sdpMLineIndex", -1);
    if (index >= 0)
        candidate.sdpMLineIndex = index;
    return candidate;
}

void wirePeer(WebRtcPeer *peer, int id)
{
    QObject::connect(peer, &WebRtcPeer::localDescriptionCreated, [id](const QString &type, const QString &sdp) {
        emitLine({{"type", type.toStdString()}, {"id", id}, {"sdp", sdp.toStdString()}});
    });
    QObject::connect(peer, &WebRtcPeer::localCandidateGathered,
                     [id](const IceCandidate &candidate) { emitLine(candidateJson(id, candidate)); });
    QObject::connect(peer, &WebRtcPeer::connectionStateChanged, [id](const QString &state) {
        emitLine({{"type", "state"}, {"id", id}, {"state", state.toStdString()}});
    });
    QObject::connect(peer, &WebRtcPeer::errorRaised, [id](const QString &error) {
        emitLine({{"type", "error"}, {"id", id}, {"message", error.toStdString()}});
    });
}

// Lines from standard input, handed over whole.
class LineReader : public QObject
{
public:
    explicit LineReader(std::function<void(const Json &)> handler)
        : _handler(std::move(handler))
        , _notifier(STDIN_FILENO, QSocketNotifier::Read)
    {
        connect(&_notifier, &QSocketNotifier::activated, this, [this] { readSome(); });
    }

private:
    void readSome()
    {
        char chunk[65536];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0) {
            QCoreApplication::quit();
            return;
        }
        _buffer.append(chunk, got);
        qsizetype end;
        while ((end = _buffer.indexOf('\n')) >= 0) {
            const QByteArray line = _buffer.left(end);
            _buffer.remove(0, end + 1);
            const Json message = Json::parse(line.toStdString(), nullptr, false);
            if (message.is_object())
                _handler(message);
        }
    }

    std::function<void(const Json &)> _handler;
    QSocketNotifier _notifier;
    QByteArray _buffer;
};

int runCamera(const QString &quality)
{
    CapturePipeline capture;
    if (!capture.start(CaptureProfile::forStreamQuality(quality))) {
        emitLine({{"type", "error"}, {"id", -1}, {"message", capture.errorString().toStdString()}});
        return 1;
    }
    std::map<int, std::unique_ptr<CameraPeer>> peers;
    LineReader reader([&](const Json &message) {
        const std::string type = message.value("type", std::string());
        const int id = message.value("id", 0);
        if (type == "join") {
            auto peer = std::make_unique<CameraPeer>(&capture, WebRtcPeer::Config{});
            wirePeer(peer.get(), id);
            QObject::connect(peer.get(), &CameraPeer::talkAudioLevelMeasured, [id](double level) {
                emitLine({{"type", "talk-level"}, {"id", id}, {"level", level}});
            });
            peer->start();
            peers[id] = std::move(peer);
            return;
        }
        auto found = peers.find(id);
        if (found == peers.end())
            return;
        CameraPeer *peer = found->second.get();
        if (type == "answer")
            peer->setRemoteDescription(QStringLiteral("answer"), QString::fromStdString(message.value("sdp", "")));
        else if (type == "candidate")
            peer->addRemoteCandidate(candidateFrom(message));
        else if (type == "video")
            peer->setVideoEnabled(message.value("on", true));
        else if (type == "talk")
            peer->setTalkAudioEnabled(message.value("on", false));
        else if (type == "leave")
            peers.erase(found);
    });
    return QCoreApplication::exec();
}

int runViewer()
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    ViewerPeer viewer(WebRtcPeer::Config{});
    wirePeer(&viewer, 0);
    QObject::connect(viewer.videoSink(), &VideoFrameSink::firstFrameReceived, [&](QSize size) {
        emitLine({{"type", "first-frame"}, {"ms", sinceStart.elapsed()}, {"width", size.width()},
                  {"height", size.height()}});
    });
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, [&] {
        emitLine({{"type", "report"}, {"frames", viewer.videoSink()->framesReceived()},
                  {"audioReadings", viewer.audioLevelReadings()}, {"audioLevel", viewer.receivedAudioLevel()},
                  {"ms", sinceStart.elapsed()}});
    });
    report.start(200);
    LineReader reader([&](const Json &message) {
        const std::string type = message.value("type", std::string());
        if (type == "offer")
            viewer.setRemoteDescription(QStringLiteral("offer"), QString::fromStdString(message.value("sdp", "")));
        else if (type == "candidate")
            viewer.addRemoteCandidate(candidateFrom(message));
        else if (type == "talk")
            viewer.setTalkBackEnabled(message.value("on", false));
    });
    return QCoreApplication::exec();
}

// The camera's own test sources (MediaDevices, as the capture makes them), so that the baseline draws the same
// pictures at the same cost: encoded or not, each stream thrown away or ending in a tee for viewers.
GstElement *makePlainPipeline(const QString &quality, bool encode, bool tees)
{
    MediaRuntime::ensureInitialized();
    const CaptureProfile profile = CaptureProfile::forStreamQuality(quality);
    const QString videoEncode = encode
        ? QStringLiteral(" ! queue max-size-buffers=3 max-size-time=0 max-size-bytes=0 leaky=downstream"
                         " ! x264enc tune=zerolatency speed-preset=ultrafast bitrate=%1 key-int-max=%2 b-adapt=false"
                         " bframes=0 ! video/x-h264,profile=constrained-baseline,stream-format=byte-stream,alignment=au")
              .arg(profile.videoBitrateKbps)
              .arg(profile.framesPerSecond * 2)
        : QString();
    const QString audioEncode = encode ? QStringLiteral(" ! queue ! opusenc bitrate=48000 frame-size=40") : QString();
    const QString videoEnd = tees ? QStringLiteral(" ! tee name=video-tee allow-not-linked=true")
                                  : QStringLiteral(" ! fakesink sync=false async=false");
    const QString audioEnd = tees ? QStringLiteral(" ! tee name=audio-tee allow-not-linked=true")
                                  : QStringLiteral(" ! fakesink sync=false async=false");
    const QString description =
        QStringLiteral("videoconvert name=video ! videoscale ! videorate"
                       " ! video/x-raw,format=I420,width=%1,height=%2,framerate=%3/1,pixel-aspect-ratio=1/1"
                       "%4%5"
                       " audioconvert name=audio ! audioresample"
                       " ! audio/x-raw,rate=48000,channels=1%6%7")
            .arg(profile.width)
            .arg(profile.height)
            .arg(profile.framesPerSecond)
            .arg(videoEncode, videoEnd, audioEncode, audioEnd);
    GError *error = nullptr;
    GstElement *pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
    if (!pipeline || error) {
        emitLine({{"type", "error"}, {"id", -1}, {"message", error ? error->message : "no pipeline"}});
        return nullptr;
    }
    for (const QString &kind : {MediaDevices::kVideoInput, MediaDevices::kAudioInput}) {
        QString chosen;
        GstElement *source = MediaDevices::createSource(kind, {}, &chosen);
        const char *firstName = kind == MediaDevices::kVideoInput ? "video" : "audio";
        GstElement *first = gst_bin_get_by_name(GST_BIN(pipeline), firstName);
        const bool linked = source && gst_bin_add(GST_BIN(pipeline), source) && gst_element_link(source, first);
        gst_object_unref(first);
        if (!linked) {
            emitLine({{"type", "error"}, {"id", -1}, {"message", "the test sources could not be linked"}});
            gst_object_unref(pipeline);
            return nullptr;
        }
    }
    return pipeline;
}

int runPlainPipeline(const QString &quality, bool encode)
{
    GstElement *pipeline = makePlainPipeline(quality, encode, false);
    if (!pipeline)
        return 1;
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    LineReader reader([](const Json &) {});
    const int result = QCoreApplication::exec();
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return result;
}

// One viewer's branch of the tee baseline: tee → queue → payloader → webrtcbin for each stream, with webrtcbin's
// signals answered in the plainest way (offer when negotiation is needed, candidates as they come).
struct TeeBranch
{
    int id = 0;
    GstElement *pipeline = nullptr;
    GstElement *webrtc = nullptr;
    std::vector<GstElement *> elements; // queue and payloader of each stream
    std::vector<std::pair<GstElement *, GstPad *>> teePads;

    static void onOfferCreated(GstPromise *promise, gpointer data)
    {
        auto *branch = static_cast<TeeBranch *>(data);
        GstWebRTCSessionDescription *offer = nullptr;
        gst_structure_get(gst_promise_get_reply(promise), "offer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &offer,
                          nullptr);
        gst_promise_unref(promise);
        if (!offer)
            return;
        g_signal_emit_by_name(branch->webrtc, "set-local-description", offer, nullptr);
        gchar *text = gst_sdp_message_as_text(offer->sdp);
        emitLine({{"type", "offer"}, {"id", branch->id}, {"sdp", text}});
        g_free(text);
        gst_webrtc_session_description_free(offer);
    }

    static void onNegotiationNeeded(GstElement *webrtc, gpointer data)
    {
        g_signal_emit_by_name(webrtc, "create-offer", nullptr,
                              gst_promise_new_with_change_func(&TeeBranch::onOfferCreated, data, nullptr));
    }

    static void onIceCandidate(GstElement *, guint mline, gchar *candidate, gpointer data)
    {
        emitLine({{"type", "candidate"}, {"id", static_cast<TeeBranch *>(data)->id}, {"candidate", candidate},
                  {"sdpMid", ""}, {"sdpMLineIndex", mline}});
    }

    bool start(GstElement *inPipeline, int viewerId)
    {
        id = viewerId;
        pipeline = inPipeline;
        webrtc = gst_element_factory_make("webrtcbin", nullptr);
        g_object_set(webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, nullptr);
        g_signal_connect(webrtc, "on-negotiation-needed", G_CALLBACK(&TeeBranch::onNegotiationNeeded), this);
        g_signal_connect(webrtc, "on-ice-candidate", G_CALLBACK(&TeeBranch::onIceCandidate), this);
        gst_bin_add(GST_BIN(pipeline), webrtc);
        const char *payloaders[] = {"rtph264pay config-interval=-1 pt=96 aggregate-mode=zero-latency",
                                    "rtpopuspay pt=111"};
        const char *tees[] = {"video-tee", "audio-tee"};
        for (int stream = 0; stream < 2; ++stream) {
            GstElement *queue = gst_element_factory_make("queue", nullptr);
            GstElement *pay = gst_parse_launch(payloaders[stream], nullptr);
            gst_bin_add_many(GST_BIN(pipeline), queue, pay, nullptr);
            elements.insert(elements.end(), {queue, pay});
            const QByteArray sinkName = "sink_" + QByteArray::number(stream);
            GstPad *sink = gst_element_request_pad_simple(webrtc, sinkName.constData());
            GstPad *paySrc = gst_element_get_static_pad(pay, "src");
            const bool linked = gst_element_link(queue, pay) && gst_pad_link(paySrc, sink) == GST_PAD_LINK_OK;
            gst_object_unref(paySrc);
            GstWebRTCRTPTransceiver *transceiver = nullptr;
            g_object_get(sink, "transceiver", &transceiver, nullptr);
            if (transceiver) {
                g_object_set(transceiver, "direction", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDONLY, nullptr);
                gst_object_unref(transceiver);
            }
            gst_object_unref(sink);
            if (!linked)
                return false;
        }
        gst_element_sync_state_with_parent(webrtc);
        for (GstElement *element : elements)
            gst_element_sync_state_with_parent(element);
        for (int stream = 0; stream < 2; ++stream) {
            GstElement *tee = gst_bin_get_by_name(GST_BIN(pipeline), tees[stream]);
            GstPad *teePad = gst_element_request_pad_simple(tee, "src_%u");
            GstPad *queueSink = gst_element_get_static_pad(elements[stream * 2], "sink");
            const bool linked = gst_pad_link(teePad, queueSink) == GST_PAD_LINK_OK;
            gst_object_unref(queueSink);
            teePads.emplace_back(tee, teePad);
            if (!linked)
                return false;
        }
        return true;
    }

    void stop()
    {
        for (auto &[tee, pad] : teePads) {
            GstPad *peer = gst_pad_get_peer(pad);
            if (peer) {
                gst_pad_unlink(pad, peer);
                gst_object_unref(peer);
            }
            gst_element_release_request_pad(tee, pad);
            gst_object_unref(pad);
            gst_object_unref(tee);
        }
        teePads.clear();
        elements.push_back(webrtc);
        for (GstElement *element : elements) {
            gst_element_set_state(element, GST_STATE_NULL);
            gst_bin_remove(GST_BIN(pipeline), element);
        }
        elements.clear();
        webrtc = nullptr;
    }

    void setAnswer(const std::string &sdp)
    {
        GstSDPMessage *message = nullptr;
        gst_sdp_message_new_from_text(sdp.c_str(), &message);
        if (!message)
            return;
        GstWebRTCSessionDescription *answer = gst_webrtc_session_description_new(GST_WEBRTC_SDP_TYPE_ANSWER, message);
        g_signal_emit_by_name(webrtc, "set-remote-description", answer, nullptr);
        gst_webrtc_session_description_free(answer);
    }

    void addCandidate(const Json &message)
    {
        const std::string candidate = message.value("candidate", std::string());
        if (!candidate.empty())
            g_signal_emit_by_name(webrtc, "add-ice-candidate", guint(message.value("sdpMLineIndex", 0)),
                                  candidate.c_str());
    }
};

int runTeeBaseline(const QString &quality)
{
    // As any long-running WebRTC sender would, the DTLS certificate is made at start, not at the first viewer's join.
    if (GstElement *dtls = gst_element_factory_make("dtlsdec", nullptr))
        gst_object_unref(gst_object_ref_sink(dtls));
    GstElement *pipeline = makePlainPipeline(quality, true, true);
    if (!pipeline)
        return 1;
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    std::map<int, std::unique_ptr<TeeBranch>> branches;
    LineReader reader([&](const Json &message) {
        const std::string type = message.value("type", std::string());
        const int id = message.value("id", 0);
        if (type == "join") {
            auto branch = std::make_unique<TeeBranch>();
            if (!branch->start(pipeline, id))
                emitLine({{"type", "error"}, {"id", id}, {"message", "the branch could not be linked"}});
            branches[id] = std::move(branch);
            return;
        }
        auto found = branches.find(id);
        if (found == branches.end())
            return;
        if (type == "answer")
            found->second->setAnswer(message.value("sdp", std::string()));
        else if (type == "candidate")
            found->second->addCandidate(message);
        else if (type == "leave") {
            found->second->stop();
            branches.erase(found);
        }
    });
    const int result = QCoreApplication::exec();
    for (auto &[id, branch] : branches)
        branch->stop();
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 2 && args.at(1) == QLatin1String("camera"))
        return runCamera(args.value(2, QStringLiteral("balanced")));
    if (args.size() >= 2 && args.at(1) == QLatin1String("viewer"))
        return runViewer();
    if (args.size() >= 2 && args.at(1) == QLatin1String("plain"))
        return runPlainPipeline(args.value(2, QStringLiteral("balanced")), true);
    if (args.size() >= 2 && args.at(1) == QLatin1String("sources"))
        return runPlainPipeline(args.value(2, QStringLiteral("balanced")), false);
    if (args.size() >= 2 && args.at(1) == QLatin1String("tee"))
        return runTeeBaseline(args.value(2, QStringLiteral("balanced")));
    fprintf(stderr, "usage: media_probe camera|plain|sources|tee <streamQuality> | viewer\n");
    return 2;
}
