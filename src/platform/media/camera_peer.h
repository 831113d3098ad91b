#pragma once

#include <QPointer>

#include <atomic>
#include <memory>

#include "platform/media/webrtc_peer.h"

class CapturePipeline;
class EncodedFeed;

/**
 * The camera's peer connection to one viewer. It sends the capture's shared encoded video and audio (H.264 and Opus;
 * both lines sendrecv, so that the viewer's answer can carry talk-back audio on the audio line) and offers at once,
 * without waiting for the first samples. The viewer's audio is decoded and played muted until talk-back is enabled
 * for this viewer.
 *
 * With Config::sendOnly (publishing to a media server) both lines send only and nothing is received.
 *
 * Owned by the camera screen on the UI thread; closing or failing it leaves the capture and other peers running.
 */
class CameraPeer : public WebRtcPeer
{
    Q_OBJECT
public:
    CameraPeer(CapturePipeline *capture, const Config &config, QObject *parent = nullptr);
    ~CameraPeer() override;

    /// Builds the media and starts; the offer follows through localDescriptionCreated. False when it failed.
    bool start();

    /// The viewer's answer: checked against our offer first; anything else than a fitting answer fails this peer.
    bool setRemoteDescription(const QString &type, const QString &sdp);

    /// Per-viewer video: off holds back all video for this viewer (audio keeps flowing); on resumes with a key frame.
    void setVideoEnabled(bool enabled);
    bool videoEnabled() const;

    /// The viewer's talk-back audio: muted until enabled.
    void setTalkAudioEnabled(bool enabled);
    bool talkAudioEnabled() const { return _talkEnabled; }
    void setTalkVolume(double volume);
    bool hasTalkAudio() const { return _hasTalkAudio; }
    /// Level (0..1) of the talk-back audio as played, i.e. 0 while muted.
    double talkAudioLevel() const { return _talkLevel; }

    quint64 videoFramesSent() const;

Q_SIGNALS:
    void talkAudioLevelMeasured(double level);
    /// The answer passed its checks and webrtcbin has taken it.
    void answerApplied();

protected:
    void stopMedia() override;
    void amendStats(QList<QVariantMap> &reports) const override;
    void handleElementMessage(const GstStructure *structure) override;
    void connected() override;
    void negotiationNeeded() override { createOffer(); }

private:
    bool buildMedia();
    bool buildTalkAudio();

    QPointer<CapturePipeline> _capture;
    std::shared_ptr<EncodedFeed> _feed;
    GstElement *_talkVolume = nullptr;
    bool _talkEnabled = false;
    double _talkVolumeValue = 1.0;
    bool _hasTalkAudio = false;
    double _talkLevel = 0;
};
