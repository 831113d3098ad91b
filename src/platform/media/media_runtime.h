#pragma once

#include <QString>
#include <QStringList>

typedef struct _GstElement GstElement;

/**
 * GStreamer set-up shared by every pipeline of the media engine. Call ensureInitialized() before making any element;
 * it may be called from any number of places (it initialises once).
 */
namespace MediaRuntime {

void ensureInitialized();

/// The element factories the engine needs that this installation lacks (empty when everything is there).
QStringList missingPlugins();

/// True when the camera should capture the test sources instead of devices (VELMORA_TEST_MEDIA=1).
bool testSourceRequested();

/// Makes the camera capture the test sources for the rest of this run (the command-line option does this).
void requestTestSource(bool on);

/// A sink that plays sound: VELMORA_AUDIO_SINK names a factory (tests: "fakesink"), else autoaudiosink. It never
/// waits for preroll, so adding it to a running pipeline is safe.
GstElement *makeAudioSink();

} // namespace MediaRuntime
