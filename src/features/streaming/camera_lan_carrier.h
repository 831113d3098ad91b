#pragma once

#include <QObject>
#include <QString>

#include "models/json_support.h"
#include "services/local_network/local_lan_server_info.h"

/**
 * The camera's LAN signalling carrier as the camera screen uses it: the LAN stream server, which serves LAN
 * viewers on its `/ws` socket. The screen starts it when a LAN route is on, feeds it every outgoing message and
 * listens to what its viewers send.
 *
 * start() raises (a std::exception) when the server cannot bind; send() on a stopped carrier delivers nothing.
 */
class CameraLanCarrier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~CameraLanCarrier() override = default;

    /// Stops a running server first (its viewers get "stream-stopped"), then binds and serves.
    virtual LocalLanServerInfo start(const QString &code, const Json &metadata, int port, const QString &streamId) = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    /// One camera message to LAN viewers: by `target` to one viewer, else to every viewer for broadcast types.
    virtual void send(const Json &message) = 0;
    /// stop(), and no events afterwards.
    virtual void dispose() = 0;

Q_SIGNALS:
    /// A viewer's message or the server's own viewer-joined / viewer-left, each with `localNetwork` true.
    void eventReceived(const Json &event);
};
