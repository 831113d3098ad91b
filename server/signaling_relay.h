#pragma once

#include <memory>

#include <QHash>
#include <QObject>
#include <QString>
#include <QWebSocket>

#include "models/json_support.h"
#include "models/timestamp.h"

class StreamRegistry;

/**
 * The WebSocket relay. A socket registers as the source (camera) or a viewer of one stream, with the stream's
 * pairing code (viewers may use a watch token instead); a wrong code or unknown stream gets "invalid stream" and
 * the socket is closed. After that the relay stamps `from` (the registered id) and `streamId` on what it passes:
 * the source's messages go to their `target` viewer, or to all its viewers when they have none; a viewer's go to
 * its source. The source hears viewer-joined and viewer-left; viewers hear source-left when their source goes.
 */
class SignalingRelay : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kMaxMessageBytes = 1024 * 1024;
    static constexpr int kMaxSockets = 4096;
    static constexpr int kRegisterDeadlineMs = 15000;

    SignalingRelay(StreamRegistry &registry, QObject *parent = nullptr);
    ~SignalingRelay() override;

    void accept(std::unique_ptr<QWebSocket> socket);

private:
    enum class Role { None, Source, Viewer };
    struct Client
    {
        std::unique_ptr<QWebSocket> socket;
        Role role = Role::None;
        QString clientId;
        QString streamId;
        Json metadata = Json::object();
        Timestamp startedAt;
        QString ipAddress;
    };
    struct Room
    {
        QWebSocket *source = nullptr;
        QHash<QString, QWebSocket *> viewers; // by client id
    };

    void handleText(QWebSocket *socket, const QString &text);
    void handleRegister(Client &client, const Json &message);
    void registerSource(Client &client);
    void registerViewer(Client &client);
    void unregister(Client &client);
    void relay(const Client &client, Json message);
    void refuse(Client &client, const char *reason);
    void forget(QWebSocket *socket);

    Json viewerJoined(const Client &viewer) const;
    void sendTo(QWebSocket *socket, const Json &message);

    StreamRegistry &_registry;
    QHash<QWebSocket *, Client *> _clients;
    QHash<QString, Room> _rooms; // by stream id
};
