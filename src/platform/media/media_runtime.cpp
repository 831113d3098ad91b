#include "platform/media/media_runtime.h"

#include <QByteArray>
#include <QThreadPool>

#include <atomic>
#include <mutex>

#include <gst/gst.h>

#include "platform/platform_log.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
std::atomic<int> testSourceOverride{-1};
std::mutex testLookMutex;
MediaRuntime::TestSourceLook testLook;

// glibc gives every thread that allocates an arena of its own (up to eight per core) and keeps what was freed there.
// Each viewer's pipeline brings several short-lived streaming threads, so a camera serving viewer after viewer grows
// towards the high-water mark of every arena although nothing leaks (measured: RSS 1.5x after 200 viewers, flat
// with two arenas). Buffers mostly come from pools, so few arenas are enough for the streaming threads. A
// MALLOC_ARENA_MAX set by the user wins.
void limitAllocatorArenas()
{
#ifdef __GLIBC__
    if (qEnvironmentVariableIsEmpty("MALLOC_ARENA_MAX"))
        mallopt(M_ARENA_MAX, 2);
#endif
}

} // namespace

void MediaRuntime::ensureInitialized()
{
    static std::once_flag once;
    std::call_once(once, [] {
        limitAllocatorArenas();
        gst_init(nullptr, nullptr);
    });
}

void MediaRuntime::preparePeerConnections()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ensureInitialized();
        QThreadPool::globalInstance()->start([] {
            // dtlsdec makes the process's shared certificate when its first instance is made; a peer made meanwhile
            // waits for the same one. The others only load their plugins.
            for (const char *factory : {"dtlsdec", "webrtcbin", "rtph264pay", "rtpopuspay", "rtpopusdepay", "opusdec"}) {
                if (GstElement *element = gst_element_factory_make(factory, nullptr))
                    gst_object_unref(gst_object_ref_sink(element));
            }
        });
    });
}

void MediaRuntime::releaseFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

QStringList MediaRuntime::missingPlugins()
{
    ensureInitialized();
    static const char *const kRequired[] = {
        "webrtcbin",   "nicesrc",      "nicesink",     "dtlssrtpenc", "x264enc",      "opusenc",
        "opusdec",     "avdec_h264",   "h264parse",    "rtph264pay",  "rtph264depay", "rtpopuspay",
        "rtpopusdepay", "videoconvert", "videoscale",  "videorate",   "audioconvert", "audioresample",
        "level",       "volume",       "valve",        "appsrc",      "appsink",      "tee",
        "queue",       "videotestsrc", "audiotestsrc", "pngenc",      "mp4mux",
    };
    QStringList missing;
    for (const char *name : kRequired) {
        GstElementFactory *factory = gst_element_factory_find(name);
        if (!factory)
            missing << QString::fromLatin1(name);
        else
            gst_object_unref(factory);
    }
    return missing;
}

bool MediaRuntime::testSourceRequested()
{
    const int forced = testSourceOverride.load();
    if (forced >= 0)
        return forced == 1;
    return qEnvironmentVariable("VELMORA_TEST_MEDIA") == QLatin1String("1");
}

void MediaRuntime::requestTestSource(bool on)
{
    testSourceOverride.store(on ? 1 : 0);
}

void MediaRuntime::setTestSourceLook(const TestSourceLook &look)
{
    std::lock_guard lock(testLookMutex);
    testLook = look;
}

MediaRuntime::TestSourceLook MediaRuntime::testSourceLook()
{
    std::lock_guard lock(testLookMutex);
    return testLook;
}

GstElement *MediaRuntime::makeAudioSink()
{
    ensureInitialized();
    const QByteArray factory = qEnvironmentVariableIsSet("VELMORA_AUDIO_SINK") ? qgetenv("VELMORA_AUDIO_SINK")
                                                                             : QByteArray("autoaudiosink");
    GstElement *sink = gst_element_factory_make(factory.constData(), nullptr);
    if (!sink)
        sink = gst_element_factory_make("fakesink", nullptr);
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(sink), "async"))
        g_object_set(sink, "async", FALSE, nullptr);
    if (factory == "fakesink")
        g_object_set(sink, "sync", TRUE, nullptr); // keep real-time pace like a sound card
    return sink;
}

GstElement *MediaRuntime::makeElement(const char *factory, const char *name)
{
    GstElement *element = gst_element_factory_make(factory, name);
    if (!element)
        qCWarning(lcPlatform) << "missing GStreamer element" << factory;
    return element;
}
