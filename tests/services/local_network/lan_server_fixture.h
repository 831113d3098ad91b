#pragma once

#include <memory>

#include <QList>
#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>

#include "models/json_support.h"
#include "services/local_network/local_lan_stream_server.h"
#include "support/raw_http_client.h"
#include "support/test_waits.h"

/// A LAN stream server on a port of the system's choice with a clock the test moves by hand, and what it told
/// the camera.
struct LanServerFixture
{
    static constexpr const char *kStreamId = "s-1";
    static constexpr const char *kCode = "c0de-1";

    LanServerFixture()
    {
        server.setClock([this] { return now; });
        QObject::connect(&server, &LocalLanStreamServer::eventReceived, &server,
                         [this](const Json &event) { events.append(event); });
    }

    static Json startMetadata()
    {
        return Json { { "babyName", "Mia" }, { "childId", "k-1" }, { "childName", "Mia" }, { "localNetwork", true } };
    }

    LocalLanServerInfo start(quint16 port = 0)
    {
        return server.start(QString::fromLatin1(kCode), startMetadata(), port, QString::fromLatin1(kStreamId));
    }

    quint16 port() const { return server.info() ? server.info()->port() : 0; }

    RawHttpClient::Response get(const QByteArray &target, const QByteArray &method = "GET", const QByteArray &body = {})
    {
        return RawHttpClient::request(port(), method, target, body);
    }

    /// The next rate window (every window ends 1000 ms after it opened).
    void nextWindow() { now += 1000; }

    /// Event types the camera heard, in order.
    QStringList eventTypes() const
    {
        QStringList types;
        for (const Json &event : events)
            types.append(QString::fromStdString(event.value("type", "")));
        return types;
    }

    qint64 now = 1'700'000'000'000;
    LocalLanStreamServer server;
    QList<Json> events;
};

/// One viewer's WebSocket to the LAN server: every text it received, parsed, and whether it was closed.
class LanViewerClient
{
public:
    explicit LanViewerClient(quint16 port)
    {
        QObject::connect(&_socket, &QWebSocket::textMessageReceived, &_socket,
                         [this](const QString &text) { messages.append(text); });
        QObject::connect(&_socket, &QWebSocket::disconnected, &_socket, [this] { closed = true; });
        _socket.setMaxAllowedIncomingMessageSize(16 * 1024 * 1024);
        _socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port)));
    }

    bool waitOpen()
    {
        return QTest::qWaitFor(
            [this] { return _socket.state() == QAbstractSocket::ConnectedState; }, kTestWaitBackstopMs);
    }
    bool waitClosed()
    {
        return QTest::qWaitFor([this] { return closed; }, kTestWaitBackstopMs);
    }
    bool waitMessages(qsizetype count)
    {
        return QTest::qWaitFor([&] { return messages.size() >= count; }, kTestWaitBackstopMs);
    }

    void send(const Json &message) { _socket.sendTextMessage(dumpJson(message)); }
    void sendText(const QString &text) { _socket.sendTextMessage(text); }
    void close() { _socket.close(); }

    /// Registers as a viewer of the fixture's stream and waits for the answer; returns it.
    Json registerAs(const QString &clientId, const Json &metadata = Json::object())
    {
        Json message { { "type", "register" }, { "streamId", LanServerFixture::kStreamId }, { "role", "viewer" },
                       { "code", LanServerFixture::kCode }, { "metadata", metadata } };
        if (!clientId.isNull())
            message["clientId"] = toStdString(clientId);
        const qsizetype before = messages.size();
        send(message);
        if (!waitMessages(before + 1))
            return Json();
        return parseJsonObject(messages.at(before));
    }

    Json last() const { return messages.isEmpty() ? Json() : parseJsonObject(messages.last()); }

    QWebSocket &socket() { return _socket; }

    QStringList messages;
    bool closed = false;

private:
    QWebSocket _socket;
};
