#pragma once

#include <map>
#include <memory>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "models/json_support.h"
#include "platform/media/camera_peer.h"
#include "platform/media/capture_pipeline.h"
#include "services/local_network/local_lan_stream_server.h"

/**
 * A small camera for browser tests: the real LAN stream server and one real CameraPeer per LAN viewer on the
 * capture's test sources. It offers to every viewer that joins, sends statuses of the camera's full shape (every
 * 250 ms while automatic statuses are on, with the microphone's level), records the viewers' commands and
 * talk-back state, and plays along with lullaby and white-noise commands so that its next status shows them.
 */
class BrowserTestCamera : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kStreamId = "5b0f6d0e-8a43-4c52-9d0e-3f1b6a7c2d10";
    static constexpr const char *kCode = "c0de-7a1f";
    static constexpr const char *kCameraId = "0a9c3e52-7d14-4f6b-b2c1-5e8d9f0a1b2c";

    BrowserTestCamera();
    ~BrowserTestCamera() override;

    /// Starts the capture and the server on a port of the system's choice.
    bool start();
    void stopServer() { _server.stop(); }

    QString watchUrl(const QString &code = QString::fromLatin1(kCode)) const;
    QString baseUrl() const;
    quint16 port() const;
    LocalLanStreamServer &server() { return _server; }

    /// A status of the camera's shape with the current state; `overrides` replace or add keys.
    Json status(const Json &overrides = Json::object()) const;
    void sendStatus(const Json &overrides = Json::object());
    /// Sends one camera message to the LAN viewers with the camera's client id as `from`.
    void sendSignal(Json message);
    void setAutomaticStatuses(bool on);

    CameraPeer *peer(const QString &clientId) const;
    /// The client id of the viewer that joined last ("" before any).
    QString lastViewerId() const { return _lastViewerId; }
    double microphoneLevel() const { return _microphoneLevel; }

    QList<Json> joins;       ///< "viewer-joined" events, in order
    QList<Json> commands;    ///< "monitor-command" messages as the server passed them on
    QList<Json> talkStates;  ///< "talk-state" messages
    QList<Json> statuses;    ///< every status sent
    QStringList errors;      ///< errors of the capture and the peers
    bool lullabyPlaying = false;
    bool whiteNoisePlaying = false;

private:
    void handleEvent(const Json &event);
    void addViewer(const QString &clientId);
    void applyCommand(const Json &message);

    CapturePipeline _capture;
    LocalLanStreamServer _server;
    std::map<QString, std::unique_ptr<CameraPeer>> _peers;
    QTimer _statusTimer;
    QString _lastViewerId;
    double _microphoneLevel = 0;
    qint64 _clock = 0;
};
