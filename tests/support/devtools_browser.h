#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QWebSocket>

#include <nlohmann/json.hpp>

#include "support/test_waits.h"

/**
 * Debian's headless Chromium driven over the DevTools protocol: one page, JavaScript evaluated in it, viewport
 * sizes, screenshots and scripts that run before a page's own. Chromium runs with a new empty profile, the fake
 * camera and microphone (granted without asking), autoplay allowed and loopback peer connections allowed; it
 * never downloads anything. Calls spin the event loop while they wait, so servers on the test's thread answer.
 */
class DevToolsBrowser
{
public:
    using Json = nlohmann::json;

    static QString executable() { return QStringLiteral("/usr/bin/chromium"); }
    static bool isInstalled();
    /// An init script that records what the page's WebSockets send and receive in `window.__socketLog`
    /// (`sockets`, `sent`, `received`), so a test sees the page's side of the wire too.
    static QString socketRecorderScript();

    DevToolsBrowser() = default;
    ~DevToolsBrowser();
    DevToolsBrowser(const DevToolsBrowser &) = delete;
    DevToolsBrowser &operator=(const DevToolsBrowser &) = delete;

    /// Starts Chromium on about:blank and attaches to its page; false (with `error()`) when that fails.
    bool start(const QStringList &extraFlags = {});
    QString error() const { return _error; }
    /// The browser's own process (its renderers and helpers are its descendants).
    qint64 processId() const { return _process.processId(); }

    /// Sends one protocol command and waits for its result (an object; null on an error or a timeout).
    Json command(const QString &method, const Json &params = Json::object(), int timeoutMs = kTestWaitBackstopMs);

    /// Loads `url` and waits until its document has loaded.
    bool navigate(const QString &url);
    /// The value of a JavaScript expression (promises are awaited); null when it threw.
    Json evaluate(const QString &expression);
    /// Waits until a JavaScript expression is true.
    bool waitUntil(const QString &expression, int timeoutMs = kTestWaitBackstopMs);
    /// Runs `source` before the scripts of every document loaded from now on; returns its id for removal.
    QString addInitScript(const QString &source);
    void removeInitScript(const QString &id);

    void setViewport(int width, int height, bool mobile);
    /// A PNG of the viewport as it is painted now.
    QByteArray screenshot();

    /// Messages of JavaScript dialogs (alert, confirm) that opened so far; each was accepted at once.
    const QStringList &dialogs() const { return _dialogs; }
    /// Uncaught exceptions and console errors of the page.
    const QStringList &pageErrors() const { return _pageErrors; }

private:
    void handleMessage(const QString &text);

    QTemporaryDir _profile;
    QProcess _process;
    QWebSocket _socket;
    QString _error;
    int _nextId = 1;
    QHash<int, Json> _results;
    QStringList _dialogs;
    QStringList _pageErrors;
    bool _loaded = false;
};
