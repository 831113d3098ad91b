#pragma once

#include <memory>

#include "services/connectivity/whip_peer_connection.h"

class CapturePipeline;
class CameraPeer;

/// The WHIP publication's peer connection on the media engine: a send-only CameraPeer fed by the camera's capture.
class CaptureWhipPeerConnection : public WhipPeerConnection
{
    Q_OBJECT
public:
    explicit CaptureWhipPeerConnection(CapturePipeline *capture, QObject *parent = nullptr);
    ~CaptureWhipPeerConnection() override;

    void createSendOnlyOffer() override;
    QString localDescriptionSdp() const override;
    bool isGatheringComplete() const override;
    void applyAnswer(const QString &sdp) override;
    void close() override;

    CameraPeer *peer() const { return _peer.get(); }

private:
    std::unique_ptr<CameraPeer> _peer;
};
