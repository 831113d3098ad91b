// Load check of the cloud stand-in's relay: many viewers on many streams, each camera sending at a steady rate
// for a while, every delivery checked for loss, duplication and misrouting. Prints the delivered message rate,
// the delivery ratio (delivered / expected), latency percentiles and the stand-in's peak memory.
//
//   cloud_relay_load [--streams N] [--viewers M] [--rate R] [--seconds S]
//
// Run it on loopback only (it starts its own stand-in on 127.0.0.1), e.g. inside `unshare --net`.
#include <algorithm>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <QTimer>

#include "models/uuid.h"
#include "services/signaling/signaling_client.h"
#include "support/cloud_stand_in.h"

namespace {

// Stamps the messages on sending and is read again on arrival. Cameras and viewers share this
// process, so the difference is a latency with no clock offset in it.
QElapsedTimer gClock;

// The expected counts grow when a camera sends, the others when something arrives. A misrouted
// delivery is not in `delivered`, while a duplicated or late one is.
struct Tally
{
    qint64 expected = 0;
    qint64 delivered = 0;
    qint64 misrouted = 0;
    qint64 duplicated = 0;
    qint64 outOfOrder = 0;
    qint64 repliesExpected = 0;
    qint64 replies = 0;
    std::vector<qint64> latenciesMs;
};

// One camera with its viewers. The three vectors share one index, the viewer number `v`, and the
// event handlers keep a pointer to this struct, so it must not move once they are connected.
struct Stream
{
    QString id;
    QString code;
    std::unique_ptr<SignalingClient> camera;
    std::vector<std::unique_ptr<SignalingClient>> viewers;
    std::vector<qint64> lastBroadcast; // per viewer: the last broadcast sequence number seen
    // Per viewer: the candidate sequence numbers seen so far, where a repeat means a duplicate
    // even if others came in between.
    std::vector<QSet<qint64>> targetedSeen;
    int joined = 0;
    int registered = 0;
    qint64 sequence = 0;
};

QString text(const Json &message, const char *key)
{
    return QString::fromStdString(message.value(key, ""));
}

// Runs the event loop until `done` holds or the time is up. Timers and socket events are handled
// in here, so the main function waits through this and never sleeps. The condition is checked once
// more at the end, so one met in the last round still counts.
bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// Takes a copy, so sorting leaves the caller's order alone. The index is rounded down: of 100
// values, p 0.99 gives 0.99 * 99 = 98.01, so index 98, and p 1.0 gives the last. No values give
// -1.
qint64 percentile(std::vector<qint64> values, double p)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[size_t(p * double(values.size() - 1))];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption streamsOption("streams", "Streams.", "n", "20");
    const QCommandLineOption viewersOption("viewers", "Viewers per stream.", "n", "10");
    const QCommandLineOption rateOption("rate", "Camera messages per second per stream.", "n", "20");
    const QCommandLineOption secondsOption("seconds", "Sending time.", "s", "30");
    parser.addOptions({ streamsOption, viewersOption, rateOption, secondsOption });
    parser.process(app);
    const int streamCount = parser.value(streamsOption).toInt();
    const int viewerCount = parser.value(viewersOption).toInt();
    const int rate = parser.value(rateOption).toInt();
    const int seconds = parser.value(secondsOption).toInt();
    QTextStream out(stdout);
    gClock.start();

    CloudStandIn cloud;
    if (!cloud.start()) {
        out << "the stand-in did not start\n";
        return 1;
    }
    // Read before any client connects, as the base of the memory ratio printed at the end.
    const qint64 idleMemory = cloud.peakMemoryKiB();

    // Declared before the streams, so it outlives the clients whose handlers refer to it.
    Tally tally;
    // Sized once and never grown, because the handlers below hold pointers to its elements.
    std::vector<Stream> streams(streamCount);
    for (Stream &stream : streams) {
        stream.id = newUuidV4();
        stream.code = newUuidV4();
        stream.camera = std::make_unique<SignalingClient>(cloud.relayUrl(), newUuidV4());
        Stream *s = &stream;
        QObject::connect(stream.camera.get(), &SignalingClient::eventReceived, [s, &tally](const Json &event) {
            const QString type = text(event, "type");
            if (type == "registered")
                ++s->registered;
            else if (type == "viewer-joined")
                ++s->joined;
            else if (type == "answer") {
                ++tally.replies;
                // The viewer's number comes back in its answer. It is checked against the range
                // before it is used as an index, and the sender must be that very viewer. A
                // misrouted answer still counts as a reply.
                const int index = int(event.value("viewer", -1));
                if (text(event, "streamId") != s->id || index < 0 || index >= int(s->viewers.size())
                    || text(event, "from") != s->viewers[size_t(index)]->clientId())
                    ++tally.misrouted;
            }
        });
        // Connects only after the handler is attached, so the "registered" event cannot be missed.
        stream.camera->connect(stream.code, Json::object(), "source", stream.id);
    }
    // The cameras go first, so each viewer joins a stream that already has its source.
    if (!waitUntil(
            [&] {
                return std::all_of(streams.begin(), streams.end(), [](const Stream &s) { return s.registered == 1; });
            },
            20000)) {
        out << "cameras did not register\n";
        return 1;
    }

    for (Stream &stream : streams) {
        // -1 is below the first sequence number, 0, so a first broadcast is neither a duplicate
        // nor late. Both vectors get their size before a handler can index them.
        stream.lastBroadcast.assign(size_t(viewerCount), -1);
        stream.targetedSeen.resize(size_t(viewerCount));
        for (int v = 0; v < viewerCount; ++v) {
            auto viewer = std::make_unique<SignalingClient>(cloud.relayUrl(), newUuidV4());
            SignalingClient *self = viewer.get();
            Stream *s = &stream;
            QObject::connect(self, &SignalingClient::eventReceived, [s, v, self, &tally](const Json &event) {
                const QString type = text(event, "type");
                if (type != "status" && type != "candidate")
                    return;
                const qint64 seq = event.value("seq", qint64(-1));
                // Taken before the routing check, so misrouted messages are in the latency figures
                // too.
                tally.latenciesMs.push_back(gClock.elapsed() - event.value("sentAt", qint64(0)));
                const bool targeted = type == "candidate";
                // A broadcast must come from this stream's camera; a candidate must also name this
                // viewer as its target. A message that fails is not answered, so a misrouted
                // candidate leaves its reply missing as well.
                if (text(event, "streamId") != s->id || text(event, "from") != s->camera->clientId()
                    || (targeted && text(event, "target") != self->clientId())) {
                    ++tally.misrouted;
                    return;
                }
                ++tally.delivered;
                if (targeted) {
                    if (s->targetedSeen[size_t(v)].contains(seq))
                        ++tally.duplicated;
                    s->targetedSeen[size_t(v)].insert(seq);
                    self->send(Json {
                        { "type", "answer" }, { "target", toStdString(s->camera->clientId()) }, { "viewer", v } });
                } else {
                    // Broadcasts carry the even numbers. After 4, another 4 is a duplicate and a 2
                    // is out of order. A gap is not noted here; it shows up as expected minus
                    // delivered.
                    if (seq == s->lastBroadcast[size_t(v)])
                        ++tally.duplicated;
                    else if (seq < s->lastBroadcast[size_t(v)])
                        ++tally.outOfOrder;
                    s->lastBroadcast[size_t(v)] = seq;
                }
            });
            viewer->connect(stream.code, Json::object(), "viewer", stream.id);
            // Moving the pointer leaves the client where it is, so `self` in the handler stays
            // valid.
            stream.viewers.push_back(std::move(viewer));
        }
    }
    // Each broadcast is expected at all the viewers, so sending before everyone has joined would
    // count deliveries that could not happen.
    if (!waitUntil(
            [&] {
                return std::all_of(
                    streams.begin(), streams.end(), [&](const Stream &s) { return s.joined == viewerCount; });
            },
            30000)) {
        out << "viewers did not all join\n";
        return 1;
    }

    // Each tick a camera sends one message: alternately a broadcast status and a candidate for one viewer,
    // which that viewer answers.
    std::vector<std::unique_ptr<QTimer>> timers;
    for (Stream &stream : streams) {
        auto timer = std::make_unique<QTimer>();
        Stream *s = &stream;
        QObject::connect(timer.get(), &QTimer::timeout, [s, viewerCount, &tally] {
            const qint64 seq = s->sequence++;
            if (seq % 2 == 0) {
                s->camera->send(Json { { "type", "status" }, { "seq", seq }, { "sentAt", gClock.elapsed() } });
                // With 10 viewers a broadcast adds 10 deliveries and the next tick's candidate
                // adds 1, so two ticks expect 11 deliveries and 1 reply.
                tally.expected += viewerCount;
            } else {
                // Odd numbers walk through the viewers in turn: with 10 of them, 1 goes to viewer
                // 0, 3 to viewer 1, and 21 to viewer 0 again.
                const int v = int((seq / 2) % viewerCount);
                s->camera->send(
                    Json { { "type", "candidate" }, { "target", toStdString(s->viewers[size_t(v)]->clientId()) },
                        { "seq", seq }, { "sentAt", gClock.elapsed() } });
                tally.expected += 1;
                tally.repliesExpected += 1;
            }
        });
        // Whole milliseconds: a rate of 20 gives 50 ms, and 30 gives 33 ms, slightly faster than
        // asked. The report therefore uses the counted messages, not the nominal rate.
        timer->start(1000 / rate);
        timers.push_back(std::move(timer));
    }
    QElapsedTimer sending;
    sending.start();
    waitUntil([&] { return sending.elapsed() >= seconds * 1000; }, seconds * 1000 + 1000);
    // Stops the sending before the last wait, or the expected counts would keep growing while it
    // tries to reach them.
    timers.clear();
    // Taken before the wait for stragglers, so the printed rates cover the sending time alone.
    const double sendSeconds = sending.elapsed() / 1000.0;
    // Gives messages still under way up to 10 s and ends sooner once the counts are reached.
    // Misrouted ones count as arrived here.
    waitUntil(
        [&] { return tally.delivered + tally.misrouted >= tally.expected && tally.replies >= tally.repliesExpected; },
        10000);

    qint64 sent = 0;
    for (const Stream &stream : streams)
        sent += stream.sequence;
    const qint64 peak = cloud.peakMemoryKiB();
    out << "streams " << streamCount << ", viewers " << streamCount * viewerCount << ", " << rate
        << " camera messages/s per stream for " << sendSeconds << " s\n";
    out << "camera messages sent:   " << sent << " (" << qRound(sent / sendSeconds) << "/s)\n";
    // The divisor is at least 1, so a run that sent nothing prints a ratio of 0.
    out << "deliveries expected:    " << tally.expected << ", delivered " << tally.delivered << " ("
        << qRound(tally.delivered / sendSeconds) << "/s), ratio "
        << double(tally.delivered) / double(qMax<qint64>(1, tally.expected)) << "\n";
    out << "viewer replies:         " << tally.replies << " of " << tally.repliesExpected << "\n";
    // Missing deliveries and missing replies together: 1100 expected, 1097 delivered and 1
    // misrouted leave 2, and 99 of 100 replies add 1, so 3 lost.
    out << "lost " << (tally.expected - tally.delivered - tally.misrouted) + (tally.repliesExpected - tally.replies)
        << ", misrouted " << tally.misrouted << ", duplicated " << tally.duplicated << ", out of order "
        << tally.outOfOrder << "\n";
    out << "latency ms: p50 " << percentile(tally.latenciesMs, 0.5) << ", p99 " << percentile(tally.latenciesMs, 0.99)
        << ", max " << percentile(tally.latenciesMs, 1.0) << "\n";
    out << "stand-in peak memory: " << peak << " KiB (idle " << idleMemory << " KiB, ratio "
        << double(peak) / double(qMax<qint64>(1, idleMemory)) << ")\n";

    for (Stream &stream : streams) {
        for (auto &viewer : stream.viewers)
            viewer->close();
        stream.camera->close();
    }
    // Latency and memory are only printed; the verdict and the exit code depend on the counts.
    const bool clean = tally.delivered == tally.expected && tally.misrouted == 0 && tally.duplicated == 0
        && tally.outOfOrder == 0 && tally.replies == tally.repliesExpected;
    out << (clean ? "OK: nothing lost or misrouted\n" : "FAILED: see the counts above\n");
    return clean ? 0 : 1;
}
