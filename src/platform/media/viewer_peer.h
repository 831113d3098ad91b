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
 * sendrecv and carries talk-back: silence while off; the microphone (or test tone) is opened only while talk-back
 * is on, so that the desktop shows it in use only then. The microphone goes through echo cancellation, noise
 * suppression and gain control, with the camera's sound as played here as the echo reference.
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

    /**
     * Opens (or closes) the microphone on the talk-back line. Before the answer the wish is kept and applied then.
     * False with talkBackError() when the microphone could not be opened; talk-back is then off.
     */
    bool setTalkBackEnabled(bool enabled);
    bool talkBackEnabled() const { return _talkBack; }
    QString talkBackError() const { return _talkError; }
    /// Whether the answer carries a talk-back line (silent while talk-back is off).
    bool sendsTalkBackAudio() const { return _talkMixer != nullptr; }
    /// Whether a microphone source exists now.
    bool microphoneOpen() const { return _microphone != nullptr; }

    /// Whether the camera's picture track has arrived (its first frame may still be on its way).
    bool hasVideoTrack() const { return _videoTrack; }

    /// Copies of the received encoded streams go to this recorder (from the next key frame, which is asked for).
    /// Closing this peer stops the recorder, which then completes its file.
    void attachRecorder(StreamRecorder *recorder);
    void detachRecorder();

Q_SIGNALS:
    void receivedAudioLevelMeasured(double level);
    /// The open microphone failed while talking; it is closed and talk-back is off.
    void talkBackFailed(const QString &error);

protected:
    void amendStats(QList<QVariantMap> &reports) const override;
    void handleElementMessage(const GstStructure *structure) override;
    void stopMedia() override;
    bool absorbsError(GstObject *source, const QString &text) override;

private:
    bool buildReceiveChains();
    void prepareTransceivers(const QString &offer);
    void attachTalkBack(int mline, int payload, GstCaps *caps);
    bool openMicrophone();
    void closeMicrophone();

    static GstFlowReturn onRecordVideo(GstAppSink *appsink, gpointer tap);
    static GstFlowReturn onRecordAudio(GstAppSink *appsink, gpointer tap);

    VideoFrameSink *_video;
    std::shared_ptr<RecordTap> _recordTap;
    QPointer<StreamRecorder> _recorder;
    GstElement *_recordVideoSink = nullptr;
    GstElement *_volume = nullptr;
    GstElement *_talkMixer = nullptr;
    GstElement *_microphone = nullptr; ///< the bin from the source to the mixer, while talking
    GstPad *_microphonePad = nullptr; ///< its pad of the mixer
    QByteArray _echoProbeName;
    QString _microphoneId;
    QString _talkError;
    double _volumeValue = 1.0;
    bool _muted = false;
    bool _talkBack = false;
    bool _videoTrack = false;
    double _receivedLevel = 0;
    quint64 _levelReadings = 0;
};
