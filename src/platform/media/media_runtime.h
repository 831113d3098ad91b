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

/// Does, once and off the calling thread, the one-time work of the first peer connection of this process: loading
/// the WebRTC plugins and making the DTLS certificate every peer shares (measured: 120 ms and 360 ms). Call it when
/// a peer is about to be expected (the camera's capture has started), so that the first viewer waits no longer than
/// the next one. Later calls do nothing.
void preparePeerConnections();

/// Gives the memory that freed pipelines left in the allocator's arenas back to the system. Call it after a
/// pipeline has gone (a peer closed and deleted): what its threads freed is otherwise kept for good.
void releaseFreedMemory();

/// The element factories the engine needs that this installation lacks (empty when everything is there).
QStringList missingPlugins();

/// True when the camera should capture the test sources instead of devices (VELMORA_TEST_MEDIA=1).
bool testSourceRequested();

/// Makes the camera capture the test sources for the rest of this run (the command-line option does this).
void requestTestSource(bool on);

/// What the test sources give: a moving ball and a 440 Hz tone at 0.3 unless a test asks for a still or scrolling
/// picture, or a louder or quieter tone. Read when a source is made, so a running capture keeps what it had.
struct TestSourceLook
{
    const char *videoPattern = "ball"; ///< a videotestsrc pattern name
    int horizontalSpeed = 0; ///< pixels per frame the picture scrolls by (0: it does not)
    double toneVolume = 0.3; ///< 0..1 of full scale
};
void setTestSourceLook(const TestSourceLook &look);
TestSourceLook testSourceLook();

/// A sink that plays sound: VELMORA_AUDIO_SINK names a factory (tests: "fakesink"), else autoaudiosink. It never
/// waits for preroll, so adding it to a running pipeline is safe.
GstElement *makeAudioSink();

/// gst_element_factory_make(), with a warning naming a factory that this installation lacks.
GstElement *makeElement(const char *factory, const char *name = nullptr);

} // namespace MediaRuntime
