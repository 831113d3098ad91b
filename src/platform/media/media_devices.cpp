/*
 * Lists capture devices and makes source elements for them, either from a GStreamer device monitor
 * or from a fixed set of test devices when the test source is requested. Listing and source
 * creation share the same probe, so an id handed out by a listing is found again later by
 * recomputing and comparing ids, with no table kept between calls. The open check puts a source
 * into a throwaway pipeline and waits on its bus for either an error or a first buffer. The one
 * state kept here is the atomic override of the test camera count.
 */
#include "platform/media/media_devices.h"

#include <QCryptographicHash>

#include <algorithm>
#include <atomic>

#include "platform/media/gst_problem.h"
#include "platform/media/media_runtime.h"
#include "platform/media/test_ball.h"

#include <gst/gst.h>

namespace {

// 0 means not set. The setter stores 1 or 2, so once it has been called the environment no longer
// counts.
std::atomic<int> testCameraOverride{0};

// A stable id from what identifies the device to the system; hashed so that it cannot be mistaken for a path.
QString idForDevice(GstDevice *device)
{
    // The key is built from lines: class, display name, then each property that is present as
    // `field=value`. Changing the fields or their order changes the ids, and an id saved earlier
    // would no longer match its device.
    QByteArray key = QByteArray(gst_device_get_device_class(device)) + '\n';
    gchar *name = gst_device_get_display_name(device);
    key += QByteArray(name) + '\n';
    g_free(name);
    if (GstStructure *props = gst_device_get_properties(device)) {
        for (const char *field : {"device.path", "api.v4l2.path", "object.path", "node.name", "device.bus_path"}) {
            if (const gchar *value = gst_structure_get_string(props, field))
                key += QByteArray(field) + '=' + value + '\n';
        }
        gst_structure_free(props);
    }
    // The first 20 hex digits are 80 bits of the hash, short enough to pass around as an id.
    return QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(20));
}

// The result of one probe. It holds the device references for as long as an element may still be
// made from them, so a caller that needs a GstDevice must use it before the Probe goes out of
// scope.
struct Probe
{
    QList<MediaDeviceInfo> infos;
    QList<GstDevice *> devices; // owned, same order as infos

    ~Probe()
    {
        for (GstDevice *device : devices)
            gst_object_unref(device);
    }
};

// Fills `probe` with the devices of one kind, or of both when `kind` is empty. If the monitor does
// not start, the probe stays empty, which callers see as no devices.
void probeDevices(Probe &probe, const QString &kind = {})
{
    MediaRuntime::ensureInitialized();
    GstDeviceMonitor *monitor = gst_device_monitor_new();
    if (kind.isEmpty() || kind == MediaDevices::kVideoInput)
        gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    if (kind.isEmpty() || kind == MediaDevices::kAudioInput)
        gst_device_monitor_add_filter(monitor, "Audio/Source", nullptr);
    if (!gst_device_monitor_start(monitor)) {
        gst_object_unref(monitor);
        return;
    }
    // The caller owns the list and one reference on each device in it. Every device must therefore
    // be either released or moved into `probe`, and g_list_free() at the end frees just the list
    // nodes.
    GList *list = gst_device_monitor_get_devices(monitor);
    for (GList *item = list; item; item = item->next) {
        auto *device = GST_DEVICE(item->data);
        const bool video = gst_device_has_classes(device, "Video/Source");
        // Monitors of outputs are sources too; they are not microphones.
        GstStructure *props = gst_device_get_properties(device);
        // The string belongs to `props`, so the comparison has to be finished before the structure
        // is freed.
        const gchar *pulseClass = props ? gst_structure_get_string(props, "device.class") : nullptr;
        const bool monitorOfOutput = pulseClass && g_str_equal(pulseClass, "monitor");
        if (props)
            gst_structure_free(props);
        if (monitorOfOutput) {
            gst_object_unref(device);
            continue;
        }
        gchar *name = gst_device_get_display_name(device);
        probe.infos.append({idForDevice(device), QString::fromUtf8(name),
                            video ? MediaDevices::kVideoInput : MediaDevices::kAudioInput});
        g_free(name);
        // Appended in step with `infos`: createSource() uses the same index for both lists.
        probe.devices.append(device); // takes the list's reference
    }
    g_list_free(list);
    gst_device_monitor_stop(monitor);
    gst_object_unref(monitor);
}

QList<MediaDeviceInfo> testDevices()
{
    QList<MediaDeviceInfo> devices{{MediaDevices::kTestVideoId, QStringLiteral("Test camera"), MediaDevices::kVideoInput}};
    if (MediaDevices::testCameraCount() > 1) {
        devices.append({MediaDevices::kSecondTestVideoId, QStringLiteral("Front test camera"),
                        MediaDevices::kVideoInput});
    }
    devices.append({MediaDevices::kTestAudioId, QStringLiteral("Test microphone"), MediaDevices::kAudioInput});
    return devices;
}

// Makes the live source behind a test device. The default look for the first camera comes from
// TestBall; another pattern or a scrolling picture falls through to videotestsrc, which takes both
// as properties. The second camera ignores the configured look.
GstElement *makeTestSource(const QString &kind, const QString &id)
{
    const MediaRuntime::TestSourceLook look = MediaRuntime::testSourceLook();
    if (kind == MediaDevices::kVideoInput) {
        if (id != MediaDevices::kSecondTestVideoId && look.horizontalSpeed == 0
            && qstrcmp(look.videoPattern, "ball") == 0)
            return TestBall::makeSource();
        GstElement *src = gst_element_factory_make("videotestsrc", nullptr);
        // A live source produces at the pace of the clock, as a real device does, instead of as
        // fast as the pipeline accepts.
        g_object_set(src, "is-live", TRUE, nullptr);
        if (id == MediaDevices::kSecondTestVideoId) {
            // The second camera's bars tell a viewer which camera it sees.
            gst_util_set_object_arg(G_OBJECT(src), "pattern", "smpte");
        } else {
            g_object_set(src, "horizontal-speed", look.horizontalSpeed, nullptr);
            gst_util_set_object_arg(G_OBJECT(src), "pattern", look.videoPattern);
        }
        return src;
    }
    GstElement *src = gst_element_factory_make("audiotestsrc", nullptr);
    g_object_set(src, "is-live", TRUE, "wave", 0 /* sine */, "freq", 440.0, "volume", look.toneVolume, nullptr);
    return src;
}

} // namespace

int MediaDevices::testCameraCount()
{
    // An unset or non-numeric variable reads as 0, which the clamp turns into one camera; a value
    // of 5 gives two.
    int count = testCameraOverride.load();
    if (count <= 0)
        count = qEnvironmentVariableIntValue("VELMORA_TEST_CAMERAS");
    return std::clamp(count, 1, 2);
}

void MediaDevices::setTestCameraCount(int count)
{
    testCameraOverride.store(std::clamp(count, 1, 2));
}

QList<MediaDeviceInfo> MediaDevices::enumerate()
{
    if (MediaRuntime::testSourceRequested())
        return testDevices();
    Probe probe;
    probeDevices(probe);
    return probe.infos;
}

QList<MediaDeviceInfo> MediaDevices::enumerate(const QString &kind)
{
    QList<MediaDeviceInfo> devices;
    if (MediaRuntime::testSourceRequested()) {
        devices = testDevices();
    } else {
        Probe probe;
        probeDevices(probe, kind);
        devices = probe.infos;
    }
    // Needed for the test devices, which come back with both kinds. It also means that an empty
    // `kind` gives an empty list here, although the probe treats empty as both.
    devices.removeIf([&kind](const MediaDeviceInfo &device) { return device.kind != kind; });
    return devices;
}

// Walks the devices in list order and returns the first match. `chosenId` is written just when a
// source is about to be returned, so after a null result it still holds what the caller put there.
GstElement *MediaDevices::createSource(const QString &kind, const QString &deviceId, QString *chosenId)
{
    MediaRuntime::ensureInitialized();
    if (MediaRuntime::testSourceRequested()) {
        for (const MediaDeviceInfo &info : testDevices()) {
            if (info.kind != kind || (!deviceId.isEmpty() && info.deviceId != deviceId))
                continue;
            if (chosenId)
                *chosenId = info.deviceId;
            return makeTestSource(kind, info.deviceId);
        }
        return nullptr;
    }
    Probe probe;
    probeDevices(probe);
    for (int i = 0; i < probe.infos.size(); ++i) {
        const MediaDeviceInfo &info = probe.infos.at(i);
        if (info.kind != kind || (!deviceId.isEmpty() && info.deviceId != deviceId))
            continue;
        // A matching device that yields no element is passed over. With an empty id the search
        // then goes on to the next device of the kind, so the chosen one is not necessarily the
        // first listed.
        if (GstElement *element = gst_device_create_element(probe.devices.at(i), nullptr)) {
            if (chosenId)
                *chosenId = info.deviceId;
            return element;
        }
    }
    return nullptr;
}

// Picks the source as a capture with no chosen device would. The other overload then takes the
// source over, so nothing is released here.
std::optional<QString> MediaDevices::openProblem(const QString &kind, std::chrono::milliseconds limit)
{
    GstElement *source = createSource(kind, QString());
    if (!source)
        return kind == kVideoInput ? QStringLiteral("No camera found") : QStringLiteral("No microphone found");
    return openProblem(source, limit);
}

std::optional<QString> MediaDevices::openProblem(GstElement *source, std::chrono::milliseconds limit)
{
    MediaRuntime::ensureInitialized();
    if (!source)
        return QStringLiteral("The device could not be opened");
    GstElement *pipeline = gst_pipeline_new("device-open-check");
    GstElement *sink = gst_element_factory_make("fakesink", nullptr);
    g_object_set(sink, "sync", FALSE, nullptr);
    // The bin takes over the source, so from here on releasing the pipeline releases the source
    // too, on the failed link as well as at the end.
    gst_bin_add_many(GST_BIN(pipeline), source, sink, nullptr);
    if (!gst_element_link(source, sink)) {
        gst_object_unref(pipeline);
        return QStringLiteral("The device gives nothing that can be read");
    }
    // The first buffer tells the bus that the device delivers, so that the wait below ends at once.
    GstPad *pad = gst_element_get_static_pad(sink, "sink");
    // Installed before the state change, so that the first buffer cannot pass unseen. The probe
    // runs on a streaming thread, which is why it reports through the bus, and it removes itself
    // after one buffer.
    gst_pad_add_probe(
        pad, GST_PAD_PROBE_TYPE_BUFFER,
        [](GstPad *, GstPadProbeInfo *, gpointer element) {
            gst_element_post_message(GST_ELEMENT(element),
                gst_message_new_application(GST_OBJECT(element), gst_structure_new_empty("delivered")));
            return GST_PAD_PROBE_REMOVE;
        },
        sink, nullptr);
    gst_object_unref(pad);

    GstBus *bus = gst_element_get_bus(pipeline);
    // Only an outright failure counts as not started. A live source or one that changes state
    // asynchronously returns other values, and the wait below judges those.
    const bool started = gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
    // A device that refuses at once has posted its error already; a busy one says so once it is asked for pictures.
    const GstClockTime wait = started ? GstClockTime(std::chrono::nanoseconds(limit).count()) : 0;
    // Whichever comes first decides: an error gives its text, the application message means the
    // device delivered. A null message after a normal start means the limit ran out, which is not
    // reported as a problem. With a failed start the wait is 0, so this just collects an error
    // that is already queued.
    GstMessage *message
        = gst_bus_timed_pop_filtered(bus, wait, GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_APPLICATION));
    std::optional<QString> problem;
    if (message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
        problem = GstProblem::from(message).text;
    else if (!started)
        problem = QStringLiteral("The device could not be opened");
    if (message)
        gst_message_unref(message);
    // Elements must be back in the NULL state before their last reference goes; this also stops
    // the streaming thread and lets the device go.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(bus);
    gst_object_unref(pipeline);
    return problem;
}
