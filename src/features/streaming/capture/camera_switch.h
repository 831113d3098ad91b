#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QString>

#include "features/streaming/capture/camera_descriptions.h"
#include "platform/media/media_device_info.h"

class CapturePipeline;

/**
 * The camera switch: to a listed camera by its id, or to the next one in the platform's order. One switch at a
 * time; the screen refuses another while one runs. The old camera is released and the new one opened after a short
 * pause; a camera that does not open gives way to the previous one again. It keeps which camera is selected and
 * whether it faces the user: guessed from the new camera's label, or flipped by a switch to the next camera.
 *
 * Lives on the UI thread, owned by the camera screen, which says where the capture and the viewers' video are.
 */
class CameraSwitch : public QObject
{
    Q_OBJECT
public:
    struct Context
    {
        CapturePipeline *capture;
        std::function<bool()> open; ///< the screen is still open
        std::function<bool()> hasPicture; ///< the capture has delivered its first picture
        std::function<CameraDescriptions::CameraMetadataMap()> metadata;
        /// Off: no viewer gets video while no camera is open; on: back for every viewer that did not pause it.
        std::function<void(bool on)> setViewersVideo;
        /// The new camera is open: its zoom and focus follow the image settings.
        std::function<void()> cameraOpened;
    };

    explicit CameraSwitch(Context context, QObject *parent = nullptr);

    /// Between releasing the old camera and opening the new one; tests shorten it.
    void setPauseMs(int ms) { _pauseMs = ms; }
    /// Switches to that camera (a listed one only), or to the next one without an id; `done` says whether the
    /// switch happened.
    void switchTo(const std::optional<QString> &deviceId, std::function<void(bool switched)> done);
    bool busy() const { return _busy; }

    /// The capture has delivered its first picture with the camera `deviceId` (empty: none named).
    void captureStarted(const QString &deviceId);
    const std::optional<QString> &selectedDeviceId() const { return _selectedDeviceId; }
    bool selfieMode() const { return _selfieMode; }

private:
    void _switchToDevice(const QString &deviceId, std::function<void(bool switched)> done);
    void _restorePrevious(const std::optional<QString> &previousDeviceId);
    void _syncSelectedFromActiveTrack();

    Context _context;
    int _pauseMs = 300;
    bool _busy = false;
    bool _selfieMode = false;
    std::optional<QString> _selectedDeviceId;
};
