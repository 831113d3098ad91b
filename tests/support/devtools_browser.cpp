/*
 * Drives one Chromium page through numbered JSON messages on a WebSocket. start() launches the
 * browser, reads its port from the profile, asks over HTTP for the page's socket address and
 * attaches to it, so it has to succeed before the page methods are used. command() sends a request
 * and spins the event loop until handleMessage() has filed the answer in _results under the same
 * number. Messages without a number are events, which update _dialogs, _pageErrors and _loaded.
 * Navigation, evaluation, viewport changes and screenshots all go through command().
 */
#include "support/devtools_browser.h"

#include <QFile>
#include <QTest>
#include <QUrl>

#include "support/raw_http_client.h"

QString DevToolsBrowser::socketRecorderScript()
{
    // The page gets a subclass of the native WebSocket, so its connections work as before while
    // the log fills. It has to be in place before the page's own scripts create a socket, which is
    // what addInitScript() followed by navigate() achieves. Data that is not JSON is left out of
    // the log but still sent or delivered.
    return QStringLiteral(R"JS(
(() => {
  const Native = window.WebSocket;
  const log = window.__socketLog = { sockets: [], received: [], sent: [] };
  window.WebSocket = class extends Native {
    constructor(...args) {
      super(...args);
      log.sockets.push(this);
      this.addEventListener('message', (e) => { try { log.received.push(JSON.parse(e.data)); } catch (x) {} });
    }
    send(data) { try { log.sent.push(JSON.parse(data)); } catch (x) {} return super.send(data); }
  };
})();
)JS");
}

bool DevToolsBrowser::isInstalled()
{
    return QFile::exists(executable());
}

DevToolsBrowser::~DevToolsBrowser()
{
    _socket.abort();
    if (_process.state() == QProcess::NotRunning)
        return;
    _process.terminate();
    if (!_process.waitForFinished(5000)) {
        _process.kill();
        _process.waitForFinished(5000);
    }
}

bool DevToolsBrowser::start(const QStringList &extraFlags)
{
    QStringList flags { QStringLiteral("--headless=new"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                        QStringLiteral("--disable-quic"), QStringLiteral("--no-first-run"),
                        QStringLiteral("--disable-background-networking"), QStringLiteral("--disable-component-update"),
                        QStringLiteral("--disable-sync"), QStringLiteral("--user-data-dir=") + _profile.path(),
                        QStringLiteral("--use-fake-ui-for-media-stream"),
                        QStringLiteral("--use-fake-device-for-media-stream"),
                        QStringLiteral("--autoplay-policy=no-user-gesture-required"),
                        QStringLiteral("--allow-loopback-in-peer-connection"),
                        // Real host addresses in candidates: no mDNS names (and no mDNS traffic) for them.
                        QStringLiteral("--disable-features=WebRtcHideLocalIpsWithMdns"),
                        QStringLiteral("--remote-debugging-port=0"), QStringLiteral("--remote-allow-origins=*"),
                        QStringLiteral("--window-size=1280,800") };
    flags << extraFlags << QStringLiteral("about:blank");
    _process.setProcessChannelMode(QProcess::MergedChannels); // its D-Bus complaints are noise here
    _process.start(executable(), flags);
    if (!_process.waitForStarted()) {
        _error = QStringLiteral("chromium did not start");
        return false;
    }
    // Chromium writes the port it chose into the profile once it listens.
    QFile portFile(_profile.filePath(QStringLiteral("DevToolsActivePort")));
    // The file can exist for a moment before its content does, so the size is checked as well.
    if (!QTest::qWaitFor([&] { return portFile.exists() && portFile.size() > 0; }, kTestWaitBackstopMs)
        || !portFile.open(QIODevice::ReadOnly)) {
        _error = QStringLiteral("chromium wrote no DevTools port");
        return false;
    }
    // Only the first line holds the port: "40123" and its line break become 40123.
    const quint16 port = portFile.readLine().trimmed().toUShort();
    QString pageUrl;
    const bool listed = QTest::qWaitFor(
        [&] {
            const auto list = RawHttpClient::request(port, "GET", "/json/list");
            // The parse is told not to throw. An empty or broken answer gives a value that is not
            // an array, pageUrl stays empty and the next poll asks again.
            const Json targets = Json::parse(list.body.toStdString(), nullptr, false);
            if (targets.is_array()) {
                for (const Json &target : targets) {
                    if (target.value("type", "") == "page")
                        pageUrl = QString::fromStdString(target.value("webSocketDebuggerUrl", ""));
                }
            }
            return !pageUrl.isEmpty();
        },
        kTestWaitBackstopMs);
    if (!listed) {
        _error = QStringLiteral("chromium has no page to attach to");
        return false;
    }
    // Connected before the socket opens, so no message can arrive without a handler.
    QObject::connect(&_socket, &QWebSocket::textMessageReceived, &_socket,
                     [this](const QString &text) { handleMessage(text); });
    // A screenshot comes back as base64 text in a single message, a third larger than the PNG. 64
    // MiB therefore has room for a PNG of nearly 48 MiB.
    _socket.setMaxAllowedIncomingMessageSize(64 * 1024 * 1024);
    _socket.setMaxAllowedIncomingFrameSize(64 * 1024 * 1024);
    // Chromium names its own address after the Host header, which the raw client sends without the port.
    QUrl socketUrl(pageUrl);
    socketUrl.setPort(port);
    _socket.open(socketUrl);
    if (!QTest::qWaitFor([this] { return _socket.state() == QAbstractSocket::ConnectedState; }, kTestWaitBackstopMs)) {
        _error = QStringLiteral("the DevTools socket to %1 did not open: %2").arg(pageUrl, _socket.errorString());
        return false;
    }
    // Chromium sends the events of a domain only after it has been enabled. Without Page.enable,
    // navigate() would never see the load event and dialogs would stay unanswered; without
    // Runtime.enable, _pageErrors would stay empty.
    for (const char *domain : { "Page.enable", "Runtime.enable" }) {
        if (command(QString::fromLatin1(domain)).is_null()) {
            _error = QStringLiteral("%1 failed").arg(QString::fromLatin1(domain));
            return false;
        }
    }
    return true;
}

void DevToolsBrowser::handleMessage(const QString &text)
{
    const Json message = Json::parse(text.toStdString(), nullptr, false);
    if (!message.is_object())
        return;
    if (message.contains("id")) {
        // An error answer has no "result" and is stored as null, so command() returns at once
        // instead of waiting for its timeout. An answer that comes after the timeout stays here
        // unused; numbers are not handed out twice, so it cannot be taken for the answer to a
        // later command.
        _results.insert(message["id"].get<int>(), message.value("result", Json()));
        return;
    }
    const std::string method = message.value("method", "");
    const Json params = message.value("params", Json::object());
    if (method == "Page.javascriptDialogOpening") {
        _dialogs << QString::fromStdString(params.value("message", ""));
        // Answered later from the event loop: a command sent from inside this handler would wait on itself.
        QMetaObject::invokeMethod(&_socket, [this] {
            // This bypasses command(), so nothing waits for the answer. The number still comes
            // from _nextId, which keeps it apart from a command that is waiting at this moment.
            const int id = _nextId++;
            _socket.sendTextMessage(QString::fromStdString(
                Json { { "id", id }, { "method", "Page.handleJavaScriptDialog" }, { "params", { { "accept", true } } } }
                    .dump()));
        }, Qt::QueuedConnection);
    } else if (method == "Page.loadEventFired") {
        _loaded = true;
    } else if (method == "Runtime.exceptionThrown") {
        _pageErrors << QString::fromStdString(params.value("exceptionDetails", Json::object()).dump());
    } else if (method == "Runtime.consoleAPICalled" && params.value("type", "") == "error") {
        _pageErrors << QString::fromStdString(params.value("args", Json::array()).dump());
    }
}

DevToolsBrowser::Json DevToolsBrowser::command(const QString &method, const Json &params, int timeoutMs)
{
    const int id = _nextId++;
    _socket.sendTextMessage(QString::fromStdString(
        Json { { "id", id }, { "method", method.toStdString() }, { "params", params } }.dump()));
    // The wait processes events, and that is how handleMessage() gets to run and fill _results in
    // the meantime.
    if (!QTest::qWaitFor([&] { return _results.contains(id); }, timeoutMs))
        return Json();
    return _results.take(id);
}

bool DevToolsBrowser::navigate(const QString &url)
{
    // Cleared before the command is sent, because the load event may arrive while command() is
    // still waiting for its answer. Clearing it afterwards could lose that event and run into the
    // timeout.
    _loaded = false;
    const Json result = command(QStringLiteral("Page.navigate"), { { "url", url.toStdString() } });
    // A page that cannot be reached still gives a regular result, with the reason in "errorText".
    if (result.is_null() || result.contains("errorText"))
        return false;
    return QTest::qWaitFor([this] { return _loaded; }, kTestWaitBackstopMs);
}

DevToolsBrowser::Json DevToolsBrowser::evaluate(const QString &expression)
{
    const Json result = command(QStringLiteral("Runtime.evaluate"), { { "expression", expression.toStdString() },
                                                                       { "returnByValue", true },
                                                                       { "awaitPromise", true } });
    if (!result.is_object() || result.contains("exceptionDetails"))
        return Json();
    // The value sits two levels down: for 1 + 2 the result is {"result": {"type": "number",
    // "value": 3}}, and 3 is returned. An expression that gives undefined has no "value" and comes
    // back as null, just like one that threw.
    return result.value("result", Json::object()).value("value", Json());
}

bool DevToolsBrowser::waitUntil(const QString &expression, int timeoutMs)
{
    // Only the boolean true ends the wait. A merely truthy value such as 1 or a non-empty string
    // does not, so expressions should end in a comparison or "!!".
    return QTest::qWaitFor([&] { return evaluate(expression) == Json(true); }, timeoutMs);
}

QString DevToolsBrowser::addInitScript(const QString &source)
{
    const Json result = command(QStringLiteral("Page.addScriptToEvaluateOnNewDocument"),
                                { { "source", source.toStdString() } });
    return QString::fromStdString(result.value("identifier", ""));
}

void DevToolsBrowser::removeInitScript(const QString &id)
{
    command(QStringLiteral("Page.removeScriptToEvaluateOnNewDocument"), { { "identifier", id.toStdString() } });
}

void DevToolsBrowser::setViewport(int width, int height, bool mobile)
{
    // With a scale factor of 1, one CSS pixel is one image pixel: a viewport of 390 by 844 gives a
    // screenshot of 390 by 844.
    command(QStringLiteral("Emulation.setDeviceMetricsOverride"),
            { { "width", width }, { "height", height }, { "deviceScaleFactor", 1 }, { "mobile", mobile } });
}

QByteArray DevToolsBrowser::screenshot()
{
    const Json result = command(QStringLiteral("Page.captureScreenshot"), { { "format", "png" } }, 20000);
    return QByteArray::fromBase64(QByteArray::fromStdString(result.value("data", "")));
}
