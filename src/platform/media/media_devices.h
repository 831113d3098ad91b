#pragma once

#include <chrono>
#include <optional>

#include <QList>
#include <QString>

#include "platform/media/media_device_info.h"

typedef struct _GstElement GstElement;

/**
 * The computer's cameras and microphones through GstDeviceMonitor. With the test source requested the list holds the
 * test cameras (one, or two for camera-switch tests) and one test microphone instead. Any thread; each call probes
 * afresh.
 */
namespace MediaDevices {

inline const QString kVideoInput = QStringLiteral("videoinput");
inline const QString kAudioInput = QStringLiteral("audioinput");
inline const QString kTestVideoId = QStringLiteral("test-video");
inline const QString kTestAudioId = QStringLiteral("test-audio");
/// The second test camera: colour bars instead of the moving ball, labelled as a front camera.
inline const QString kSecondTestVideoId = QStringLiteral("test-video-2");

/// How many test cameras the test source lists: 1 or 2. VELMORA_TEST_CAMERAS sets it for a run; the setter wins.
int testCameraCount();
void setTestCameraCount(int count);

QList<MediaDeviceInfo> enumerate();
/// Only the devices of one kind ("videoinput" or "audioinput"), in the same order.
QList<MediaDeviceInfo> enumerate(const QString &kind);

/**
 * A source element for the device with this id and kind, or null when no enumerated device has it. An empty id
 * picks the first device of the kind. The id is only compared with the enumerated list.
 */
GstElement *createSource(const QString &kind, const QString &deviceId, QString *chosenId = nullptr);

/// How long an open check waits for a device's first buffer or its refusal.
inline constexpr std::chrono::milliseconds kOpenCheckLimit{3000};

/**
 * Opens the first device of this kind, as the capture would, and lets it go again: why it cannot be used (busy,
 * refused, gone) as the device says it, or none when it delivered, or is still starting quietly when `limit` ends
 * (the capture's own wait for a first picture judges a slow device). None listed is a problem too. Blocks for at
 * most `limit`.
 */
std::optional<QString> openProblem(const QString &kind, std::chrono::milliseconds limit = kOpenCheckLimit);
/// The same check for this source element, which it takes over and releases before it returns.
std::optional<QString> openProblem(GstElement *source, std::chrono::milliseconds limit = kOpenCheckLimit);

} // namespace MediaDevices
