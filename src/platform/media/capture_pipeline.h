#pragma once

#include <QObject>
#include <QString>

#include <memory>

#include "platform/media/capture_profile.h"
#include "platform/media/gst_post.h"

#include <gst/app/gstappsink.h>

class EncodedFeed;
class VideoFrameSink;
class QVideoSink;

/**
 * The camera's one capture pipeline: camera (or test source) scaled and re-timed to the profile's fixed caps, then
 * a tee to the preview/still-frame sink and to the one H.264 encoder; microphone (or test tone) through `level` (the
 * sound meter) to the one Opus encoder. Every viewer's feed gets the same encoded samples, so the cost of a viewer is
 * packetising and encryption only, and while no feed is added nothing is encoded at all.
 *
 * Lives on the UI thread and emits only there. A computer without a camera or microphone fails start(); the test
 * source is used only when asked for (MediaRuntime::testSourceRequested()).
 */
class CapturePipeline : public QObject
{
    Q_OBJECT
public:
    explicit CapturePipeline(QObject *parent = nullptr);
    ~CapturePipeline() override;

    /// Opens the devices (empty id: the first of its kind) and starts capturing. False with errorString() on failure.
    bool start(const CaptureProfile &profile, const QString &videoDeviceId = {}, const QString &audioDeviceId = {});
    void stop();
    bool isRunning() const { return _pipeline != nullptr; }
    QString errorString() const { return _error; }
    CaptureProfile profile() const { return _profile; }
    QString videoDeviceId() const { return _videoDeviceId; }
    QString audioDeviceId() const { return _audioDeviceId; }

    /// Replaces the camera in the running pipeline; the encoders and every feed keep running. False when the id is
    /// not an enumerated camera or it does not open (the previous camera is then kept).
    bool switchCamera(const QString &videoDeviceId);
    /// Closes the camera while the pipeline, the encoders and every feed keep running without pictures, so that a
    /// camera switch can release the device before the next one opens. False when there was no camera.
    bool releaseCamera();
    /// Opens a camera (an empty id: the first one) into the running pipeline, at the same fixed caps as before. False
    /// when the pipeline is not running, a camera is already open, the id is not enumerated or it does not open.
    bool openCamera(const QString &videoDeviceId);
    bool hasCamera() const { return _videoSource != nullptr; }

    /// Zoom (1..5), focus point and exposure point (0..1) where the camera offers them; false ("not supported")
    /// otherwise.
    bool setZoom(double zoom);
    bool setFocusPoint(double x, double y);
    bool setExposurePoint(double x, double y);
    /// A desktop computer has no torch.
    bool setTorch(bool on) { return false; }

    /// Feeds receive every encoded sample from now on (video from the next key frame, which is asked for). The
    /// encoders run only while at least one feed is added: the first one starts them at a key frame, the removal of
    /// the last one stops them.
    void addFeed(const std::shared_ptr<EncodedFeed> &feed);
    void removeFeed(const std::shared_ptr<EncodedFeed> &feed);
    int feedCount() const;
    /// Encoded samples handed out since the pipeline was made. Any thread.
    quint64 encodedVideoFrames() const;
    quint64 encodedAudioPackets() const;

    /// Asks the shared encoder for a key frame. Any thread.
    void requestKeyFrame();

    /// The local preview (and the source of still frames).
    VideoFrameSink *previewSink() const { return _preview; }
    void setPreviewVideoSink(QVideoSink *sink);

    /// Pipeline clock and base time, so that viewer pipelines fed from here run on the same timeline.
    GstClock *clock() const;
    GstClockTime baseTime() const;

    /// The microphone's latest level (0..1, linear peak) and its W3C-style running totals.
    double audioLevel() const { return _audioLevel; }
    double totalAudioEnergy() const { return _totalAudioEnergy; }
    double totalSamplesDuration() const { return _totalSamplesDuration; }

Q_SIGNALS:
    /// After each level interval of the microphone (100 ms).
    void audioLevelMeasured(double level);
    /// The same interval's RMS level in dBFS (-inf for digital silence), for the sound meter.
    void audioRmsDbfsMeasured(double rmsDbfs);
    void errorRaised(const QString &message);

private:
    static GstBusSyncReply onBusSync(GstBus *bus, GstMessage *message, gpointer guard);
    static GstFlowReturn onEncodedVideo(GstAppSink *appsink, gpointer hub);
    static GstFlowReturn onEncodedAudio(GstAppSink *appsink, gpointer hub);
    void handleBusMessage(GstMessage *message);
    void handleLevel(const GstStructure *structure);
    bool build(GstElement *videoSource, GstElement *audioSource);
    bool attachVideoSource(GstElement *source);

    OwnerGuardPtr _guard;
    GstElement *_pipeline = nullptr;
    GstElement *_videoSource = nullptr;
    GstElement *_videoConvert = nullptr;
    GstElement *_encoder = nullptr;
    GstElement *_videoAppsink = nullptr;
    GstElement *_audioAppsink = nullptr;
    VideoFrameSink *_preview;
    CaptureProfile _profile;
    QString _videoDeviceId;
    QString _audioDeviceId;
    QString _error;
    std::shared_ptr<struct FeedHub> _hub;
    double _audioLevel = 0;
    double _totalAudioEnergy = 0;
    double _totalSamplesDuration = 0;
};
