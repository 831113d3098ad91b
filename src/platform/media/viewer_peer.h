#pragma once

#include "platform/media/webrtc_peer.h"

#include <gst/app/gstappsink.h>

#include <QPointer>

#include <memory>

class StreamRecorder;
class VideoFrameSink;
struct RecordTap;

/**
 * The viewer's peer connection to a camera: answers the camera's offer, decodes its video into a VideoFrameSink (for
 * a QML VideoOutput's QVideoSink) and plays its sound with a volume and mute. The first audio line is answered
 * sendrecv and carries the viewer's microphone (or test tone) for talk-back, silent until talk-back is enabled.
 *
 * Owned by the viewer screen on the UI thread.
 */
class ViewerPeer : public WebRtcPeer
{
    Q_OBJECT
public:
    explicit ViewerPeer(const Config &config, QObject *parent = nullptr);
    ~ViewerPeer() override;

    /// Microphone for talk-back (empty: the first one); read when the offer is answered.
    void setMicrophoneDeviceId(const QString &deviceId) { _microphoneId = deviceId; }

    /// The camera's offer: checked, applied and answered (localDescriptionCreated "answer"). False when refused.
    bool setRemoteDescription(const QString &type, const QString &sdp);

    VideoFrameSink *videoSink() const { return _video; }

    void setVolume(double volume);
    double volume() const { return _volumeValue; }
    void setMuted(bool muted);
    bool isMuted() const { return _muted; }
    /// Level (0..1) of the camera's sound as it arrives (before volume and mute).
    double receivedAudioLevel() const { return _receivedLevel; }
    quint64 audioLevelReadings() const { return _levelReadings; }

    void setTalkBackEnabled(bool enabled);
    bool talkBackEnabled() const { return _talkBack; }
    /// Whether the answer carries our microphone on the audio line.
    bool sendsTalkBackAudio() const { return _talkSource != nullptr; }

    /// Copies of the received encoded streams go to this recorder (from the next key frame, which is asked for).
    /// Closing this peer stops the recorder, which then completes its file.
    void attachRecorder(StreamRecorder *recorder);
    void detachRecorder();

Q_SIGNALS:
    void receivedAudioLevelMeasured(double level);

protected:
    void amendStats(QList<QVariantMap> &reports) const override;
    void handleElementMessage(const GstStructure *structure) override;
    void stopMedia() override;

private:
    bool buildReceiveChains();
    void prepareTransceivers(const QString &offer);
    void attachTalkBack(int mline, int payload, GstCaps *caps);

    static GstFlowReturn onRecordVideo(GstAppSink *appsink, gpointer tap);
    static GstFlowReturn onRecordAudio(GstAppSink *appsink, gpointer tap);

    VideoFrameSink *_video;
    std::shared_ptr<RecordTap> _recordTap;
    QPointer<StreamRecorder> _recorder;
    GstElement *_recordVideoSink = nullptr;
    GstElement *_volume = nullptr;
    GstElement *_talkMute = nullptr;
    GstElement *_talkSource = nullptr;
    QString _microphoneId;
    double _volumeValue = 1.0;
    bool _muted = false;
    bool _talkBack = false;
    double _receivedLevel = 0;
    quint64 _levelReadings = 0;
};
