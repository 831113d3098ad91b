#pragma once

#include <memory>

#include "services/connectivity/whip_peer_connection.h"

class CapturePipeline;
class WhipPeer;

/// The WHIP publication's peer connection on the media engine: a send-only WhipPeer fed by the camera's capture.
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

    WhipPeer *peer() const { return _peer.get(); }

private:
    std::unique_ptr<WhipPeer> _peer;
};
