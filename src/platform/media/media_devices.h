#pragma once

#include <QList>
#include <QString>

#include "platform/media/media_device_info.h"

typedef struct _GstElement GstElement;

/**
 * The computer's cameras and microphones through GstDeviceMonitor. With the test source requested the list holds one
 * test camera and one test microphone instead. Any thread; each call probes afresh.
 */
namespace MediaDevices {

inline const QString kVideoInput = QStringLiteral("videoinput");
inline const QString kAudioInput = QStringLiteral("audioinput");
inline const QString kTestVideoId = QStringLiteral("test-video");
inline const QString kTestAudioId = QStringLiteral("test-audio");

QList<MediaDeviceInfo> enumerate();

/**
 * A source element for the device with this id and kind, or null when no enumerated device has it. An empty id
 * picks the first device of the kind. The id is only compared with the enumerated list.
 */
GstElement *createSource(const QString &kind, const QString &deviceId, QString *chosenId = nullptr);

} // namespace MediaDevices
