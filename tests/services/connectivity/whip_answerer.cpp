// A stand-in WHIP server for tests, started inside a test LAN host: it answers a POSTed offer with its own
// webrtcbin (receive only), decodes what arrives and counts the frames, and accepts the DELETE of the resource.
//   whip_answerer <listen address>
// Prints JSON lines: {"event":"ready","url"}, {"event":"offer",...}, {"event":"frames","video","audio"} every 250 ms,
// {"event":"delete","path","authorization"}.
#include <QCoreApplication>
#include <QHttpServerResponse>
#include <QTextStream>
#include <QTimer>

#include <atomic>

#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include "models/json_support.h"
#include "support/loopback_http_server.h"

namespace {

// Upper bound of the wait in answer(), which sleeps 20 ms a round: at most 150 rounds.
constexpr int kGatheringWaitMs = 3000;

// Raised by pad probes on streaming threads and read by the timer in main, hence atomic. They are
// not reset, so a frames line carries totals since the start and a reader can wait for a
// threshold.
std::atomic<quint64> videoFrames{0};
std::atomic<quint64> audioBuffers{0};

void print(const Json &line)
{
    // Flushed line by line, since the reader at the other end of the pipe acts on each event as it
    // comes.
    QTextStream(stdout) << dumpJson(line) << "\n" << Qt::flush;
}

// A null value becomes JSON null, while an empty but non-null one stays an empty string, so the
// test can tell them apart.
Json headerOrNull(const QHttpServerRequest &request, const char *name)
{
    const QByteArray value = request.value(name);
    return value.isNull() ? Json(nullptr) : Json(value.toStdString());
}

// counter is one of the two atomics, chosen when the probe was added. Returning OK lets the buffer
// travel on to the sink.
GstPadProbeReturn countBuffer(GstPad *, GstPadProbeInfo *, gpointer counter)
{
    ++*static_cast<std::atomic<quint64> *>(counter);
    return GST_PAD_PROBE_OK;
}

// Streaming thread: a decoded stream goes to a counting sink.
void onDecodedPad(GstElement *decodebin, GstPad *pad, gpointer pipeline)
{
    // The caps name tells the kind, as in video/x-raw. A pad without caps, or with another prefix,
    // is counted as audio.
    GstCaps *caps = gst_pad_get_current_caps(pad);
    const bool video = caps && g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "video/");
    if (caps)
        gst_caps_unref(caps);
    GstElement *sink = gst_element_factory_make("fakesink", nullptr);
    // Without sync the sink takes buffers as they come instead of waiting for the clock; without
    // async it joins the playing pipeline with no preroll to wait for.
    g_object_set(sink, "sync", FALSE, "async", FALSE, nullptr);
    gst_bin_add(GST_BIN(pipeline), sink);
    // An element added to a running pipeline does not follow its state by itself, and a sink left
    // in NULL would refuse the data.
    gst_element_sync_state_with_parent(sink);
    GstPad *sinkPad = gst_element_get_static_pad(sink, "sink");
    gst_pad_link(pad, sinkPad);
    gst_pad_add_probe(sinkPad, GST_PAD_PROBE_TYPE_BUFFER, &countBuffer, video ? &videoFrames : &audioBuffers, nullptr);
    // Gives back the reference that gst_element_get_static_pad returned; the sink itself now
    // belongs to the bin.
    gst_object_unref(sinkPad);
}

// Streaming thread: each incoming RTP stream is decoded.
void onIncomingPad(GstElement *, GstPad *pad, gpointer pipeline)
{
    // pad-added reports pads of either direction, and received media leaves webrtcbin through
    // source pads.
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
        return;
    GstElement *decodebin = gst_element_factory_make("decodebin", nullptr);
    // Connected before the decoder runs, so that no decoded pad can appear unnoticed. The pipeline
    // goes along as user data because the sinks are added to it.
    g_signal_connect(decodebin, "pad-added", G_CALLBACK(&onDecodedPad), pipeline);
    gst_bin_add(GST_BIN(pipeline), decodebin);
    gst_element_sync_state_with_parent(decodebin);
    GstPad *sinkPad = gst_element_get_static_pad(decodebin, "sink");
    gst_pad_link(pad, sinkPad);
    gst_object_unref(sinkPad);
}

// Blocks until the promise is settled. The reply belongs to the promise, so it has to be read
// before the promise is unreferenced.
const GstStructure *await(GstPromise *promise)
{
    gst_promise_wait(promise);
    return gst_promise_get_reply(promise);
}

// Applies the offer and gives the answer with its gathered candidates (no trickle in WHIP).
QByteArray answer(GstElement *webrtc, const QByteArray &offerText)
{
    // The order is fixed by WebRTC negotiation: remote offer, created answer, local answer, then
    // gathering, which the local description sets off. A failure that is detected gives an empty
    // array, which the handler in main turns into a Bad Request.
    GstSDPMessage *offerSdp = nullptr;
    if (gst_sdp_message_new_from_text(offerText.constData(), &offerSdp) != GST_SDP_OK)
        return {};
    // Takes over offerSdp, so freeing offer below frees the parsed message too.
    GstWebRTCSessionDescription *offer = gst_webrtc_session_description_new(GST_WEBRTC_SDP_TYPE_OFFER, offerSdp);
    GstPromise *promise = gst_promise_new();
    g_signal_emit_by_name(webrtc, "set-remote-description", offer, promise);
    await(promise);
    gst_promise_unref(promise);
    gst_webrtc_session_description_free(offer);

    promise = gst_promise_new();
    g_signal_emit_by_name(webrtc, "create-answer", nullptr, promise);
    GstWebRTCSessionDescription *created = nullptr;
    // The description is copied out of the reply, so created outlives the promise and needs its
    // own free. If the reply is null or holds no answer, created stays null.
    if (const GstStructure *reply = await(promise))
        gst_structure_get(reply, "answer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &created, nullptr);
    gst_promise_unref(promise);
    if (!created)
        return {};
    promise = gst_promise_new();
    g_signal_emit_by_name(webrtc, "set-local-description", created, promise);
    await(promise);
    gst_promise_unref(promise);
    gst_webrtc_session_description_free(created);

    // Gathering runs on other threads, so its state is polled. When the time is up the answer is
    // still sent, with the candidates found so far.
    for (int waited = 0; waited < kGatheringWaitMs; waited += 20) {
        GstWebRTCICEGatheringState state = GST_WEBRTC_ICE_GATHERING_STATE_NEW;
        g_object_get(webrtc, "ice-gathering-state", &state, nullptr);
        if (state == GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE)
            break;
        g_usleep(20 * 1000);
    }
    // Read back instead of using created, which was made before gathering and holds no candidates.
    GstWebRTCSessionDescription *local = nullptr;
    g_object_get(webrtc, "local-description", &local, nullptr);
    if (!local)
        return {};
    gchar *text = gst_sdp_message_as_text(local->sdp);
    const QByteArray result(text);
    g_free(text);
    gst_webrtc_session_description_free(local);
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    gst_init(&argc, &argv);
    if (app.arguments().size() != 2) {
        QTextStream(stderr) << "usage: whip_answerer <listen address>\n";
        return 64;
    }
    GstElement *pipeline = gst_pipeline_new(nullptr);
    GstElement *webrtc = gst_element_factory_make("webrtcbin", nullptr);
    // Audio and video share one transport, so a single set of candidates serves both.
    g_object_set(webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, nullptr);
    gst_bin_add(GST_BIN(pipeline), webrtc);
    // Candidates from the listen address only. Left to find its own addresses the agent skips loopback, and with none
    // (a namespace with loopback only) its gathering never completes, so that every answer waited out
    // kGatheringWaitMs; on a loaded machine that wait and a slow remote description passed the camera's limit.
    GstWebRTCICE *ice = nullptr;
    g_object_get(webrtc, "ice-agent", &ice, nullptr);
    gboolean added = FALSE;
    g_signal_emit_by_name(ice, "add-local-ip-address", app.arguments().at(1).toUtf8().constData(), &added);
    // g_object_get added a reference to the agent; webrtcbin keeps its own.
    gst_object_unref(ice);
    g_signal_connect(webrtc, "pad-added", G_CALLBACK(&onIncomingPad), pipeline);
    // Playing before the server listens, because webrtcbin has to be running when the first offer
    // is applied.
    gst_element_set_state(pipeline, GST_STATE_PLAYING);

    LoopbackHttpServer server;
    if (!server.start(QHostAddress(app.arguments().at(1)))) {
        QTextStream(stderr) << "cannot listen\n";
        return 2;
    }
    // The single webrtcbin serves one publication. After a successful answer a further offer is
    // still printed but gets Conflict; a failed one leaves this false, so the next POST is tried
    // again.
    bool answered = false;
    server.setHandler([&](const QHttpServerRequest &request) {
        if (request.method() == QHttpServerRequest::Method::Delete) {
            Json line = Json::object();
            line["event"] = "delete";
            line["path"] = request.url().path().toStdString();
            line["authorization"] = headerOrNull(request, "Authorization");
            print(line);
            return QHttpServerResponse(QHttpServerResponse::StatusCode::Ok);
        }
        const QString offer = QString::fromUtf8(request.body());
        Json line = Json::object();
        line["event"] = "offer";
        line["path"] = request.url().path().toStdString();
        line["contentType"] = headerOrNull(request, "Content-Type");
        line["accept"] = headerOrNull(request, "Accept");
        line["authorization"] = headerOrNull(request, "Authorization");
        // The newline in the pattern ties m= to the start of a line. No section is missed by it,
        // as an SDP text begins with v= and not with a media line.
        line["mediaLines"] = offer.count(QLatin1String("\nm="));
        line["sendonlyLines"] = offer.count(QLatin1String("a=sendonly"));
        line["candidates"] = offer.count(QLatin1String("a=candidate:"));
        print(line);
        if (answered)
            return QHttpServerResponse(QHttpServerResponse::StatusCode::Conflict);
        const QByteArray sdp = answer(webrtc, request.body());
        if (sdp.isEmpty())
            return QHttpServerResponse(QHttpServerResponse::StatusCode::BadRequest);
        answered = true;
        QHttpServerResponse response("application/sdp", sdp, QHttpServerResponse::StatusCode::Created);
        response.setHeader("Location", "resource/1");
        return response;
    });

    QTimer frames;
    QObject::connect(&frames, &QTimer::timeout, &app, [] {
        Json line = Json::object();
        line["event"] = "frames";
        line["video"] = videoFrames.load();
        line["audio"] = audioBuffers.load();
        print(line);
    });
    frames.start(250);
    // Printed after the server listens and its handler is set, so a reader may post as soon as it
    // sees the URL.
    Json ready = Json::object();
    ready["event"] = "ready";
    ready["url"] = server.httpUrl(QStringLiteral("/live/cam/whip")).toString().toStdString();
    print(ready);
    const int code = app.exec();
    // Elements have to be back in NULL before their last reference goes; this also ends the
    // streaming threads.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return code;
}
