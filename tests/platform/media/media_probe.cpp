// A camera or viewer end of the media engine as its own process, for tests and benchmarks across test hosts.
// Signalling travels as one JSON object per line: the peer's messages on standard output, the other side's on
// standard input (the starting process relays between two probes).
//
//   media_probe camera <streamQuality>   one capture; a peer per {"type":"join","id":n}
//   media_probe viewer                   answers the first offer; reports frames and sound
//   media_probe plain <streamQuality>    the benchmarks' baseline: the camera's test sources encoded as the camera
//                                        encodes them, thrown away; nothing else
//   media_probe sources <streamQuality>  the test sources alone, at the camera's caps, thrown away
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <map>
#include <memory>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "platform/media/camera_peer.h"
#include "platform/media/capture_pipeline.h"
#include "platform/media/media_devices.h"
#include "platform/media/media_runtime.h"
#include "platform/media/video_frame_sink.h"
#include "platform/media/viewer_peer.h"

using Json = nlohmann::json;

namespace {

void emitLine(const Json &message)
{
    const std::string text = message.dump() + "\n";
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
// pictures at the same cost.
int runPlainPipeline(const QString &quality, bool encode)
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
    const QString description =
        QStringLiteral("videoconvert name=video ! videoscale ! videorate"
                       " ! video/x-raw,format=I420,width=%1,height=%2,framerate=%3/1,pixel-aspect-ratio=1/1"
                       "%4 ! fakesink sync=false async=false"
                       " audioconvert name=audio ! audioresample"
                       " ! audio/x-raw,rate=48000,channels=1%5 ! fakesink sync=false async=false")
            .arg(profile.width)
            .arg(profile.height)
            .arg(profile.framesPerSecond)
            .arg(videoEncode, audioEncode);
    GError *error = nullptr;
    GstElement *pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
    if (!pipeline || error) {
        emitLine({{"type", "error"}, {"id", -1}, {"message", error ? error->message : "no pipeline"}});
        return 1;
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
            return 1;
        }
    }
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    LineReader reader([](const Json &) {});
    const int result = QCoreApplication::exec();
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
    fprintf(stderr, "usage: media_probe camera|plain|sources <streamQuality> | viewer\n");
    return 2;
}
