// Throughput of the camera's LAN stream server on loopback: health requests per second with many concurrent
// keep-alive clients, and still-frame requests per second for a 720p PNG. Each figure is printed with the same
// load on a baseline measured in the same run: a stock QAbstractHttpServer that answers the same bytes through
// QHttpServerResponse, so the ratio shows what the LAN server's own routing, access check and rate keys cost.
// Clients and servers share one thread, as the camera's server shares the UI thread with the app.
//
//   lan_server_load [--clients N] [--seconds S]
//
// Run it on loopback only, e.g. inside `unshare --net` (the LAN server listens on 0.0.0.0).
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QBuffer>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTextStream>

#include "services/local_network/local_lan_stream_server.h"
#include "support/loopback_http_server.h"

namespace {

// One keep-alive client that sends the same request again as soon as the whole answer has arrived.
class LoadClient
{
public:
    LoadClient(quint16 port, QByteArray request, qint64 &answered)
        : _request(std::move(request))
        , _answered(answered)
    {
        QObject::connect(&_socket, &QTcpSocket::connected, &_socket, [this] { _socket.write(_request); });
        QObject::connect(&_socket, &QTcpSocket::readyRead, &_socket, [this] { read(); });
        _socket.connectToHost(QHostAddress::LocalHost, port);
    }

    bool failed() const { return _failed; }
    void stop() { _socket.abort(); }

private:
    void read()
    {
        _buffer += _socket.readAll();
        while (true) {
            if (_bodyLength < 0) {
                const qsizetype headEnd = _buffer.indexOf("\r\n\r\n");
                if (headEnd < 0)
                    return;
                const QByteArray head = _buffer.left(headEnd).toLower();
                if (!head.startsWith("http/1.1 200")) {
                    _failed = true;
                    return;
                }
                const qsizetype at = head.indexOf("content-length:");
                _bodyLength = at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
                _buffer.remove(0, headEnd + 4);
            }
            if (_buffer.size() < _bodyLength)
                return;
            _buffer.remove(0, _bodyLength);
            _bodyLength = -1;
            ++_answered;
            _socket.write(_request);
        }
    }

    QTcpSocket _socket;
    QByteArray _request;
    qint64 &_answered;
    QByteArray _buffer;
    qint64 _bodyLength = -1;
    bool _failed = false;
};

struct Result
{
    double perSecond = 0;
    bool failed = false;
};

Result measure(quint16 port, const QByteArray &request, int clients, double seconds)
{
    qint64 answered = 0;
    std::vector<std::unique_ptr<LoadClient>> load;
    for (int i = 0; i < clients; ++i)
        load.push_back(std::make_unique<LoadClient>(port, request, answered));
    // A short warm-up, then the measured stretch.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const qint64 before = answered;
    clock.restart();
    while (clock.elapsed() < seconds * 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double elapsed = clock.elapsed() / 1000.0;
    Result result { (answered - before) / elapsed, false };
    for (const auto &client : load) {
        result.failed = result.failed || client->failed();
        client->stop();
    }
    return result;
}

// A camera-like 720p frame: smooth gradients with sensor noise, which PNG cannot squeeze much.
QByteArray framePng()
{
    QImage image(1280, 720, QImage::Format_RGB888);
    QRandomGenerator random(720);
    for (int y = 0; y < image.height(); ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const int noise = int(random.bounded(9)) - 4;
            line[x * 3] = uchar(qBound(0, x * 255 / 1280 + noise, 255));
            line[x * 3 + 1] = uchar(qBound(0, y * 255 / 720 + noise, 255));
            line[x * 3 + 2] = uchar(qBound(0, 128 + noise, 255));
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QByteArray get(const QByteArray &target)
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption clientsOption(QStringLiteral("clients"), QStringLiteral("Concurrent clients."),
                                           QStringLiteral("N"), QStringLiteral("50"));
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("Seconds per measurement."),
                                           QStringLiteral("S"), QStringLiteral("3"));
    parser.addOptions({ clientsOption, secondsOption });
    parser.addHelpOption();
    parser.process(app);
    const int clients = parser.value(clientsOption).toInt();
    const double seconds = parser.value(secondsOption).toDouble();
    QTextStream out(stdout);

    const QByteArray png = framePng();
    const QByteArray health = R"({"ok":true,"server":"local-lan"})";

    LocalLanStreamServer lan;
    lan.start(QStringLiteral("c0de"), Json::object(), 0, QStringLiteral("s-1"));
    lan.setFallbackFrame(png, 1'700'000'000'000);
    const quint16 lanPort = lan.info()->port();

    LoopbackHttpServer baseline;
    baseline.setHandler([&](const QHttpServerRequest &request) {
        if (request.url().path() == QLatin1String("/api/fallback-frame"))
            return QHttpServerResponse(QByteArrayLiteral("image/png"), png);
        return QHttpServerResponse(QByteArrayLiteral("application/json; charset=utf-8"), health);
    });
    if (!baseline.start()) {
        out << "baseline server did not start\n";
        return 1;
    }

    out << "LAN stream server on loopback, " << clients << " concurrent keep-alive clients, " << seconds
        << " s per figure\n";
    struct Case
    {
        const char *name;
        QByteArray target;
    };
    const Case cases[] = { { "health", "/api/health" }, { "still frame (720p PNG)", "/api/fallback-frame?code=c0de" } };
    bool failed = false;
    for (const Case &item : cases) {
        const Result ours = measure(lanPort, get(item.target), clients, seconds);
        const Result base = measure(baseline.port(), get(item.target), clients, seconds);
        failed = failed || ours.failed || base.failed;
        out << QStringLiteral("%1: %2 requests/s (baseline %3 requests/s, ratio %4)")
                   .arg(QString::fromLatin1(item.name))
                   .arg(ours.perSecond, 0, 'f', 0)
                   .arg(base.perSecond, 0, 'f', 0)
                   .arg(base.perSecond > 0 ? ours.perSecond / base.perSecond : 0.0, 0, 'f', 2)
            << '\n';
    }
    out << "frame size: " << png.size() / 1024 << " KiB\n";
    out.flush();
    return failed ? 1 : 0;
}
